// A FileSystem for tests that wraps another one and injects host failures:
// refused creations and opens, short reads and writes, a disk that fills,
// failing commits and truncations. Everything else passes through to the
// wrapped file system, so the files are real.
//
//   FaultFileSystem faults(file_system());       // wrap the one in force
//   FileSystem* previous = set_file_system(&faults);
//   faults.refuse_open("TEXT.txt", os_code::kNotFound, 1);  // the first open only
//   faults.refuse_create("words.dbf", os_code::kInUse);     // every creation
//   faults.fill_disk_after(4096);          // writes beyond 4096 bytes fail, code 28
//   ... run the code under test ...
//   set_file_system(previous);             // before `faults` goes away
//
// Names. A fault is set for one name or for FaultFileSystem::kAnyName. A
// refused create or open matches the name given to the call, byte for byte.
// The faults of an open file match the name it was opened under or its final
// name (HostFile::name(), which may differ in letter case); a temporary
// file's is its full path.
//
// Counts. `times` is how many calls a refusal or failure hits before it wears
// off (a test of "Retry" refuses once); kAlways never wears off. When several
// faults of one kind match, the one set first applies.
//
// Files opened through this file system keep working after the faults are
// changed or cleared, and may outlive the FaultFileSystem itself (they then
// pass everything through).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/host_files.h"

namespace wrdfrq {

class FaultFileSystem final : public FileSystem {
 public:
  static constexpr std::string_view kAnyName = "";
  static constexpr int kAlways = -1;

  explicit FaultFileSystem(FileSystem& inner);
  ~FaultFileSystem() override;
  FaultFileSystem(const FaultFileSystem&) = delete;
  FaultFileSystem& operator=(const FaultFileSystem&) = delete;

  // create() fails with os_code (nothing is created or emptied).
  void refuse_create(std::string_view name, int os_code, int times = kAlways);
  // open_exclusive() and open_shared_read() fail with os_code.
  void refuse_open(std::string_view name, int os_code, int times = kAlways);
  // create_temporary() fails with os_code.
  void refuse_temporary(int os_code, int times = kAlways);

  // Each read transfers at most max_bytes; a read cut short reports os_code
  // (os_code::kNone: a silent short read, like an end of file).
  void short_reads(std::string_view name, std::size_t max_bytes, int os_code = os_code::kNone);
  // Each write transfers at most max_bytes (really written); a write cut
  // short reports os_code (kNone: a silent short write).
  void short_writes(std::string_view name, std::size_t max_bytes, int os_code = os_code::kNone);
  // The disk is full once `bytes` have been written in total, counted from
  // now over every file: the write that crosses the limit writes what still
  // fits and reports os_code, and every later write writes nothing.
  void fill_disk_after(std::uint64_t bytes, int os_code = os_code::kDiskFull);
  // The same, counting only the bytes written to the named file(s).
  void fill_file_after(std::string_view name, std::uint64_t bytes, int os_code = os_code::kDiskFull);
  // commit() / truncate() fail with os_code, doing nothing.
  void fail_commit(std::string_view name, int os_code, int times = kAlways);
  void fail_truncate(std::string_view name, int os_code, int times = kAlways);

  // Removes every fault.
  void clear();

  // Every call made through this file system, in order, as "erase NAME",
  // "exists NAME", "create NAME", "open NAME", "open-shared NAME",
  // "temporary", "remove-temporary NAME", "commit NAME", "truncate NAME";
  // NAME is the name given (the final name for commit and truncate).
  const std::vector<std::string>& calls() const;
  // Bytes written through this file system since it was made.
  std::uint64_t bytes_written() const;

  FileSystem& inner();

  bool erase(const std::string& name) override;
  bool exists(const std::string& name) override;
  OpenResult create(const std::string& name) override;
  OpenResult open_exclusive(const std::string& name) override;
  OpenResult open_shared_read(const std::string& name) override;
  OpenResult create_temporary() override;
  void remove_temporary(const std::string& full_name) override;
  std::optional<FileStamp> stamp(const std::string& name) override;

  struct State;  // shared with the files opened through this file system

 private:
  OpenResult wrap(OpenResult opened, const std::string& given_name);

  FileSystem& inner_;
  std::shared_ptr<State> state_;
};

}  // namespace wrdfrq
