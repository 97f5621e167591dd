// The workbook of a tab-separated table alone, timed: how long the
// library takes to take the rows and then to close (assemble and deflate)
// the workbook, with the table already in memory.
//   table_workbook TABLE.tsv KINDS OUT.xlsx     (KINDS: t or n per column)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "report/render/workbook_table.h"

using namespace wrdfrq::report;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: table_workbook TABLE.tsv KINDS OUT.xlsx\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::string header, row;
  if (!std::getline(in, header)) return 2;
  header += '\n';
  std::vector<std::string> rows;
  while (std::getline(in, row)) rows.push_back(row);
  std::vector<CellKind> kinds;
  for (const char* kind = argv[2]; *kind != '\0'; ++kind) kinds.push_back(*kind == 't' ? CellKind::text : CellKind::number);
  const TableLayout layout{"table", header, kinds};
  if (!layout.consistent()) return 2;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  WorkbookTable workbook(argv[3], layout);
  for (const std::string& cells : rows) workbook.add_row(cells);
  const auto filled = Clock::now();
  const std::string reason = workbook.finish();
  const auto closed = Clock::now();
  if (!reason.empty()) {
    std::cerr << "table_workbook: " << reason << "\n";
    return 1;
  }
  const auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
  std::printf("%zu rows: rows %.3f s, close %.3f s, in all %.3f s\n", rows.size(), seconds(start, filled),
              seconds(filled, closed), seconds(start, closed));
  return 0;
}
