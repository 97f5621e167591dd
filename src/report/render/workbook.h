// The workbook twin of a table: the same rows as the TSV, for a
// spreadsheet, which would take a word beginning with "=", "+", "-" or "@"
// for a formula, "007" for 7 and "TRUE" for a truth value if it opened the
// TSV. The header and the text columns (the word) are text cells; every
// other field is a number cell when it reads as a decimal number, else a
// text cell ("none", "+", "yes").
//
// Written with libxlsxwriter in its constant-memory mode (each row leaves
// memory as the next begins) into a scratch directory of its own, then
// copied into the output set's temporary file, so that the workbook is
// committed and renamed with the other files. A sheet holds at most
// 1,048,576 rows; a longer table goes on in further sheets ("list 2",
// "list 3", ...), each beginning with the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/render/output_files.h"

struct lxw_workbook;
struct lxw_worksheet;

namespace wrdfrq::report {

inline constexpr std::size_t kSheetRows = 1048576;

// The name of a table's twin: "wrdfrq-report.tsv" -> "wrdfrq-report.xlsx".
std::string workbook_name(const std::string& table_name);

// Takes a table's TSV text, in as many pieces as it comes, and makes its
// workbook.
class WorkbookSink : public TextSink {
 public:
  // `sheet` names the first sheet; `text_columns` are the header names of
  // the columns whose fields are always text.
  WorkbookSink(std::string sheet, std::vector<std::string> text_columns, std::size_t rows_per_sheet = kSheetRows);
  ~WorkbookSink() override;
  WorkbookSink(const WorkbookSink&) = delete;
  WorkbookSink& operator=(const WorkbookSink&) = delete;

  void append(std::string_view text) override;
  // Closes the workbook and appends its bytes to `out`; false, with the
  // reason in `error`, when it could not be made.
  bool finish(TextSink& out, std::string& error);

 private:
  void add_row(std::string_view line);
  void start_sheet();
  void fail(std::string reason);

  std::string sheet_, scratch_, path_;
  std::vector<std::string> text_columns_;
  std::size_t rows_per_sheet_;
  ::lxw_workbook* workbook_ = nullptr;
  ::lxw_worksheet* worksheet_ = nullptr;
  std::vector<std::string> header_;
  std::vector<bool> text_column_;
  std::uint32_t row_ = 0;  // in the sheet
  std::size_t sheets_ = 0;
  std::string partial_;  // a line not yet ended
  std::vector<std::string_view> fields_;
  std::string error_;
};

// Sends what is appended to two sinks: a table and its workbook.
class TeeSink : public TextSink {
 public:
  TeeSink(TextSink& first, TextSink& second) : first_(first), second_(second) {}
  void append(std::string_view text) override {
    first_.append(text);
    second_.append(text);
  }

 private:
  TextSink& first_;
  TextSink& second_;
};

}  // namespace wrdfrq::report
