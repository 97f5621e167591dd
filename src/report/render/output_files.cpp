#include "report/render/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace wrdfrq::report {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the process's umask

class PosixOutputHost : public OutputHost {
 public:
  Kind kind(const std::string& path) override {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Kind::none;
    if (S_ISDIR(info.st_mode)) return Kind::directory;
    return S_ISREG(info.st_mode) ? Kind::file : Kind::other;
  }
  int create_new(const std::string& path, int& fd) override {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    return fd < 0 ? errno : 0;
  }
  int write(int fd, const char* data, std::size_t size) override {
    while (size > 0) {
      ssize_t wrote = ::write(fd, data, size);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return errno;
      if (wrote == 0) return EIO;
      data += wrote;
      size -= static_cast<std::size_t>(wrote);
    }
    return 0;
  }
  int commit(int fd) override {
    int result;
    do {
      result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
  }
  int close(int fd) override { return ::close(fd) == 0 ? 0 : errno; }
  int rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  int link(const std::string& from, const std::string& to) override {
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  int remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }
};

}  // namespace

OutputHost& posix_output_host() {
  static PosixOutputHost host;
  return host;
}

OutputFile::OutputFile(OutputHost& host, std::string temporary, int fd)
    : host_(host), temporary_(std::move(temporary)), fd_(fd) {
  buffer_.reserve(2 * kBlock);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) host_.close(fd_);
}

void OutputFile::flush() {
  if (error_ == 0 && !buffer_.empty()) error_ = host_.write(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
}

int OutputFile::finish() {
  flush();
  if (error_ == 0 && fd_ >= 0) error_ = host_.commit(fd_);
  if (fd_ >= 0) {
    int error = host_.close(fd_);
    fd_ = -1;
    if (error_ == 0) error_ = error;
  }
  return error_;
}

std::string OutputSet::sibling(const std::string& target, const char* suffix) const {
  std::size_t slash = target.rfind('/');
  std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, name) + "." + target.substr(name) + "." + std::to_string(::getpid()) + suffix;
}

OutputFile* OutputSet::begin(const std::string& target, const std::string& what) {
  Entry entry{target, what, nullptr, 0, {}, false};
  std::string temporary = sibling(target, ".tmp");
  int fd = -1;
  entry.create_error = host_.create_new(temporary, fd);
  if (entry.create_error == EEXIST) {  // left by a run that had this process number
    host_.remove(temporary);
    entry.create_error = host_.create_new(temporary, fd);
  }
  if (entry.create_error == 0) entry.file = std::make_unique<OutputFile>(host_, temporary, fd);
  entries_.push_back(std::move(entry));
  return entries_.back().file.get();
}

void OutputSet::remove_at_commit(const std::string& target, const std::string& what) {
  entries_.push_back(Entry{target, what, nullptr, 0, {}, false});
}

void OutputSet::discard_temporaries() {
  for (Entry& entry : entries_)
    if (entry.file && !entry.placed) {
      const std::string temporary = entry.file->temporary();
      entry.file.reset();  // closed unwritten: nothing of it is kept
      host_.remove(temporary);
    }
}

// Puts every earlier target back as it was and drops the second names.
void OutputSet::roll_back() {
  for (std::size_t i = entries_.size(); i-- > 0;) {
    Entry& entry = entries_[i];
    if (entry.placed && !entry.backup.empty())
      host_.rename(entry.backup, entry.target);
    else if (entry.placed)
      host_.remove(entry.target);  // a new file where there was none
    else if (!entry.backup.empty())
      host_.remove(entry.backup);  // a link to a target never replaced
    entry.placed = false;
    entry.backup.clear();
  }
}

std::optional<OutputFailure> OutputSet::commit() {
  committed_ = true;
  auto fail = [&](const Entry& entry, int error) {
    roll_back();
    discard_temporaries();
    return OutputFailure{entry.what, entry.target, error, {}};
  };
  for (Entry& entry : entries_) {
    if (entry.create_error != 0) return fail(entry, entry.create_error);
    if (entry.file)
      if (int error = entry.file->finish(); error != 0) {
        std::string detail = entry.file->detail();
        OutputFailure failure = fail(entry, error);
        failure.detail = std::move(detail);
        return failure;
      }
  }
  std::vector<bool> had_target;
  for (Entry& entry : entries_) {
    OutputHost::Kind kind = host_.kind(entry.target);
    if (kind == OutputHost::Kind::directory) return fail(entry, EISDIR);
    had_target.push_back(kind != OutputHost::Kind::none);
  }
  // Each earlier target is kept under a second name until all are in place:
  // a hard link for a file to be replaced (where the host makes none, it is
  // replaced without one), the file itself for one to be removed.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (!had_target[i]) continue;
    std::string backup = sibling(entry.target, ".old");
    host_.remove(backup);
    int error = entry.file ? host_.link(entry.target, backup) : host_.rename(entry.target, backup);
    if (error == 0) {
      entry.backup = backup;
      entry.placed = !entry.file;  // a removal is done once the file has moved
    } else if (!entry.file) {
      return fail(entry, error);
    }
  }
  for (Entry& entry : entries_) {
    if (!entry.file) continue;
    if (int error = host_.rename(entry.file->temporary(), entry.target); error != 0) return fail(entry, error);
    entry.placed = true;
  }
  for (Entry& entry : entries_)
    if (!entry.backup.empty()) host_.remove(entry.backup);
  return std::nullopt;
}

OutputSet::~OutputSet() {
  if (!committed_) discard_temporaries();
}

}  // namespace wrdfrq::report
