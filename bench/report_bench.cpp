// wrdfrq-report on a list of a million lines: the whole program, and its
// steps (reading the list, the figures, the page) one by one. Peak memory is
// reported against the list's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "bench/micro_support.h"
#include "report/frequency_list.h"
#include "report/list_figures.h"
#include "report/report_page.h"
#include "report/report_program.h"

namespace wrdfrq::bench {
namespace {

constexpr std::size_t kLines = 1000000;

// A ranked list like a large corpus gives: counts falling as a power of the
// rank to a long tail of ones, words of one to four Chinese characters.
std::string write_million_line_list(const std::string& directory) {
  std::mt19937_64 rng(20261215);
  std::string list;
  list.reserve(kLines * report::kLineBytes + 1);
  char count_field[16];
  for (std::size_t rank = 1; rank <= kLines; ++rank) {
    auto count = static_cast<unsigned>(std::max(1.0, 600000.0 / std::pow(static_cast<double>(rank), 1.05)));
    std::snprintf(count_field, sizeof count_field, "%6u   ", count);
    std::string word;
    for (int c = 0, n = 1 + static_cast<int>(rng() % 4); c < n; ++c) {
      unsigned code = 0x4E00 + static_cast<unsigned>(rng() % 20000);
      word += static_cast<char>(0xE0 | (code >> 12));
      word += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      word += static_cast<char>(0x80 | (code & 0x3F));
    }
    word += std::to_string(rank);
    word.resize(report::kWordColumns, ' ');
    list += count_field;
    list += word;
    list += "\r\n";
  }
  list += report::kEndOfFileMark;
  std::string path = directory + "/" + report::kListName;
  std::ofstream(path, std::ios::binary) << list;
  return path;
}

struct MillionLineList {
  ScratchDirectory scratch;
  std::string path = write_million_line_list(scratch.path());
};

const MillionLineList& million_line_list() {
  static MillionLineList list;
  return list;
}

void report_memory(benchmark::State& state) {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["list_MB"] = static_cast<double>(kLines * report::kLineBytes) / (1024.0 * 1024.0);
}

void BM_ReportWholeProgram(benchmark::State& state) {
  const MillionLineList& list = million_line_list();
  for (auto _ : state) {
    std::ostringstream out, err;
    int status = report::run_report({list.scratch.path()}, out, err);
    if (status != report::kExitDone) state.SkipWithError(err.str().c_str());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
  report_memory(state);
}
BENCHMARK(BM_ReportWholeProgram)->Unit(benchmark::kMillisecond);

void BM_ReportReadList(benchmark::State& state) {
  const MillionLineList& list = million_line_list();
  for (auto _ : state) {
    report::ListReading reading = report::read_frequency_list(list.path);
    benchmark::DoNotOptimize(reading.list.entries().data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
}
BENCHMARK(BM_ReportReadList)->Unit(benchmark::kMillisecond);

void BM_ReportFigures(benchmark::State& state) {
  report::ListReading reading = report::read_frequency_list(million_line_list().path);
  std::vector<std::uint32_t> counts = reading.list.ranked_counts();
  for (auto _ : state) benchmark::DoNotOptimize(report::compute_figures(counts, 0));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
}
BENCHMARK(BM_ReportFigures)->Unit(benchmark::kMillisecond);

void BM_ReportRenderPage(benchmark::State& state) {
  report::ListReading reading = report::read_frequency_list(million_line_list().path);
  report::ListFigures figures = report::compute_figures(reading.list.ranked_counts(), 0);
  std::size_t page_bytes = 0;
  for (auto _ : state) page_bytes = report::render_page(reading.list, figures, report::kListName).size();
  state.counters["page_KB"] = static_cast<double>(page_bytes) / 1024.0;
}
BENCHMARK(BM_ReportRenderPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wrdfrq::bench
