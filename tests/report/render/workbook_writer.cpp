// A table from standard input (its header line, then its rows, tab-separated)
// written as a workbook with a given number of rows per sheet, so that the
// workbook test can read back sheets that go on without writing a million
// rows.
// Usage: workbook_writer ROWS_PER_SHEET SHEET KINDS OUTPUT.xlsx
//   KINDS: one letter per column, t (text) or n (number).
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "report/render/workbook_table.h"

using namespace wrdfrq::report;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: workbook_writer ROWS_PER_SHEET SHEET KINDS OUTPUT.xlsx\n";
    return 2;
  }
  std::vector<CellKind> kinds;
  for (const char* kind = argv[3]; *kind != '\0'; ++kind) kinds.push_back(*kind == 't' ? CellKind::text : CellKind::number);
  std::string header, row;
  if (!std::getline(std::cin, header)) return 2;
  header += '\n';
  const TableLayout layout{argv[2], header, kinds};
  if (!layout.consistent()) {
    std::cerr << "workbook_writer: the header and KINDS name different numbers of columns\n";
    return 2;
  }
  WorkbookTable workbook(argv[4], layout, static_cast<std::uint32_t>(std::stoul(argv[1])));
  while (std::getline(std::cin, row)) workbook.add_row(row);
  if (std::string reason = workbook.finish(); !reason.empty()) {
    std::cerr << "workbook_writer: " << reason << "\n";
    return 1;
  }
  return 0;
}
