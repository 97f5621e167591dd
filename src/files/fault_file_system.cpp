/*
 * Puts a layer over a file system that logs and counts calls, then either fails them by the faults
 * set or hands them to the wrapped one. Faults, logs and counters live in one state object, shared
 * with each file opened through the layer, so a fault set or cleared later takes effect on files
 * already open. A call that can fail by number is checked for that first, then for the refusals,
 * caps or limits of its kind, and reaches the wrapped file system last.
 */
#include "files/fault_file_system.h"

#include <array>
#include <utility>

namespace wrdfrq {

using Files = FaultFileSystem::Files;
using Call = FaultFileSystem::Call;

namespace {

// A refusal or failure of one call kind.
struct CallFault {
  Files files;
  int os_code = 0;
  // Counts down to 0, where the fault has worn off; a negative value such as kAlways is left as it
  // is.
  int times = FaultFileSystem::kAlways;
};

// A cap on the bytes moved by each read or write.
struct ShortTransfer {
  Files files;
  std::size_t max_bytes = 0;
  int os_code = 0;
};

// A disk that fills: `written` counts the bytes written to matching files
// since the fault was set.
struct FillLimit {
  Files files;
  std::uint64_t limit = 0;
  std::uint64_t written = 0;
  int os_code = 0;
};

// The n-th call of a kind failing: `seen` counts the matching calls since
// the fault was set.
struct NumberedFailure {
  // `seen` stops at `n`. With n = 3, two matching calls pass and the third fails; after that a
  // persistent failure goes on failing, and any other is skipped.
  Call call;
  Files files;
  std::uint64_t n = 0;
  int os_code = 0;
  bool persistent = false;  // every call from the n-th on fails
  std::uint64_t seen = 0;
};

// Who a call is about: the name given, the final name (the one a failed call
// is listed under), and whether the file is a temporary one.
struct Target {
  const std::string& given;
  const std::string& final_name;
  bool temporary = false;
};

// The first matching fault that has not worn off; counts the hit.
const CallFault* hit(std::vector<CallFault>& faults, const Target& target) {
  for (CallFault& f : faults) {
    // A worn-off fault stays in the list but is passed over, so a later matching one can take its
    // turn.
    if (f.times == 0 || !f.files.matches(target.given, target.final_name, target.temporary)) continue;
    if (f.times > 0) --f.times;
    return &f;
  }
  return nullptr;
}

}  // namespace

struct FaultFileSystem::State {
  bool alive = true;  // false once the FaultFileSystem is gone: pass through
  std::vector<CallFault> refused_creates;
  std::vector<CallFault> refused_opens;
  std::vector<CallFault> refused_temporaries;
  std::vector<CallFault> failed_commits;
  std::vector<CallFault> failed_truncates;
  std::vector<ShortTransfer> short_reads;
  std::vector<ShortTransfer> short_writes;
  std::vector<FillLimit> fills;
  std::vector<NumberedFailure> numbered;
  std::vector<std::string> calls;
  std::array<std::uint64_t, kCallKinds> call_counts{};
  std::vector<std::string> failed_calls;
  std::vector<std::string> temporaries;
  std::uint64_t bytes_written = 0;

