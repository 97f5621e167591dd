#include "report/render/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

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

// A workbook's rows written on a thread of its own: the rows are handed
// over in batches of about kBatchBytes, at most kBatchesWaiting of them
// waiting (memory stays bounded whatever the table's size), and the thread
// finishes the workbook after the last.
class WorkbookBeside {
 public:
  explicit WorkbookBeside(WorkbookTable& workbook) : workbook_(workbook), thread_([this] { write(); }) {}
  ~WorkbookBeside() {
    if (thread_.joinable()) {
      abandon();
      thread_.join();
    }
  }
  void add_row(std::string_view cells) {
    filling_.bytes.append(cells);
    filling_.ends.push_back(filling_.bytes.size());
    if (filling_.bytes.size() >= kBatchBytes) hand_over();
  }
  // After the last row: the workbook is finished on the thread.
  void end_rows() {
    hand_over();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
  }
  // Waits for the workbook, written; empty, or why not.
  std::string finish() {
    end_rows();
    thread_.join();
    return reason_;
  }

 private:
  static constexpr std::size_t kBatchBytes = std::size_t{1} << 18;
  static constexpr std::size_t kBatchesWaiting = 4;
  struct Batch {
    std::string bytes;
    std::vector<std::size_t> ends;  // of each row in bytes
  };
  void hand_over() {
    if (filling_.ends.empty()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return waiting_.size() < kBatchesWaiting; });
    waiting_.push_back(std::move(filling_));
    lock.unlock();
    changed_.notify_all();
    filling_ = Batch{};
  }
  void abandon() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = abandoned_ = true;
    }
    changed_.notify_all();
  }
  void write() {
    for (;;) {
      Batch batch;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !waiting_.empty() || closed_; });
        if (abandoned_) return;
        if (waiting_.empty()) break;  // closed, every row written
        batch = std::move(waiting_.front());
        waiting_.pop_front();
      }
      changed_.notify_all();
      std::size_t begin = 0;
      for (std::size_t end : batch.ends) {
        workbook_.add_row(std::string_view(batch.bytes).substr(begin, end - begin));
        begin = end;
      }
    }
    reason_ = workbook_.finish();
  }

  WorkbookTable& workbook_;
  Batch filling_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> waiting_;
  bool closed_ = false, abandoned_ = false;
  std::string reason_;
  std::thread thread_;  // last: started once the rest is made
};

// Both renderings of one table, each in its file of the set; the workbook's
// rows beside or in turn (WorkbookRows).
class TableFiles : public TableSink {
 public:
  TableFiles(OutputFile& tsv, OutputFile& workbook, const std::string& workbook_path, const TableLayout& layout,
             WorkbookRows rows)
      : tsv_(tsv, layout), workbook_file_(workbook), workbook_(workbook_path, layout) {
    if (rows == WorkbookRows::beside) {
      try {
        beside_ = std::make_unique<WorkbookBeside>(workbook_);
      } catch (const std::system_error&) {
        // No thread to be had: the rows are written in turn.
      }
    }
  }
  void add_row(std::string_view cells) override {
    tsv_.add_row(cells);
    if (beside_)
      beside_->add_row(cells);
    else
      workbook_.add_row(cells);
  }
  // The last row given: a workbook written beside is finished from now on.
  void end_rows() {
    if (beside_) beside_->end_rows();
    rows_ended_ = true;
  }
  bool rows_ended() const { return rows_ended_; }
  // The workbook written into its file, before the set finishes the files;
  // once.
  void finish() {
    if (finished_) return;
    finished_ = true;
    std::string reason = beside_ ? beside_->finish() : workbook_.finish();
    if (!reason.empty()) workbook_file_.fail(EIO, std::move(reason));
  }

 private:
  TsvTable tsv_;
  OutputFile& workbook_file_;
  WorkbookTable workbook_;
  std::unique_ptr<WorkbookBeside> beside_;  // after the workbook it writes: stopped before it goes
  bool rows_ended_ = false, finished_ = false;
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
  tables_.push_back(std::make_unique<TableFiles>(*tsv, *workbook, library_path, layout, workbook_rows_));
  return tables_.back().get();
}

void OutputSet::end_rows(TableSink* table) {
  for (const std::unique_ptr<TableFiles>& files : tables_)
    if (files.get() != table && files->rows_ended()) files->finish();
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
  // Those already finishing first, then the rest: one workbook at a time.
  for (const std::unique_ptr<TableFiles>& table : tables_)
    if (table->rows_ended()) table->finish();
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

OutputSet::OutputSet(OutputHost& host, WorkbookRows rows) : host_(host), workbook_rows_(rows) {}

OutputSet::~OutputSet() {
  if (!committed_) discard_temporaries();
}

}  // namespace wrdfrq::report
