/*
 * Keeps each file's bytes in a shared string, filed in a map under its exact name, and hands out
 * MemoryFile handles that read and write that same string. A caller puts content in place, lets
 * other code open it by name and reads the outcome back through contents; a handle's writes land
 * in the string at once, so commit has nothing to do. Putting or creating a name swaps in a new
 * string, and handles opened earlier keep the old one.
 */
#include "memory_file_system.h"

#include <algorithm>
#include <cstring>

namespace wrdfrq::fuzz {

namespace {

// Bounds a file grown through a wild offset, so that a bad offset shows as
// a failed write instead of exhausting the fuzzer's memory.
constexpr std::uint64_t kMaxFileSize = std::uint64_t{64} << 20;

class MemoryFile final : public HostFile {
 public:
  MemoryFile(std::string name, std::shared_ptr<std::string> bytes)
      : name_(std::move(name)), bytes_(std::move(bytes)) {}

  IoResult read_at(std::uint64_t offset, void* buffer, std::size_t length) override {
    if (offset >= bytes_->size()) return {};
    // Near the end the read comes up short: 5 bytes asked at offset 8 of a 10-byte file give n =
    // 2. The test above keeps the subtraction from wrapping.
    const std::size_t n = std::min<std::uint64_t>(length, bytes_->size() - offset);
    std::memcpy(buffer, bytes_->data() + offset, n);
    return {n, 0};
  }
  IoResult write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
    if (offset + length > kMaxFileSize) return {0, os_code::kDiskFull};
    // A write beyond the end fills the gap with zero bytes: 4 bytes at offset 10 of a 6-byte file
    // make it 14 long.
    if (bytes_->size() < offset + length) bytes_->resize(offset + length, '\0');
    std::memcpy(bytes_->data() + offset, buffer, length);
    return {length, 0};
  }
  int truncate(std::uint64_t length) override {
    if (length > kMaxFileSize) return os_code::kDiskFull;
    bytes_->resize(length, '\0');
    return 0;
  }
  std::uint64_t size() override { return bytes_->size(); }
  int commit() override { return 0; }
  const std::string& name() const override { return name_; }

 private:
  std::string name_;
  std::shared_ptr<std::string> bytes_;
};

}  // namespace

void MemoryFileSystem::put(const std::string& name, std::string content) {
  files_[name] = std::make_shared<std::string>(std::move(content));
}

// The pointer shows the live string, so later writes through a handle are seen through it;
// replacing or erasing the name can end its life.
const std::string* MemoryFileSystem::contents(const std::string& name) const {
  auto it = files_.find(name);
  return it == files_.end() ? nullptr : it->second.get();
}

void MemoryFileSystem::clear() { files_.clear(); }

bool MemoryFileSystem::erase(const std::string& name) { return files_.erase(name) > 0; }

bool MemoryFileSystem::exists(const std::string& name) { return files_.count(name) > 0; }

OpenResult MemoryFileSystem::create(const std::string& name) {
  auto bytes = std::make_shared<std::string>();
  files_[name] = bytes;
  return {std::make_unique<MemoryFile>(name, bytes), 0};
}

OpenResult MemoryFileSystem::open(const std::string& name) {
  auto it = files_.find(name);
  if (it == files_.end()) return {nullptr, os_code::kNotFound};
  return {std::make_unique<MemoryFile>(name, it->second), 0};
}

OpenResult MemoryFileSystem::open_exclusive(const std::string& name) { return open(name); }
OpenResult MemoryFileSystem::open_shared_read(const std::string& name) { return open(name); }

OpenResult MemoryFileSystem::create_temporary() {
  return create("/tmp/memory-temporary-" + std::to_string(++temporaries_));
}

void MemoryFileSystem::remove_temporary(const std::string& full_name) { erase(full_name); }

}  // namespace wrdfrq::fuzz