  // Counts a call of that kind; the OS code of a numbered failure it is, or
  // kNone. Called only while alive.
  int count(Call call, const Target& target) {
    // Counted before any fault is looked at, so call_count() includes the calls that fail.
    ++call_counts[static_cast<std::size_t>(call)];
    int failure = os_code::kNone;
    for (NumberedFailure& f : numbered) {
      if (f.call != call || (f.seen >= f.n && !f.persistent) ||
          !f.files.matches(target.given, target.final_name, target.temporary))
        continue;
      // Every matching failure advances, even when an earlier one has already failed this call.
      // Two failures due on the same call are therefore both used up by it, and the one set first
      // gives the code.
      if (f.seen < f.n) ++f.seen;
      if (f.seen == f.n && failure == os_code::kNone) {
        failure = f.os_code;
        std::string entry(call_name(call));
        // A temporary file that was not made has no name yet, so its entry is the bare kind.
        if (!target.final_name.empty()) entry += " " + target.final_name;
        failed_calls.push_back(std::move(entry));
      }
    }
    return failure;
  }
};

bool Files::matches(const std::string& given, const std::string& final_name, bool temporary) const {
  // The temporary flag decides alone and the name is not looked at; without it, an empty name
  // takes in temporary files too.
  if (temporaries_) return temporary;
  return name_.empty() || name_ == given || name_ == final_name;
}

Files FaultFileSystem::temporary_files() {
  Files files(kAnyName);
  files.temporaries_ = true;
  return files;
}

std::string_view FaultFileSystem::call_name(Call call) {
  // Indexed by the value of Call, so the names must stay in the order of the enumerators.
  static constexpr std::array<std::string_view, kCallKinds> kNames = {
      "create", "open", "temporary", "read", "write", "commit", "truncate", "size", "erase"};
  return kNames[static_cast<std::size_t>(call)];
}

namespace {

// An open file that consults the shared state before each call it passes on. Holding the state by
// shared pointer lets it outlive the file system that opened it; `alive` is then false and the
// calls go straight to the inner file.
class FaultHostFile final : public ForwardingHostFile {
 public:
  FaultHostFile(std::unique_ptr<HostFile> inner, std::string given_name, bool temporary,
                std::shared_ptr<FaultFileSystem::State> state)
      : ForwardingHostFile(std::move(inner)),
        given_name_(std::move(given_name)),
        temporary_(temporary),
        state_(std::move(state)) {}

  IoResult read_at(std::uint64_t offset, void* buffer, std::size_t length) override {
    std::size_t allowed = length;
    int code = os_code::kNone;
    if (state_->alive) {
      // A numbered failure returns before the caps are looked at and before the inner file is
      // touched.
      if (const int failure = state_->count(Call::kRead, target())) return {0, failure};
      cut_short(state_->short_reads, allowed, code);
    }
    // With nothing allowed, the inner file is not called at all.
    IoResult result = allowed > 0 ? inner().read_at(offset, buffer, allowed) : IoResult{};
    // An error of the inner file's own is kept; the fault's code is reported only in its absence.
    // A read of 100 bytes capped at 40 returns the bytes it got together with the cap's code.
    if (result.os_code == os_code::kNone && allowed < length) result.os_code = code;
    return result;
  }

  IoResult write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
    std::size_t allowed = length;
    int code = os_code::kNone;
    if (state_->alive) {
      if (const int failure = state_->count(Call::kWrite, target())) return {0, failure};
      cut_short(state_->short_writes, allowed, code);
      // The limits narrow what the caps left, and the code reported is that of the last one to
      // narrow it. With a limit of 4096 and 4000 bytes written, a write of 200 is cut to 96; the
      // next one finds no room and writes nothing.
      for (const FillLimit& f : state_->fills) {
        if (!matches(f.files)) continue;
        const std::uint64_t room = f.limit > f.written ? f.limit - f.written : 0;
        if (allowed > room) {
          allowed = static_cast<std::size_t>(room);
          code = f.os_code;
        }
      }
    }
    IoResult result = allowed > 0 ? inner().write_at(offset, buffer, allowed) : IoResult{};
    if (state_->alive) {
      // Charges what the inner file really wrote, not what was asked, and to every matching limit.
      // Writing over the same offset counts again, since the limits measure bytes written and not
      // file size.
      state_->bytes_written += result.bytes;
      for (FillLimit& f : state_->fills) {
        if (matches(f.files)) f.written += result.bytes;
      }
    }
    if (result.os_code == os_code::kNone && allowed < length) result.os_code = code;
    return result;
  }

  int truncate(std::uint64_t length) override {
    if (state_->alive) {
      // Logged before the faults are tried, so calls() shows failed truncations as well.
      state_->calls.push_back("truncate " + name());
      if (const int failure = state_->count(Call::kTruncate, target())) return failure;
      // Reached only if no numbered failure took the call, so such a failure does not use up one
      // of this fault's `times`.
      if (const CallFault* f = hit(state_->failed_truncates, target())) return f->os_code;
    }
    return inner().truncate(length);
  }

