/*
 * Cuts tab-separated text that arrives in pieces into lines and fields, writes them as typed cells
 * of a workbook in a scratch directory, then copies the finished file's bytes to another sink. The
 * first line is kept as the header, which each further sheet repeats. The first failure is
 * remembered, even one from the constructor, and makes later rows do nothing until finish reports
 * it. No rows can be added after finish, which closes the workbook.
 */
#include "report/render/workbook.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace wrdfrq::report {

namespace {

// A field the spreadsheet takes as a number: an optional minus, digits,
// an optional fraction, an optional exponent ("1.217e-03").
bool reads_as_number(std::string_view field) {
  std::size_t at = 0;
  // Moves past a run of digits and tells whether there was at least one, so "-", "5." and "1e" are
  // all refused.
  auto digits = [&] {
    const std::size_t from = at;
    while (at < field.size() && field[at] >= '0' && field[at] <= '9') ++at;
    return at > from;
  };
  if (at < field.size() && field[at] == '-') ++at;
  if (!digits()) return false;
  if (at < field.size() && field[at] == '.') {
    ++at;
    if (!digits()) return false;
  }
  if (at < field.size() && (field[at] == 'e' || field[at] == 'E')) {
    ++at;
    if (at < field.size() && (field[at] == '-' || field[at] == '+')) ++at;
    if (!digits()) return false;
  }
  // The whole field must be used up: "1.2.3" stops at its second point and stays text.
  return at == field.size();
}

std::string temporary_directory() {
  const char* tmpdir = std::getenv("TMPDIR");
  // A TMPDIR that is set but empty counts as unset.
  return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

}  // namespace

std::string workbook_name(const std::string& table_name) {
  // Only the last extension is replaced: "a.b.tsv" gives "a.b.xlsx", and a name without a dot just
  // gains ".xlsx".
  const std::size_t dot = table_name.rfind('.');
  return (dot == std::string::npos ? table_name : table_name.substr(0, dot)) + ".xlsx";
}

WorkbookSink::WorkbookSink(std::string sheet, std::vector<std::string> text_columns, std::size_t rows_per_sheet)
    : sheet_(std::move(sheet)), text_columns_(std::move(text_columns)), rows_per_sheet_(rows_per_sheet) {
  std::string pattern = temporary_directory() + "/wrdfrq-report-XXXXXX";
  // mkdtemp writes the real name over the X's in place. scratch_ is set only after it succeeds, so
  // the destructor removes nothing that was not made here.
  if (::mkdtemp(pattern.data()) == nullptr) {
    fail("cannot make a scratch directory in " + temporary_directory() + ": " + std::strerror(errno));
    return;
  }
  scratch_ = pattern;
  path_ = scratch_ + "/workbook.xlsx";
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  // The library's temporary row files go into the scratch directory too.
  options.tmpdir = scratch_.data();
  options.use_zip64 = LXW_FALSE;
  workbook_ = workbook_new_opt(path_.c_str(), &options);
  if (workbook_ == nullptr) fail("the workbook library could not start a workbook");
}

WorkbookSink::~WorkbookSink() {
  if (workbook_ != nullptr) workbook_close(workbook_);  // frees it; the file goes with the scratch
  // The file goes first, as rmdir removes only an empty directory.
  if (!path_.empty()) ::unlink(path_.c_str());
  if (!scratch_.empty()) ::rmdir(scratch_.c_str());
}

void WorkbookSink::fail(std::string reason) {
  if (error_.empty()) error_ = std::move(reason);
}

void WorkbookSink::append(std::string_view text) {
  // The pieces "a\tb\nc" and "\td\n" give the lines "a\tb" and "c\td": the "c" waits in partial_
  // for its line end.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      partial_ += text;
      return;
    }
    // A line that lies wholly in this piece is passed on without a copy.
    if (partial_.empty()) {
      add_row(text.substr(0, end));
    } else {
      partial_ += text.substr(0, end);
      add_row(partial_);
      partial_.clear();
    }
    text.remove_prefix(end + 1);
  }
}

