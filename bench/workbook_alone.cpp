// What a table's workbook costs alone: the rows of a tab-separated file the
// report wrote, read into memory first, then written into a workbook as the
// report writes it (the same writer, constant-memory mode), timed from the
// first row to the finished file.
//
//   workbook_alone TSV KINDS OUTPUT.xlsx
// KINDS: a letter per column, n a number column, t a text one (the kwic
// table is nnttt). Prints: rows wall_s cpu_s
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report/render/workbook_table.h"

namespace {

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wrdfrq::report;
  if (argc != 4) {
    std::fprintf(stderr, "usage: workbook_alone TSV KINDS OUTPUT.xlsx\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string header;
  if (!std::getline(in, header)) {
    std::fprintf(stderr, "workbook_alone: cannot read %s\n", argv[1]);
    return 2;
  }
  header += '\n';
  std::vector<std::string> rows;
  for (std::string row; std::getline(in, row);) rows.push_back(std::move(row));
  std::vector<CellKind> kinds;
  for (const char* k = argv[2]; *k != '\0'; ++k) kinds.push_back(*k == 'n' ? CellKind::number : CellKind::text);
  const TableLayout layout{"sheet", header, kinds};
  if (!layout.consistent()) {
    std::fprintf(stderr, "workbook_alone: KINDS needs a letter per column of the header\n");
    return 2;
  }
  std::remove(argv[3]);
  const double cpu_before = cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  WorkbookTable workbook(argv[3], layout);
  for (const std::string& row : rows) workbook.add_row(row);
  const std::string failure = workbook.finish();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!failure.empty()) {
    std::fprintf(stderr, "workbook_alone: %s\n", failure.c_str());
    return 1;
  }
  std::printf("%zu %.3f %.3f\n", rows.size(), wall, cpu_seconds() - cpu_before);
  return 0;
}