  // Size queries are counted and can fail by number, but leave no entry in calls().
  SizeResult size() override {
    if (state_->alive) {
      if (const int failure = state_->count(Call::kSize, target())) return {0, failure};
    }
    return inner().size();
  }

  // Follows the same order as truncate(): log, numbered failure, then the failures set for
  // commits.
  int commit() override {
    if (state_->alive) {
      state_->calls.push_back("commit " + name());
      if (const int failure = state_->count(Call::kCommit, target())) return failure;
      if (const CallFault* f = hit(state_->failed_commits, target())) return f->os_code;
    }
    return inner().commit();
  }

 private:
  Target target() const { return {given_name_, name(), temporary_}; }
  // The smallest cap of the matching short transfers, and its OS code.
  void cut_short(const std::vector<ShortTransfer>& caps, std::size_t& allowed, int& code) const {
    for (const ShortTransfer& s : caps) {
      // A transfer that just fits the cap is not cut and reports nothing; of two equal caps, the
      // one set first gives the code.
      if (matches(s.files) && allowed > s.max_bytes) {
        allowed = s.max_bytes;
        code = s.os_code;
      }
    }
  }
  bool matches(const Files& files) const { return files.matches(given_name_, name(), temporary_); }

  std::string given_name_;
  bool temporary_;
  std::shared_ptr<FaultFileSystem::State> state_;
};

}  // namespace

FaultFileSystem::FaultFileSystem(FileSystem& inner) : ForwardingFileSystem(inner), state_(std::make_shared<State>()) {}

// Open files may still hold the state, so it is marked rather than torn down; from here on they
// neither count nor fail calls.
FaultFileSystem::~FaultFileSystem() { state_->alive = false; }

void FaultFileSystem::refuse_create(std::string_view name, int os_code, int times) {
  state_->refused_creates.push_back({name, os_code, times});
}

void FaultFileSystem::refuse_open(std::string_view name, int os_code, int times) {
  state_->refused_opens.push_back({name, os_code, times});
}

void FaultFileSystem::refuse_temporary(int os_code, int times) {
  // Any name will do, as the file has none when its creation is refused.
  state_->refused_temporaries.push_back({kAnyName, os_code, times});
}

void FaultFileSystem::short_reads(const Files& files, std::size_t max_bytes, int os_code) {
  state_->short_reads.push_back({files, max_bytes, os_code});
}

void FaultFileSystem::short_writes(const Files& files, std::size_t max_bytes, int os_code) {
  state_->short_writes.push_back({files, max_bytes, os_code});
}

void FaultFileSystem::fill_disk_after(std::uint64_t bytes, int os_code) {
  // The zero starts the count at this moment, so bytes written before the fault was set do not use
  // up the limit.
  state_->fills.push_back({kAnyName, bytes, 0, os_code});
}

void FaultFileSystem::fill_file_after(const Files& files, std::uint64_t bytes, int os_code) {
  state_->fills.push_back({files, bytes, 0, os_code});
}

void FaultFileSystem::fail_commit(const Files& files, int os_code, int times) {
  state_->failed_commits.push_back({files, os_code, times});
}

void FaultFileSystem::fail_truncate(const Files& files, int os_code, int times) {
  state_->failed_truncates.push_back({files, os_code, times});
}

void FaultFileSystem::fail_call(Call call, std::uint64_t n, int os_code, const Files& files) {
  // `seen` is left at zero, so `n` counts from this call on, whatever call_count() says by now.
  state_->numbered.push_back({call, files, n, os_code, false});
}

void FaultFileSystem::fail_calls_from(Call call, std::uint64_t n, int os_code, const Files& files) {
  state_->numbered.push_back({call, files, n, os_code, true});
}

