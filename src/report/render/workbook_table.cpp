#include "report/render/workbook_table.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace wrdfrq::report {

namespace {

// Workbooks are written on threads of their own, several at once, and the
// library reads the clock for a workbook's creation time through gmtime,
// whose result the whole process shares: its calls that may do so, making
// and closing a workbook, take turns.
std::mutex& library_clock() {
  static std::mutex shared;
  return shared;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// A workbook's text is XML, with an escape of its own: "_xHHHH_" stands for
// U+HHHH. The library writes the controls so; U+FFFE and U+FFFF, which XML
// cannot hold either, are written so here; and a word that holds those
// seven characters itself keeps them by writing its "_" as "_x005F_".
void append_workbook_text(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) == 0xBE || static_cast<unsigned char>(text[i + 2]) == 0xBF)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xBE ? "_xFFFE_" : "_xFFFF_";
      i += 2;
      continue;
    }
    if (byte == '_' && i + 6 < text.size() && text[i + 1] == 'x' && is_hex(text[i + 2]) && is_hex(text[i + 3]) &&
        is_hex(text[i + 4]) && is_hex(text[i + 5]) && text[i + 6] == '_')
      out += "_x005F";
    out += text[i];
  }
}

// A figure as the tab-separated file prints it: plain digits, a point, an
// exponent; "none", "inf" and the like are not numbers.
bool read_number(std::string_view cell, double& value) {
  if (cell.empty()) return false;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  return error == std::errc() && end == cell.data() + cell.size() && std::isfinite(value);
}

// Why the library failed: the system's text when it could not make or
// write a file, else its own.
std::string library_reason(lxw_error error, int system_error) {
  if (system_error != 0 && (error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_CREATING_TMPFILE ||
                            error == LXW_ERROR_READING_TMPFILE || error == LXW_ERROR_ZIP_FILE_OPERATION ||
                            error == LXW_ERROR_ZIP_FILE_ADD || error == LXW_ERROR_ZIP_CLOSE))
    return std::strerror(system_error);
  std::string text = lxw_strerror(error);
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return "libxlsxwriter: " + text;
}

}  // namespace

std::string workbook_name(std::string_view tsv_name) {
  constexpr std::string_view kTsv = ".tsv";
  if (tsv_name.ends_with(kTsv)) tsv_name.remove_suffix(kTsv.size());
  return std::string(tsv_name) + ".xlsx";
}

WorkbookTable::WorkbookTable(const std::string& path, const TableLayout& layout, std::uint32_t rows_per_sheet)
    : sheet_name_(layout.sheet),
      header_(layout.header),
      kinds_(layout.kinds.begin(), layout.kinds.end()),
      rows_per_sheet_(rows_per_sheet < 2 ? 2 : rows_per_sheet) {
  if (const char* directory = std::getenv("TMPDIR"); directory != nullptr && *directory != '\0')
    temporary_directory_ = directory;
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = temporary_directory_.empty() ? nullptr : temporary_directory_.data();
  {
    std::lock_guard turn(library_clock());
    workbook_ = workbook_new_opt(path.c_str(), &options);
  }
  if (workbook_ == nullptr) {
    fail(std::strerror(ENOMEM));
    return;
  }
  start_sheet();
}

WorkbookTable::~WorkbookTable() {
  if (workbook_ != nullptr) lxw_workbook_free(workbook_);
}

void WorkbookTable::fail(std::string reason) {
  if (error_.empty()) error_ = std::move(reason);
}

void WorkbookTable::start_sheet() {
  std::string name = sheet_name_;
  if (++sheets_ > 1) {
    // Appended piece by piece: the sum of temporaries trips gcc 12's false
    // -Wrestrict at -O3, which stopped the Release build (make bench).
    name += ' ';
    name += std::to_string(sheets_);
  }
  errno = 0;
  sheet_ = workbook_add_worksheet(workbook_, name.c_str());
  if (sheet_ == nullptr) {
    // The library makes a temporary file for each sheet's rows.
    const int error = errno;
    fail("cannot start the sheet \"" + name + "\" (its rows wait in a temporary file in " +
         (temporary_directory_.empty() ? std::string("/tmp") : temporary_directory_) +
         "): " + std::strerror(error != 0 ? error : ENOMEM));
    return;
  }
  row_ = 0;
  worksheet_freeze_panes(sheet_, 1, 0);  // the header stays in view
  std::string_view header = header_;
  if (header.ends_with('\n')) header.remove_suffix(1);
  std::uint32_t column = 0;
  for (std::size_t start = 0;; ++column) {
    const std::size_t end = std::min(header.find('\t', start), header.size());
    cell_.assign(header.substr(start, end - start));
    if (lxw_error error = worksheet_write_string(sheet_, 0, static_cast<lxw_col_t>(column), cell_.c_str(), nullptr))
      fail(library_reason(error, 0));
    if (end == header.size()) break;
    start = end + 1;
  }
  row_ = 1;
}

void WorkbookTable::add_row(std::string_view cells) {
  if (!error_.empty()) return;
  if (row_ == rows_per_sheet_) start_sheet();
  if (!error_.empty()) return;
  write_row(cells);
  ++row_;
}

void WorkbookTable::write_row(std::string_view cells) {
  std::uint32_t column = 0;
  for (std::size_t start = 0;; ++column) {
    const std::size_t end = std::min(cells.find('\t', start), cells.size());
    write_cell(column, cells.substr(start, end - start));
    if (end == cells.size()) break;
    start = end + 1;
  }
}

void WorkbookTable::write_cell(std::uint32_t column, std::string_view cell) {
  if (cell.empty()) return;  // an empty cell stays blank
  const auto at = static_cast<lxw_col_t>(column);
  const bool number_column = column < kinds_.size() && kinds_[column] == CellKind::number;
  lxw_error error = LXW_NO_ERROR;
  if (double value = 0; number_column && read_number(cell, value)) {
    error = worksheet_write_number(sheet_, row_, at, value, nullptr);
  } else {
    cell_.clear();
    append_workbook_text(cell_, cell);
    error = worksheet_write_string(sheet_, row_, at, cell_.c_str(), nullptr);
  }
  if (error != LXW_NO_ERROR) fail(library_reason(error, 0));
}

std::string WorkbookTable::finish() {
  if (workbook_ == nullptr) return error_;
  if (!error_.empty()) return error_;  // dropped by the destructor
  lxw_workbook* workbook = workbook_;
  workbook_ = nullptr;  // closing frees it, written or not
  std::lock_guard turn(library_clock());
  errno = 0;
  if (lxw_error error = workbook_close(workbook)) fail(library_reason(error, errno));
  return error_;
}

}  // namespace wrdfrq::report
