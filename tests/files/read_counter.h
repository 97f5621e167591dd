// A file system for tests that counts the bytes read from each file opened
// or created through it (by the file's final name) while it is in force;
// everything else passes through to the one it replaced.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "files/forwarding_file_system.h"

namespace wrdfrq::testing {

class ReadCounter final : public ForwardingFileSystem {
 public:
  // In force from construction to destruction, over the file system that
  // was.
  ReadCounter() : ForwardingFileSystem(file_system()), previous_(set_file_system(this)) {}
  ~ReadCounter() override { set_file_system(previous_); }
  ReadCounter(const ReadCounter&) = delete;
  ReadCounter& operator=(const ReadCounter&) = delete;

  OpenResult create(const std::string& name) override { return counted(inner().create(name)); }
  OpenResult open_exclusive(const std::string& name) override { return counted(inner().open_exclusive(name)); }
  OpenResult open_shared_read(const std::string& name) override {
    return counted(inner().open_shared_read(name));
  }
  std::uint64_t bytes_read(const std::string& name) const {
    auto it = read_.find(name);
    return it == read_.end() ? 0 : it->second;
  }

 private:
  class File final : public ForwardingHostFile {
   public:
    File(std::unique_ptr<HostFile> inner, std::uint64_t& read) : ForwardingHostFile(std::move(inner)), read_(read) {}
    IoResult read_at(std::uint64_t offset, void* buffer, std::size_t length) override {
      IoResult r = inner().read_at(offset, buffer, length);
      read_ += r.bytes;
      return r;
    }

   private:
    std::uint64_t& read_;
  };

  OpenResult counted(OpenResult opened) {
    if (opened.file) {
      std::uint64_t& read = read_[opened.file->name()];
      opened.file = std::make_unique<File>(std::move(opened.file), read);
    }
    return opened;
  }

  FileSystem* previous_;
  std::map<std::string, std::uint64_t> read_;
};

}  // namespace wrdfrq::testing
