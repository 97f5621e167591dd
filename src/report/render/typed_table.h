// A table the report exports, as its writers see it: a header of column
// names, each column text or number, then rows. The same rows go to every
// rendering of the table: the tab-separated file (TsvTable) and the
// workbook (WorkbookTable, src/report/render/workbook_table.h).
//
// A row is its cells joined by tabs, as in the tab-separated file: no cell
// holds a tab or a line end (the report escapes them in words), so the row
// a writer builds for the file is already the list of its cells.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "report/render/output_files.h"

namespace wrdfrq::report {

enum class CellKind : unsigned char {
  text,    // a word, a direction: kept as written, never read as a number or a formula
  number,  // a figure in plain digits; a cell of such a column that is not one ("none") stays text
};

struct TableLayout {
  std::string_view sheet;    // the workbook's sheet: "list", then "list 2", ...
  std::string_view header;   // the column names joined by tabs, with its line end
  std::span<const CellKind> kinds;  // one per column

  // The header names as many columns as there are kinds: checked by
  // static_assert where a layout is a constant; a layout made at run time
  // (columns that only some runs have) need only outlive the call that
  // starts its table.
  constexpr bool consistent() const {
    std::size_t columns = 1;
    for (char c : header) columns += c == '\t';
    return !header.empty() && header.back() == '\n' && columns == kinds.size();
  }
};

// Takes a table's rows in order, after the header.
class TableSink {
 public:
  virtual ~TableSink() = default;
  // The cells joined by tabs, without a line end.
  virtual void add_row(std::string_view cells) = 0;
};

// The tab-separated rendering: the header, then each row and an LF.
class TsvTable : public TableSink {
 public:
  TsvTable(TextSink& out, const TableLayout& layout);
  void add_row(std::string_view cells) override;

 private:
  TextSink& out_;
};

}  // namespace wrdfrq::report
