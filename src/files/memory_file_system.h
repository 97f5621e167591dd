// A FileSystem held in memory, for tests and the fuzz targets: no system
// calls, no disk commits, so one input can run thousands of times a second.
// Names are matched exactly; letter case and sharing are the host layer's
// business and not what its users look at. It only stores: faults and call
// counts come from wrapping it in a FaultFileSystem.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "files/host_files.h"

namespace wrdfrq {

// One file's bytes; shared with every open handle, so that a file erased
// while open lives on for its holder.
struct MemoryData {
  std::string bytes;
};

class MemoryFile final : public HostFile {
 public:
  // Bounds a file grown through a wild offset, so that a bad offset shows as
  // a failed write instead of exhausting the memory.
  static constexpr std::uint64_t kMaxFileSize = std::uint64_t{64} << 20;

  MemoryFile(std::shared_ptr<MemoryData> data, std::string name) : data_(std::move(data)), name_(std::move(name)) {}

  IoResult read_at(std::uint64_t offset, void* buffer, std::size_t length) override {
    if (offset >= data_->bytes.size()) return {};
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, data_->bytes.size() - offset));
    std::memcpy(buffer, data_->bytes.data() + offset, n);
    return {n, os_code::kNone};
  }
  IoResult write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
    if (offset + length > kMaxFileSize) return {0, os_code::kDiskFull};
    if (data_->bytes.size() < offset + length) data_->bytes.resize(static_cast<std::size_t>(offset + length), '\0');
    std::memcpy(data_->bytes.data() + offset, buffer, length);
    return {length, os_code::kNone};
  }
  int truncate(std::uint64_t length) override {
    if (length > kMaxFileSize) return os_code::kDiskFull;
    data_->bytes.resize(static_cast<std::size_t>(length), '\0');
    return os_code::kNone;
  }
  SizeResult size() override { return {data_->bytes.size(), os_code::kNone}; }
  int commit() override { return os_code::kNone; }
  const std::string& name() const override { return name_; }

 private:
  std::shared_ptr<MemoryData> data_;
  std::string name_;
};

class MemoryFileSystem final : public FileSystem {
 public:
  // Temporary files are named this and a number.
  static constexpr const char* kTemporaryPrefix = "/tmp/sort";

  std::map<std::string, std::shared_ptr<MemoryData>> files;

  int temporaries_made = 0;

  // Puts a file in place (replacing one of that name) / its bytes, if any.
  void put(const std::string& name, std::string content) {
    auto data = std::make_shared<MemoryData>();
    data->bytes = std::move(content);
    files[name] = std::move(data);
  }
  const std::string* contents(const std::string& name) const {
    auto it = files.find(name);
    return it == files.end() ? nullptr : &it->second->bytes;
  }
  std::size_t temporaries_left() const {
    return static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](const auto& file) {
      return file.first.rfind(kTemporaryPrefix, 0) == 0;
    }));
  }

  bool erase(const std::string& name) override { return files.erase(name) > 0; }
  bool exists(const std::string& name) override { return files.count(name) > 0; }
  OpenResult create(const std::string& name) override { return make(name); }
  OpenResult open_exclusive(const std::string& name) override {
    auto it = files.find(name);
    if (it == files.end()) return {nullptr, os_code::kNotFound};
    return {std::make_unique<MemoryFile>(it->second, name), os_code::kNone};
  }
  OpenResult open_shared_read(const std::string& name) override { return open_exclusive(name); }
  OpenResult create_temporary() override { return make(kTemporaryPrefix + std::to_string(++temporaries_made)); }
  void remove_temporary(const std::string& full_name) override { files.erase(full_name); }

 private:
  OpenResult make(const std::string& name) {
    auto data = std::make_shared<MemoryData>();
    files[name] = data;
    return {std::make_unique<MemoryFile>(std::move(data), name), os_code::kNone};
  }
};

}  // namespace wrdfrq
