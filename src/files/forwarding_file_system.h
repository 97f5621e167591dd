// Bases for a file system or a host file that wraps another and changes only
// a few of its calls: every call not overridden passes straight through to
// the wrapped one, so a double or a watcher states only what it changes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "files/host_files.h"

namespace wrdfrq {

class ForwardingHostFile : public HostFile {
 public:
  explicit ForwardingHostFile(std::unique_ptr<HostFile> inner) : inner_(std::move(inner)) {}

  IoResult read_at(std::uint64_t offset, void* buffer, std::size_t length) override {
    return inner_->read_at(offset, buffer, length);
  }
  IoResult write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
    return inner_->write_at(offset, buffer, length);
  }
  int truncate(std::uint64_t length) override { return inner_->truncate(length); }
  SizeResult size() override { return inner_->size(); }
  int commit() override { return inner_->commit(); }
  const std::string& name() const override { return inner_->name(); }

 protected:
  HostFile& inner() { return *inner_; }

 private:
  std::unique_ptr<HostFile> inner_;
};

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  bool erase(const std::string& name) override { return inner_.erase(name); }
  bool exists(const std::string& name) override { return inner_.exists(name); }
  OpenResult create(const std::string& name) override { return inner_.create(name); }
  OpenResult open_exclusive(const std::string& name) override { return inner_.open_exclusive(name); }
  OpenResult open_shared_read(const std::string& name) override { return inner_.open_shared_read(name); }
  OpenResult create_temporary() override { return inner_.create_temporary(); }
  void remove_temporary(const std::string& full_name) override { inner_.remove_temporary(full_name); }
  std::optional<FileStamp> stamp(const std::string& name) override { return inner_.stamp(name); }

  FileSystem& inner() { return inner_; }

 private:
  FileSystem& inner_;
};

}  // namespace wrdfrq
