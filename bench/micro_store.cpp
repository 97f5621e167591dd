// The table store's sequential paths: appending 1M records of 60 bytes and
// reading them back; the text transfer: importing and exporting text; and
// the word splitting stage over long lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/micro_support.h"
#include "pipeline/stages.h"
#include "tables/commands.h"
#include "tables/table_file.h"
#include "tables/work_area.h"
#include "text/text_transfer.h"

namespace wrdfrq::bench {
namespace {

// The benchmarks work on files in a ScratchDirectory, which has to be constructed first because
// the names are relative to the current directory. The words table made by fill_words is the timed
// work of the append benchmark and the untimed input of the reading and export ones, while import
// and splitting build inputs of their own. Each pass selects its work area, opens or creates its
// table there and closes all areas at the end, so no pass inherits an open table or a cursor
// position.
const std::vector<Field>& word_fields() {
  static const std::vector<Field> fields = {{"NR", FieldType::Character, 6, 0, 0},
                                            {"BLANK", FieldType::Character, 3, 0, 0},
                                            {"WORD", FieldType::Character, 50, 0, 0}};
  return fields;
}

// Builds the whole table in area 1 and leaves no area open, so a caller must select and open
// again. When this is what is timed, the cost includes building the WordStream vocabulary and
// drawing each word.
void fill_words(std::size_t n) {
  select_area(1);
  work_areas().install(TableFile::create("words", word_fields()), true);
  WorkArea& area = *work_areas().current();
  WordStream words;
  const int word = area.field_index("WORD");
  const int nr = area.field_index("NR");
  // Six characters, exactly the width of NR, built once so that the loop doesn't pay for making
  // it.
  const Value number{std::string("   12 ")};
  for (std::size_t i = 0; i < n; ++i) {
    area.append_blank();
    area.assign_field(word, Value{words.next()});
    area.assign_field(nr, number);
  }
  close_all_areas();
}

void BM_AppendRecords(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  ScratchDirectory scratch;
  for (auto _ : state) fill_words(n);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
  // 60 bytes a record: one byte ahead of the fields, then 6 + 3 + 50.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n * 60));
}
BENCHMARK(BM_AppendRecords)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ReadRecords(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  ScratchDirectory scratch;
  fill_words(n);
  for (auto _ : state) {
    select_area(1);
    use_table("words");
    // Looked up again in each pass, since the areas are closed at the end of the previous one.
    WorkArea& area = *work_areas().current();
    const int word = area.field_index("WORD");
    std::size_t bytes = 0;
    // Taking one byte of WORD from each record makes the loop touch the record's data and not just
    // move the cursor.
    for (area.go_top(); !area.eof(); area.skip(1)) bytes += area.field_bytes(word)[0];
    benchmark::DoNotOptimize(bytes);
    close_all_areas();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n * 60));
}
BENCHMARK(BM_ReadRecords)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A text of `lines` lines of about 200 bytes, CR LF.
std::size_t write_text(const char* name, std::size_t lines) {
  std::FILE* f = std::fopen(name, "wb");
  WordStream words;
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    std::string line;
    // The check comes before a word is added, so a line ends up between 200 and 214 bytes: at most
    // 199, a blank and a 14-byte word. CR LF then adds two, and the returned total includes them.
    while (line.size() < 200) {
      if (!line.empty()) line += ' ';
      line += words.next();
    }
    line += "\r\n";
    bytes += line.size();
    std::fwrite(line.data(), 1, line.size(), f);
  }
  std::fclose(f);
  return bytes;
}

void BM_ImportText(benchmark::State& state) {
  const auto lines = static_cast<std::size_t>(state.range(0));
  ScratchDirectory scratch;
  const std::size_t bytes = write_text("input.txt", lines);
  // LINE is far wider than the 214 bytes a line can have, so most of each record is filling. The
  // throughput below counts the bytes of the text, not those of the table.
  const std::vector<Field> fields = {{"LINE", FieldType::Character, 3839, 0, 0},
                                     {"NR", FieldType::Character, 6, 0, 0}};
  for (auto _ : state) {
    select_area(1);
    work_areas().install(TableFile::create("lines", fields), true);
    import_text("input.txt");
    close_all_areas();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ImportText)->Arg(20'000)->Unit(benchmark::kMillisecond);

void BM_ExportText(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  ScratchDirectory scratch;
  fill_words(n);
  for (auto _ : state) {
    select_area(1);
    use_table("words");
    export_text("words.txt");
    close_all_areas();
  }
  // 61 bytes a record: the 59 of the three fields and two for a line end.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * n * 61));
}
BENCHMARK(BM_ExportText)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The word splitting stage over `lines` lines of 3500 bytes (about 400
// words each) in the line table, the empty words table beside it.
void BM_SplitLongLines(benchmark::State& state) {
  const auto lines = static_cast<std::size_t>(state.range(0));
  ScratchDirectory scratch;
  const std::vector<Field> line_fields = {{"LINE", FieldType::Character, 3589, 0, 0},
                                          {"NR", FieldType::Character, 6, 0, 0}};
  WordStream words;
  std::vector<std::string> texts;
  std::size_t word_count = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    std::string line;
    // Stops at 3514 bytes at most, which still fits the 3589 of LINE, so no word is cut and
    // word_count matches what the table holds.
    while (line.size() < 3500) {
      if (!line.empty()) line += ' ';
      line += words.next();
      ++word_count;
    }
    texts.push_back(line);
  }
  for (auto _ : state) {
    // Both tables are made anew for each pass with the clock stopped, so that the stage starts
    // with an empty words table every time. Closing the areas after the split is timed.
    state.PauseTiming();
    select_area(1);
    work_areas().install(TableFile::create("records", line_fields), true);
    WorkArea& area = *work_areas().current();
    for (const std::string& t : texts) {
      area.append_blank();
      area.assign_field(0, Value{t});
    }
    select_area(2);
    work_areas().install(TableFile::create("words", word_fields()), true);
    // Filling left the cursor on the last line and area 2 selected; the stage is started from the
    // first line, with the line table current.
    select_area(1);
    go_top();
    state.ResumeTiming();
    split_words();
    close_all_areas();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * word_count));
}
BENCHMARK(BM_SplitLongLines)->Arg(2'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wrdfrq::bench
