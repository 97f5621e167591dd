// The workbook rendering of a table: the file a spreadsheet opens without
// reading a word as a number, a date or a formula. Text columns are text
// cells, number columns number cells (the value the tab-separated file
// prints, read back exactly); the header is the first row of each sheet.
// Written with libxlsxwriter in its constant-memory mode: the rows wait in
// a temporary file ($TMPDIR, else /tmp), not in memory, and the workbook is
// assembled from it when finished.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/render/typed_table.h"

struct lxw_workbook;
struct lxw_worksheet;

namespace wrdfrq::report {

// The rows of one sheet, the header's included. A longer table goes on in
// further sheets, "list 2", "list 3", ..., each with the header again.
inline constexpr std::uint32_t kSheetRows = 1048576;

// "wrdfrq-report.tsv" -> "wrdfrq-report.xlsx": the workbook beside each
// tab-separated file.
std::string workbook_name(std::string_view tsv_name);

class WorkbookTable : public TableSink {
 public:
  // The workbook goes to `path` when finished (`rows_per_sheet` >= 2;
  // smaller in tests than a sheet holds).
  WorkbookTable(const std::string& path, const TableLayout& layout, std::uint32_t rows_per_sheet = kSheetRows);
  ~WorkbookTable() override;  // one not finished is dropped, nothing written
  WorkbookTable(const WorkbookTable&) = delete;
  WorkbookTable& operator=(const WorkbookTable&) = delete;

  void add_row(std::string_view cells) override;
  // Writes the file; empty when it is written, else why it is not.
  std::string finish();

 private:
  void start_sheet();
  void write_row(std::string_view cells);
  void write_cell(std::uint32_t column, std::string_view cell);
  void fail(std::string reason);

  // The layout's pieces, kept: a layout may be made for one run.
  const std::string sheet_name_, header_;
  const std::vector<CellKind> kinds_;
  const std::uint32_t rows_per_sheet_;
  std::string temporary_directory_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  std::uint32_t sheets_ = 0;
  std::uint32_t row_ = 0;  // the next row of the sheet
  std::string cell_;       // the cell being written, NUL-terminated for the library
  std::string error_;
};

}  // namespace wrdfrq::report
