// A FileSystem for tests that wraps another one and injects host failures:
// refused creations and opens, short reads and writes, a disk that fills,
// failing commits and truncations, and the n-th call of a kind failing.
// Everything else passes through to the wrapped file system, so the files
// are real.
//
//   FaultFileSystem faults(file_system());       // wrap the one in force
//   FileSystem* previous = set_file_system(&faults);
//   faults.refuse_open("TEXT.txt", os_code::kNotFound, 1);  // the first open only
//   faults.refuse_create("words.dbf", os_code::kInUse);     // every creation
//   faults.fill_disk_after(4096);          // writes beyond 4096 bytes fail, code 28
//   faults.fail_call(FaultFileSystem::Call::kWrite, 7, os_code::kDiskFull);  // the 7th write
//   ... run the code under test ...
//   set_file_system(previous);             // before `faults` goes away
//
// Files. A fault of open files is set for one name, for every file
// (kAnyName) or for every temporary file (temporary_files()). A name matches
// the name an open file was opened or created under or its final name
// (HostFile::name(), which may differ in letter case); a temporary file's is
// its full path, not known in advance. A refused create or open matches the
// name given to the call, byte for byte.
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

#include "files/forwarding_file_system.h"

namespace wrdfrq {

class FaultFileSystem final : public ForwardingFileSystem {
 public:
  static constexpr std::string_view kAnyName = "";
  static constexpr int kAlways = -1;

  // The open files a fault applies to (see Files above).
  class Files {
   public:
    // Implicit: where a name is given, the files of that name.
    Files(std::string_view name) : name_(name) {}
    Files(const char* name) : name_(name) {}
    Files(const std::string& name) : name_(name) {}
    bool matches(const std::string& given, const std::string& final_name, bool temporary) const;

   private:
    friend class FaultFileSystem;
    std::string name_;  // empty: any name
    bool temporaries_ = false;
  };
  // Every file made by create_temporary().
  static Files temporary_files();

  // The calls that fail_call() picks by number: creations, opens (exclusive
  // and shared), temporary files, the reads, writes, commits, truncations
  // and size queries of open files, and erasures (a failed one erases
  // nothing and says so, as the host's refusal would).
  enum class Call { kCreate, kOpen, kTemporary, kRead, kWrite, kCommit, kTruncate, kSize, kErase };
  static constexpr int kCallKinds = 9;
  // "create", "open", "temporary", "read", "write", "commit", "truncate",
  // "size", "erase".
  static std::string_view call_name(Call call);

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
  void short_reads(const Files& files, std::size_t max_bytes, int os_code = os_code::kNone);
  // Each write transfers at most max_bytes (really written); a write cut
  // short reports os_code (kNone: a silent short write).
  void short_writes(const Files& files, std::size_t max_bytes, int os_code = os_code::kNone);
  // The disk is full once `bytes` have been written in total, counted from
  // now over every file: the write that crosses the limit writes what still
  // fits and reports os_code, and every later write writes nothing.
  void fill_disk_after(std::uint64_t bytes, int os_code = os_code::kDiskFull);
  // The same, counting only the bytes written to the selected files.
  void fill_file_after(const Files& files, std::uint64_t bytes, int os_code = os_code::kDiskFull);
  // commit() / truncate() fail with os_code, doing nothing.
  void fail_commit(const Files& files, int os_code, int times = kAlways);
  void fail_truncate(const Files& files, int os_code, int times = kAlways);
  // The n-th call of that kind from now (counted from 1, over the selected
  // files; a creation or open by the name given) fails with os_code and does
  // nothing: no file is made or opened, no byte moved. The calls before and
  // after it pass, unless another fault hits them.
  void fail_call(Call call, std::uint64_t n, int os_code, const Files& files = kAnyName);
  // The same, but the failure persists: the n-th call of that kind and
  // every one after it fail (a disk that stays broken).
  void fail_calls_from(Call call, std::uint64_t n, int os_code, const Files& files = kAnyName);

  // Removes every fault.
  void clear();

  // Every call made through this file system except reads and writes, in
  // order, as "erase NAME", "exists NAME", "create NAME", "open NAME",
  // "open-shared NAME", "temporary", "remove-temporary NAME", "commit NAME",
  // "truncate NAME"; NAME is the name given (the final name for commit and
  // truncate).
  const std::vector<std::string>& calls() const;
  // Calls of that kind made through this file system since it was made.
  std::uint64_t call_count(Call call) const;
  // Each call that fail_call() or fail_calls_from() made fail, as its kind
  // and the file's final name (the name given to a creation, open or
  // erasure; none for a temporary file not made): "write words.dbf",
  // "temporary".
  const std::vector<std::string>& failed_calls() const;
  // The full names of the temporary files made, in order.
  const std::vector<std::string>& temporaries_made() const;
  // Bytes written through this file system since it was made.
  std::uint64_t bytes_written() const;

  bool erase(const std::string& name) override;
  bool exists(const std::string& name) override;
  OpenResult create(const std::string& name) override;
  OpenResult open_exclusive(const std::string& name) override;
  OpenResult open_shared_read(const std::string& name) override;
  OpenResult create_temporary() override;
  void remove_temporary(const std::string& full_name) override;

  struct State;  // shared with the files opened through this file system

 private:
  OpenResult open(const std::string& name, const char* logged_as, OpenResult (FileSystem::*open)(const std::string&));
  OpenResult wrap(OpenResult opened, const std::string& given_name, bool temporary);

  std::shared_ptr<State> state_;
};

}  // namespace wrdfrq
