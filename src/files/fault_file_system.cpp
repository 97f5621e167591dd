#include "files/fault_file_system.h"

#include <algorithm>
#include <limits>

namespace wrdfrq {

namespace {

// A refusal or failure of one call kind.
struct CallFault {
  std::string name;  // empty: any name
  int os_code = 0;
  int times = FaultFileSystem::kAlways;
};

// A cap on the bytes moved by each read or write.
struct ShortTransfer {
  std::string name;
  std::size_t max_bytes = 0;
  int os_code = 0;
};

// A disk that fills: `written` counts the bytes written to matching files
// since the fault was set.
struct FillLimit {
  std::string name;
  std::uint64_t limit = 0;
  std::uint64_t written = 0;
  int os_code = 0;
};

bool matches(const std::string& fault_name, const std::string& given, const std::string& final_name) {
  return fault_name.empty() || fault_name == given || fault_name == final_name;
}

// The first matching fault that has not worn off; counts the hit.
const CallFault* hit(std::vector<CallFault>& faults, const std::string& given, const std::string& final_name) {
  for (CallFault& f : faults) {
    if (f.times == 0 || !matches(f.name, given, final_name)) continue;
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
  std::vector<std::string> calls;
  std::uint64_t bytes_written = 0;
};

namespace {

class FaultHostFile final : public HostFile {
 public:
  FaultHostFile(std::unique_ptr<HostFile> inner, std::string given_name,
                std::shared_ptr<FaultFileSystem::State> state)
      : inner_(std::move(inner)), given_name_(std::move(given_name)), state_(std::move(state)) {}

  IoResult read_at(std::uint64_t offset, void* buffer, std::size_t length) override {
    std::size_t allowed = length;
    int code = os_code::kNone;
    if (state_->alive) {
      for (const ShortTransfer& s : state_->short_reads) {
        if (matches(s.name, given_name_, name()) && allowed > s.max_bytes) {
          allowed = s.max_bytes;
          code = s.os_code;
        }
      }
    }
    IoResult result = allowed > 0 ? inner_->read_at(offset, buffer, allowed) : IoResult{};
    if (result.os_code == os_code::kNone && allowed < length) result.os_code = code;
    return result;
  }

  IoResult write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
    std::size_t allowed = length;
    int code = os_code::kNone;
    if (state_->alive) {
      for (const ShortTransfer& s : state_->short_writes) {
        if (matches(s.name, given_name_, name()) && allowed > s.max_bytes) {
          allowed = s.max_bytes;
          code = s.os_code;
        }
      }
      for (const FillLimit& f : state_->fills) {
        if (!matches(f.name, given_name_, name())) continue;
        const std::uint64_t room = f.limit > f.written ? f.limit - f.written : 0;
        if (allowed > room) {
          allowed = static_cast<std::size_t>(room);
          code = f.os_code;
        }
      }
    }
    IoResult result = allowed > 0 ? inner_->write_at(offset, buffer, allowed) : IoResult{};
    if (state_->alive) {
      state_->bytes_written += result.bytes;
      for (FillLimit& f : state_->fills) {
        if (matches(f.name, given_name_, name())) f.written += result.bytes;
      }
    }
    if (result.os_code == os_code::kNone && allowed < length) result.os_code = code;
    return result;
  }

  int truncate(std::uint64_t length) override {
    if (state_->alive) {
      state_->calls.push_back("truncate " + name());
      if (const CallFault* f = hit(state_->failed_truncates, given_name_, name())) return f->os_code;
    }
    return inner_->truncate(length);
  }

  std::uint64_t size() override { return inner_->size(); }

  int commit() override {
    if (state_->alive) {
      state_->calls.push_back("commit " + name());
      if (const CallFault* f = hit(state_->failed_commits, given_name_, name())) return f->os_code;
    }
    return inner_->commit();
  }

  const std::string& name() const override { return inner_->name(); }

 private:
  std::unique_ptr<HostFile> inner_;
  std::string given_name_;
  std::shared_ptr<FaultFileSystem::State> state_;
};

}  // namespace

FaultFileSystem::FaultFileSystem(FileSystem& inner) : inner_(inner), state_(std::make_shared<State>()) {}

FaultFileSystem::~FaultFileSystem() { state_->alive = false; }

void FaultFileSystem::refuse_create(std::string_view name, int os_code, int times) {
  state_->refused_creates.push_back({std::string(name), os_code, times});
}

void FaultFileSystem::refuse_open(std::string_view name, int os_code, int times) {
  state_->refused_opens.push_back({std::string(name), os_code, times});
}

void FaultFileSystem::refuse_temporary(int os_code, int times) {
  state_->refused_temporaries.push_back({std::string(), os_code, times});
}

void FaultFileSystem::short_reads(std::string_view name, std::size_t max_bytes, int os_code) {
  state_->short_reads.push_back({std::string(name), max_bytes, os_code});
}

void FaultFileSystem::short_writes(std::string_view name, std::size_t max_bytes, int os_code) {
  state_->short_writes.push_back({std::string(name), max_bytes, os_code});
}

void FaultFileSystem::fill_disk_after(std::uint64_t bytes, int os_code) {
  state_->fills.push_back({std::string(), bytes, 0, os_code});
}

void FaultFileSystem::fill_file_after(std::string_view name, std::uint64_t bytes, int os_code) {
  state_->fills.push_back({std::string(name), bytes, 0, os_code});
}

void FaultFileSystem::fail_commit(std::string_view name, int os_code, int times) {
  state_->failed_commits.push_back({std::string(name), os_code, times});
}

void FaultFileSystem::fail_truncate(std::string_view name, int os_code, int times) {
  state_->failed_truncates.push_back({std::string(name), os_code, times});
}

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
}

const std::vector<std::string>& FaultFileSystem::calls() const { return state_->calls; }

std::uint64_t FaultFileSystem::bytes_written() const { return state_->bytes_written; }

FileSystem& FaultFileSystem::inner() { return inner_; }

bool FaultFileSystem::erase(const std::string& name) {
  state_->calls.push_back("erase " + name);
  return inner_.erase(name);
}

bool FaultFileSystem::exists(const std::string& name) {
  state_->calls.push_back("exists " + name);
  return inner_.exists(name);
}

OpenResult FaultFileSystem::create(const std::string& name) {
  state_->calls.push_back("create " + name);
  if (const CallFault* f = hit(state_->refused_creates, name, name)) return {nullptr, f->os_code};
  return wrap(inner_.create(name), name);
}

OpenResult FaultFileSystem::open_exclusive(const std::string& name) {
  state_->calls.push_back("open " + name);
  if (const CallFault* f = hit(state_->refused_opens, name, name)) return {nullptr, f->os_code};
  return wrap(inner_.open_exclusive(name), name);
}

OpenResult FaultFileSystem::open_shared_read(const std::string& name) {
  state_->calls.push_back("open-shared " + name);
  if (const CallFault* f = hit(state_->refused_opens, name, name)) return {nullptr, f->os_code};
  return wrap(inner_.open_shared_read(name), name);
}

OpenResult FaultFileSystem::create_temporary() {
  state_->calls.push_back("temporary");
  if (const CallFault* f = hit(state_->refused_temporaries, std::string(), std::string())) {
    return {nullptr, f->os_code};
  }
  OpenResult opened = inner_.create_temporary();
  const std::string full_name = opened.file ? opened.file->name() : std::string();
  return wrap(std::move(opened), full_name);
}

void FaultFileSystem::remove_temporary(const std::string& full_name) {
  state_->calls.push_back("remove-temporary " + full_name);
  inner_.remove_temporary(full_name);
}

// Not a call the tests list: it reads nothing and changes nothing.
std::optional<FileStamp> FaultFileSystem::stamp(const std::string& name) { return inner_.stamp(name); }

OpenResult FaultFileSystem::wrap(OpenResult opened, const std::string& given_name) {
  if (!opened.file) return opened;
  opened.file = std::make_unique<FaultHostFile>(std::move(opened.file), given_name, state_);
  return opened;
}

}  // namespace wrdfrq