// Drops the faults only: the logs, call counts and byte total run on, so a test can still read
// them afterwards.
void FaultFileSystem::clear() {
  State& s = *state_;
  s.refused_creates.clear();
  s.refused_opens.clear();
  s.refused_temporaries.clear();
  s.failed_commits.clear();
  s.failed_truncates.clear();
  s.short_reads.clear();
  s.short_writes.clear();
  s.fills.clear();
  s.numbered.clear();
}

const std::vector<std::string>& FaultFileSystem::calls() const { return state_->calls; }

std::uint64_t FaultFileSystem::call_count(Call call) const {
  return state_->call_counts[static_cast<std::size_t>(call)];
}

const std::vector<std::string>& FaultFileSystem::failed_calls() const { return state_->failed_calls; }

const std::vector<std::string>& FaultFileSystem::temporaries_made() const { return state_->temporaries; }

std::uint64_t FaultFileSystem::bytes_written() const { return state_->bytes_written; }

bool FaultFileSystem::erase(const std::string& name) {
  state_->calls.push_back("erase " + name);
  // The wrapped file system is not asked, so the file stays where it is.
  if (state_->count(Call::kErase, Target{name, name})) return false;
  return inner().erase(name);
}

// Logged but not counted, since Call has no kind for it and no fault applies.
bool FaultFileSystem::exists(const std::string& name) {
  state_->calls.push_back("exists " + name);
  return inner().exists(name);
}

OpenResult FaultFileSystem::create(const std::string& name) {
  state_->calls.push_back("create " + name);
  const Target target{name, name};
  // Both checks come before the wrapped create(), so an existing file of that name keeps its
  // contents when the call is refused.
  if (const int failure = state_->count(Call::kCreate, target)) return {nullptr, failure};
  if (const CallFault* f = hit(state_->refused_creates, target)) return {nullptr, f->os_code};
  return wrap(inner().create(name), name, false);
}

OpenResult FaultFileSystem::open_exclusive(const std::string& name) {
  return open(name, "open ", &FileSystem::open_exclusive);
}

OpenResult FaultFileSystem::open_shared_read(const std::string& name) {
  return open(name, "open-shared ", &FileSystem::open_shared_read);
}

// Both ways of opening come through here and count as one kind: an exclusive open followed by a
// shared one makes the shared one number 2. `logged_as` tells them apart in the log.
OpenResult FaultFileSystem::open(const std::string& name, const char* logged_as,
                                 OpenResult (FileSystem::*open)(const std::string&)) {
  state_->calls.push_back(logged_as + name);
  const Target target{name, name};
  if (const int failure = state_->count(Call::kOpen, target)) return {nullptr, failure};
  if (const CallFault* f = hit(state_->refused_opens, target)) return {nullptr, f->os_code};
  return wrap((inner().*open)(name), name, false);
}

OpenResult FaultFileSystem::create_temporary() {
  state_->calls.push_back("temporary");
  // A named variable because Target keeps references to its names, which must last until the
  // checks are done.
  const std::string no_name;
  const Target target{no_name, no_name, true};
  if (const int failure = state_->count(Call::kTemporary, target)) return {nullptr, failure};
  if (const CallFault* f = hit(state_->refused_temporaries, target)) return {nullptr, f->os_code};
  OpenResult opened = inner().create_temporary();
  // A failure of the wrapped file system's own is returned as it is, and nothing is added to the
  // list of temporaries.
  if (!opened.file) return opened;
  // Copied before `opened` is moved from. It serves as the given name too, so a fault set for the
  // full path matches this file.
  const std::string full_name = opened.file->name();
  state_->temporaries.push_back(full_name);
  return wrap(std::move(opened), full_name, true);
}

void FaultFileSystem::remove_temporary(const std::string& full_name) {
  state_->calls.push_back("remove-temporary " + full_name);
  inner().remove_temporary(full_name);
}

OpenResult FaultFileSystem::wrap(OpenResult opened, const std::string& given_name, bool temporary) {
  // A failed open has no file to wrap, so its result passes through with its code.
  if (!opened.file) return opened;
  opened.file = std::make_unique<FaultHostFile>(std::move(opened.file), given_name, temporary, state_);
  return opened;
}

}  // namespace wrdfrq
