// wrdfrq-report on a list of a million lines: the whole program, and its
// steps (reading the list, the figures, the page, the word table as TSV and
// as workbook) one by one; and the program itself comparing two lists of a
// million lines each, its peak memory set against the two files' size plus
// 64 bytes a line.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "bench/micro_support.h"
#include "report/figures/list_figures.h"
#include "report/lists/frequency_list.h"
#include "report/program/report_program.h"
#include "report/render/report_page.h"
#include "report/render/word_table.h"
#include "report/render/workbook_table.h"

namespace wrdfrq::bench {
namespace {

constexpr std::size_t kLines = 1000000;

// One to four Chinese characters of the common block, as UTF-8.
void append_chinese_characters(std::string& word, std::mt19937_64& rng) {
  for (int c = 0, n = 1 + static_cast<int>(rng() % 4); c < n; ++c) {
    unsigned code = 0x4E00 + static_cast<unsigned>(rng() % 20000);
    word += static_cast<char>(0xE0 | (code >> 12));
    word += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    word += static_cast<char>(0x80 | (code & 0x3F));
  }
}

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
    append_chinese_characters(word, rng);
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

// The word table's two renderings on their own: the TSV's text (into
// memory, no file), and the workbook written to a file and finished.
class ByteCounter : public report::TextSink {
 public:
  void append(std::string_view text) override { bytes += text.size(); }
  std::size_t bytes = 0;
};

void BM_ReportWordTableTsv(benchmark::State& state) {
  report::ListReading reading = report::read_frequency_list(million_line_list().path);
  const std::uint64_t tokens = report::compute_figures(reading.list.ranked_counts(), 0).tokens;
  report::WordDecoder words(report::choose_encoding(reading.list));
  std::size_t bytes = 0;
  for (auto _ : state) {
    ByteCounter counter;
    report::TsvTable table(counter, report::kWordTable);
    report::write_word_table(table, reading.list, tokens, words);
    bytes = counter.bytes;
  }
  state.counters["tsv_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
}
BENCHMARK(BM_ReportWordTableTsv)->Unit(benchmark::kMillisecond);

void BM_ReportWordTableWorkbook(benchmark::State& state) {
  const MillionLineList& list = million_line_list();
  report::ListReading reading = report::read_frequency_list(list.path);
  const std::uint64_t tokens = report::compute_figures(reading.list.ranked_counts(), 0).tokens;
  report::WordDecoder words(report::choose_encoding(reading.list));
  const std::string path = list.scratch.path() + "/bench.xlsx";
  for (auto _ : state) {
    report::WorkbookTable table(path, report::kWordTable);
    report::write_word_table(table, reading.list, tokens, words);
    if (std::string reason = table.finish(); !reason.empty()) state.SkipWithError(reason.c_str());
  }
  state.counters["xlsx_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
  report_memory(state);
}
BENCHMARK(BM_ReportWordTableWorkbook)->Unit(benchmark::kMillisecond)->UseRealTime();

// The word of a given number: one to four Chinese characters and the number,
// so that two lists can share words.
std::string numbered_word(std::uint64_t number) {
  std::mt19937_64 rng(number * 0x9E3779B97F4A7C15ull);
  std::string word;
  append_chinese_characters(word, rng);
  return word + std::to_string(number);
}

// A ranked list of kLines words numbered from `first_word`, counts falling
// as a power of the rank with `exponent`, written line by line.
void write_numbered_list(const std::string& path, std::uint64_t first_word, double top, double exponent) {
  std::ofstream out(path, std::ios::binary);
  char count_field[16];
  std::string line;
  for (std::size_t rank = 1; rank <= kLines; ++rank) {
    auto count = static_cast<unsigned>(std::max(1.0, top / std::pow(static_cast<double>(rank), exponent)));
    std::snprintf(count_field, sizeof count_field, "%6u   ", count);
    std::string word = numbered_word(first_word + rank);
    word.resize(report::kWordColumns, ' ');
    line = count_field;
    line += word;
    line += "\r\n";
    out << line;
  }
  out << report::kEndOfFileMark;
}

// The list and a reference that shares half its words, in directories of
// their own.
struct TwoLists {
  ScratchDirectory scratch;
  std::string here = scratch.path() + "/here", reference = scratch.path() + "/reference";
  TwoLists() {
    std::filesystem::create_directories(here);
    std::filesystem::create_directories(reference);
    write_numbered_list(here + "/" + report::kListName, 0, 600000.0, 1.05);
    write_numbered_list(reference + "/" + report::kListName, kLines / 2, 400000.0, 0.95);
  }
};

// The real program in a child process, so that its own peak memory is what
// is measured: wall time per run, and the largest resident size.
void BM_ReportCompareTwoMillionLineLists(benchmark::State& state) {
  static TwoLists lists;
  long peak_kb = 0;
  double wall_seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execl(WRDFRQ_REPORT_BINARY, WRDFRQ_REPORT_BINARY, "--compare", lists.reference.c_str(), lists.here.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("wrdfrq-report failed");
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
  }
  const double files = static_cast<double>(std::filesystem::file_size(lists.here + "/" + report::kListName) +
                                            std::filesystem::file_size(lists.reference + "/" + report::kListName));
  state.counters["wall_s"] = wall_seconds;
  state.counters["peak_rss_MB"] = static_cast<double>(peak_kb) / 1024.0;
  state.counters["budget_MB"] = (files + 64.0 * 2 * kLines) / (1024.0 * 1024.0);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kLines));
}
BENCHMARK(BM_ReportCompareTwoMillionLineLists)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace wrdfrq::bench
