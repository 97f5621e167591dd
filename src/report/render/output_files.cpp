#include "report/render/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "report/render/rows_on_thread.h"
#include "report/render/typed_table.h"
#include "report/render/workbook_table.h"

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
  // The descriptor's own name: the file created, whatever has been put at
  // its path since. Where the host has none, the path.
  std::string reopen_name(int fd, const std::string& path) override {
    if (kind("/proc/self/fd") != Kind::directory) return path;
    return "/proc/self/fd/" + std::to_string(fd);
  }
};

}  // namespace

std::string OutputHost::reopen_name(int, const std::string& path) { return path; }

// Both renderings of one table, each in its file of the set.
class TableFiles : public TableSink {
 public:
  TableFiles(OutputFile& tsv, OutputFile& workbook, const std::string& workbook_path, const TableLayout& layout)
      : tsv_(tsv, layout),
        workbook_file_(workbook),
        workbook_(workbook_path, layout),
        workbook_rows_(workbook_, [this] { workbook_reason_ = workbook_.finish(); }) {}
  void add_row(std::string_view cells) override {
    tsv_.add_row(cells);
    workbook_rows_.add_row(cells);
  }
  // The last row given: the workbook is finished from now on, on its thread.
  void end_rows() { workbook_rows_.end_rows(); }
  // The workbook written into its file, before the set finishes the files.
  void finish() {
    workbook_rows_.finish();
    if (!workbook_reason_.empty()) workbook_file_.fail(EIO, std::move(workbook_reason_));
  }

 private:
  TsvTable tsv_;
  OutputFile& workbook_file_;
  WorkbookTable workbook_;
  std::string workbook_reason_;
  // The workbook's rows and its close on a thread of their own: its
  // library takes longer than everything else a table's writer does.
  RowsOnThread workbook_rows_;
};

std::string OutputFailure::why() const { return reason.empty() ? std::strerror(error) : reason; }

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

void OutputFile::fail(int error, std::string reason) {
  if (error_ != 0) return;
  error_ = error;
  reason_ = std::move(reason);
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

TableSink* OutputSet::begin_table(const std::string& target, const std::string& what, const TableLayout& layout) {
  OutputFile* tsv = begin(target, what);
  OutputFile* workbook = begin(workbook_name(target), "the workbook of " + what);
  if (tsv == nullptr || workbook == nullptr) return nullptr;
  const std::string library_path = host_.reopen_name(workbook->descriptor(), workbook->temporary());
  tables_.push_back(std::make_unique<TableFiles>(*tsv, *workbook, library_path, layout));
  return tables_.back().get();
}

void OutputSet::end_rows(TableSink* table) {
  for (const std::unique_ptr<TableFiles>& files : tables_)
    if (files.get() == table) files->end_rows();
}

void OutputSet::remove_table_at_commit(const std::string& target, const std::string& what) {
  remove_at_commit(target, what);
  remove_at_commit(workbook_name(target), "the workbook of " + what);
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
    OutputFailure failure{entry.what, entry.target, error, entry.file ? entry.file->reason() : std::string()};
    roll_back();
    discard_temporaries();
    return failure;
  };
  for (const std::unique_ptr<TableFiles>& table : tables_) table->finish();
  for (Entry& entry : entries_) {
    if (entry.create_error != 0) return fail(entry, entry.create_error);
    if (entry.file)
      if (int error = entry.file->finish(); error != 0) return fail(entry, error);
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

OutputSet::OutputSet(OutputHost& host) : host_(host) {}

OutputSet::~OutputSet() {
  // The tables' threads first: a workbook whose rows were ended may be
  // writing into its temporary, through the descriptor's name.
  tables_.clear();
  if (!committed_) discard_temporaries();
}

}  // namespace wrdfrq::report
