// A FileSystem held in memory, for tests and the fuzz targets: no system
// calls, no disk commits, so one input can run thousands of times a second.
// Names are matched exactly; letter case and sharing are the host layer's
// business and not what its users look at. Each file counts its reads and
// writes and can be made to fail them; the file system can refuse creations
// and temporary files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "files/host_files.h"

namespace wrdfrq {

// One file's bytes, its counters and its faults; shared with every open
// handle, so that a file erased while open lives on for its holder.
struct MemoryData {
  std::string bytes;
  std::size_t read_calls = 0;
  std::size_t write_calls = 0;
  std::uint64_t written = 0;  // bytes written in all
  bool committed = false;
  // Faults: every read fails; writes fail once this many bytes are written.
  bool fail_reads = false;
  std::optional<std::uint64_t> fail_writes_after;
};

class MemoryFile final : public HostFile {
 public:
  // Bounds a file grown through a wild offset, so that a bad offset shows as
  // a failed write instead of exhausting the memory.
  static constexpr std::uint64_t kMaxFileSize = std::uint64_t{64} << 20;

  MemoryFile(std::shared_ptr<MemoryData> data, std::string name) : data_(std::move(data)), name_(std::move(name)) {}

  IoResult read_at(std::uint64_t offset, void* buffer, std::size_t length) override {
    ++data_->read_calls;
    if (data_->fail_reads) return {0, os_code::kAccessDenied};
    if (offset >= data_->bytes.size()) return {};
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, data_->bytes.size() - offset));
    std::memcpy(buffer, data_->bytes.data() + offset, n);
    return {n, os_code::kNone};
  }
  IoResult write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
    ++data_->write_calls;
    if (data_->fail_writes_after && data_->written + length > *data_->fail_writes_after)
      return {0, os_code::kDiskFull};
    if (offset + length > kMaxFileSize) return {0, os_code::kDiskFull};
    data_->written += length;
    if (data_->bytes.size() < offset + length) data_->bytes.resize(static_cast<std::size_t>(offset + length), '\0');
    std::memcpy(data_->bytes.data() + offset, buffer, length);
    return {length, os_code::kNone};
  }
  int truncate(std::uint64_t length) override {
    if (length > kMaxFileSize) return os_code::kDiskFull;
    data_->bytes.resize(static_cast<std::size_t>(length), '\0');
    return os_code::kNone;
  }
  std::uint64_t size() override { return data_->bytes.size(); }
  int commit() override {
    data_->committed = true;
    return os_code::kNone;
  }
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

  // Faults: create() fails this many times with refuse_create_code;
  // create_temporary() fails while refuse_temporary; new temporary files
  // get the read and write faults given here.
  int refuse_create_times = 0;
  int refuse_create_code = os_code::kAccessDenied;
  bool refuse_temporary = false;
  std::optional<std::uint64_t> temporary_writes_fail_after;
  bool temporary_reads_fail = false;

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
  OpenResult create(const std::string& name) override {
    if (refuse_create_times > 0) {
      --refuse_create_times;
      return {nullptr, refuse_create_code};
    }
    return make(name);
  }
  OpenResult open_exclusive(const std::string& name) override {
    auto it = files.find(name);
    if (it == files.end()) return {nullptr, os_code::kNotFound};
    return {std::make_unique<MemoryFile>(it->second, name), os_code::kNone};
  }
  OpenResult open_shared_read(const std::string& name) override { return open_exclusive(name); }
  OpenResult create_temporary() override {
    if (refuse_temporary) return {nullptr, os_code::kAccessDenied};
    OpenResult made = make(kTemporaryPrefix + std::to_string(++temporaries_made));
    files[made.file->name()]->fail_writes_after = temporary_writes_fail_after;
    files[made.file->name()]->fail_reads = temporary_reads_fail;
    return made;
  }
  void remove_temporary(const std::string& full_name) override { files.erase(full_name); }

 private:
  OpenResult make(const std::string& name) {
    auto data = std::make_shared<MemoryData>();
    files[name] = data;
    return {std::make_unique<MemoryFile>(std::move(data), name), os_code::kNone};
  }
};

}  // namespace wrdfrq
