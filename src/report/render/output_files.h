// The files a run writes, replaced all together or not at all. Each is
// written under a temporary name beside its target, created anew (never
// through a link planted under that name), committed to storage and then
// renamed into place at the end; a failure anywhere leaves every earlier
// file as it was and removes the temporaries. A table is two such files,
// the tab-separated one and its workbook, both filled by one writer.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrdfrq::report {

// The host operations the writing needs, so that tests can make any of them
// fail. Results are 0 or the host's error number.
class OutputHost {
 public:
  enum class Kind { none, file, directory, other };
  virtual ~OutputHost() = default;
  virtual Kind kind(const std::string& path) = 0;
  // A new file, mode 0666 less the umask; fails (EEXIST) if the name
  // exists, even as a link.
  virtual int create_new(const std::string& path, int& fd) = 0;
  virtual int write(int fd, const char* data, std::size_t size) = 0;  // all of it
  virtual int commit(int fd) = 0;  // to storage (fsync)
  virtual int close(int fd) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int link(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
  // A name under which a library that opens files itself (the workbook's)
  // reaches the file just created as `fd` at `path`, even if the name has
  // been replaced since.
  virtual std::string reopen_name(int fd, const std::string& path);
};

OutputHost& posix_output_host();

// Where exported text goes: a file being written, or a string in tests.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void append(std::string_view text) = 0;
};

class StringSink : public TextSink {
 public:
  void append(std::string_view text) override { text_ += text; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// One file being written: appends are gathered and written in large blocks.
class OutputFile : public TextSink {
 public:
  OutputFile(OutputHost& host, std::string temporary, int fd);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void append(std::string_view text) override {
    buffer_.append(text);
    if (buffer_.size() >= kBlock) flush();
  }
  // Writes what is left, commits it to storage and closes; the first
  // error, or 0.
  int finish();
  // Written by other means, which failed: `reason` says why (else the
  // host's text for `error`).
  void fail(int error, std::string reason);
  const std::string& temporary() const { return temporary_; }
  int descriptor() const { return fd_; }
  const std::string& reason() const { return reason_; }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  void flush();
  OutputHost& host_;
  std::string temporary_;
  int fd_;
  int error_ = 0;
  std::string reason_;
  std::string buffer_;
};

struct OutputFailure {
  std::string what;  // "the page"
  std::string path;
  int error = 0;
  std::string reason;  // why, when not the host's text for `error`
  std::string why() const;
};

struct TableLayout;
class TableSink;
class TableFiles;

class OutputSet {
 public:
  explicit OutputSet(OutputHost& host = posix_output_host());
  ~OutputSet();  // removes the temporaries of a set not committed
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // Starts the file that is to replace `target`; null when it cannot be
  // created (commit then reports why).
  OutputFile* begin(const std::string& target, const std::string& what);
  // `target`, when it exists, is to go at the commit.
  void remove_at_commit(const std::string& target, const std::string& what);

  // Starts the table that is to replace `target` (a ".tsv" name) and its
  // workbook beside it (workbook_name): each row given to the sink goes to
  // both. Null when either cannot be created (commit then reports why).
  TableSink* begin_table(const std::string& target, const std::string& what, const TableLayout& layout);
  // The table's last row is given: its workbook is finished from now on,
  // beside what the caller does next, rather than at the commit.
  void end_rows(TableSink* table);
  // `target` and its workbook, where they exist, are to go at the commit.
  void remove_table_at_commit(const std::string& target, const std::string& what);

  // Puts every file in place; on failure nothing is replaced or removed.
  std::optional<OutputFailure> commit();

 private:
  struct Entry {
    std::string target, what;
    std::unique_ptr<OutputFile> file;  // null for a removal
    int create_error = 0;
    std::string backup;  // the earlier target, kept until the end
    bool placed = false;  // the new file is in place, or the old one gone
  };
  std::string sibling(const std::string& target, const char* suffix) const;
  void roll_back();
  void discard_temporaries();

  OutputHost& host_;
  std::vector<Entry> entries_;
  std::vector<std::unique_ptr<TableFiles>> tables_;  // finished before the files are
  bool committed_ = false;
};

}  // namespace wrdfrq::report