void WorkbookSink::start_sheet() {
  ++sheets_;
  const std::string name = sheets_ == 1 ? sheet_ : sheet_ + " " + std::to_string(sheets_);
  worksheet_ = workbook_add_worksheet(workbook_, name.c_str());
  if (worksheet_ == nullptr) {
    fail("the workbook library could not add the sheet \"" + name + "\"");
    return;
  }
  row_ = 0;
  for (std::size_t column = 0; column < header_.size(); ++column)
    worksheet_write_string(worksheet_, row_, static_cast<lxw_col_t>(column), header_[column].c_str(), nullptr);
  ++row_;
}

void WorkbookSink::add_row(std::string_view line) {
  if (!error_.empty() || workbook_ == nullptr) return;
  // The fields are views into `line`, valid only during this call; header names are copied because
  // they must outlive it.
  fields_.clear();
  for (std::size_t from = 0;;) {
    const std::size_t tab = line.find('\t', from);
    fields_.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
    if (tab == std::string_view::npos) break;
    from = tab + 1;
  }
  if (header_.empty()) {  // the first line names the columns
    for (std::string_view name : fields_) {
      header_.emplace_back(name);
      bool text = false;
      for (const std::string& wanted : text_columns_) text = text || name == wanted;
      text_column_.push_back(text);
    }
    start_sheet();
    return;
  }
  // row_ counts the header as well: with rows_per_sheet_ at 3, a sheet takes two rows after its
  // header and the next row opens a new sheet.
  if (row_ == rows_per_sheet_) start_sheet();
  if (worksheet_ == nullptr) return;
  std::string cell;
  for (std::size_t column = 0; column < fields_.size(); ++column) {
    const std::string_view field = fields_[column];
    const auto col = static_cast<lxw_col_t>(column);
    lxw_error result;
    // A field beyond the header's columns is judged by its form alone. "007" stays text in a text
    // column and becomes 7 in another.
    if ((column >= text_column_.size() || !text_column_[column]) && reads_as_number(field)) {
      // Copied because strtod needs a terminating NUL, which a view into the line does not have.
      cell.assign(field);
      result = worksheet_write_number(worksheet_, row_, col, std::strtod(cell.c_str(), nullptr), nullptr);
    } else {
      cell.assign(field);
      result = worksheet_write_string(worksheet_, row_, col, cell.c_str(), nullptr);
    }
    if (result != LXW_NO_ERROR) {
      fail(std::string("the workbook library refused a cell: ") + lxw_strerror(result));
      return;
    }
  }
  ++row_;
}

bool WorkbookSink::finish(TextSink& out, std::string& error) {
  // A last line without a line end is still a row.
  if (error_.empty() && !partial_.empty()) {
    add_row(partial_);
    partial_.clear();
  }
  if (error_.empty() && header_.empty() && workbook_ != nullptr) start_sheet();  // an empty table: one empty sheet
  if (workbook_ != nullptr) {
    const lxw_error closed = workbook_close(workbook_);
    // Closing frees the workbook even when it fails, so the pointer is cleared to keep the
    // destructor from closing it again.
    workbook_ = nullptr;
    if (closed != LXW_NO_ERROR) fail(std::string("the workbook library could not write it: ") + lxw_strerror(closed));
  }
  // The file is complete only once the workbook is closed, so the copy comes after that.
  if (error_.empty()) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      fail("cannot read the workbook made in " + scratch_ + ": " + std::strerror(errno));
    } else {
      std::string block(1 << 16, '\0');
      for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        // Blocks already appended stay in `out`, so its content is unusable when finish returns
        // false.
        if (got < 0) {
          fail("cannot read the workbook made in " + scratch_ + ": " + std::strerror(errno));
          break;
        }
        if (got == 0) break;
        out.append(std::string_view(block.data(), static_cast<std::size_t>(got)));
      }
      ::close(fd);
    }
  }
  error = error_;
  return error_.empty();
}

}  // namespace wrdfrq::report
