// The index bulk build: N pairs of a 50-byte key and a record number (the
// word index's 54 bytes), sorted by the build's sorter, against a plain
// std::stable_sort of the same pairs; and the whole build of the word index
// over a words table. Also keys of counts, which share their head.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "bench/micro_support.h"
#include "files/host_files.h"
#include "index/index_commands.h"
#include "index/pair_sorter.h"
#include "tables/commands.h"
#include "tables/table_file.h"
#include "tables/work_area.h"

namespace wrdfrq::bench {
namespace {

// The two sorting benchmarks share one input: make_keys draws the keys before the timed loop, and
// each pass copies them in with record numbers counted from 1, so loading is timed along with
// sorting. The table benchmark instead fills a words table once in a scratch directory, untimed,
// and each pass then opens it in work area 1, builds the index and closes it again.
constexpr int kKeyLength = 50;

std::vector<std::string> make_keys(std::size_t n) {
  WordStream words;
  std::vector<std::string> keys;
  keys.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string k = words.next();
    // A word has at most 14 bytes (12 letters and a two-digit suffix), so this pads with blanks
    // and never cuts. The memcpy calls below rely on each key having the full 50 bytes.
    k.resize(kKeyLength, ' ');
    keys.push_back(std::move(k));
  }
  return keys;
}

// Every key given to the build's sorter with its record number (1, 2, ...),
// then every pair taken out, once per iteration.
void sort_pairs(benchmark::State& state, const std::vector<std::string>& keys, int key_length) {
  const std::size_t n = keys.size();
  const auto k = static_cast<std::size_t>(key_length);
  for (auto _ : state) {
    ntx::PairSorter sorter(key_length, n, file_system());
    for (std::size_t i = 0; i < n; ++i) {
      std::memcpy(sorter.key_slot(), keys[i].data(), k);
      sorter.add(static_cast<std::uint32_t>(i + 1));
    }
    sorter.finish();
    const char* key;
    std::uint32_t record;
    std::uint64_t sum = 0;
    while (sorter.next(key, record)) sum += record;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_PairSorter(benchmark::State& state) {
  sort_pairs(state, make_keys(static_cast<std::size_t>(state.range(0))), kKeyLength);
}
BENCHMARK(BM_PairSorter)->Arg(100'000)->Arg(1'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond);

// Keys that differ only in their last bytes behind a head most of them
// share, as the ranking's index on the negated count has them: 10-byte keys
// of 1,000 distinct counts, right-aligned.
void BM_PairSorterCountKeys(benchmark::State& state) {
  constexpr int kCountKeyLength = 10;
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> keys;
  keys.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::string digits = std::to_string(1 + (i * 7919) % 1000);
    keys.push_back(std::string(kCountKeyLength - digits.size(), ' ') + digits);
  }
  sort_pairs(state, keys, kCountKeyLength);
}
BENCHMARK(BM_PairSorterCountKeys)->Arg(120'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_StableSortOfPairs(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<std::string> keys = make_keys(n);
  using Pair = std::array<char, kKeyLength + 4>;
  for (auto _ : state) {
    std::vector<Pair> pairs(n);
    for (std::size_t i = 0; i < n; ++i) {
      std::memcpy(pairs[i].data(), keys[i].data(), kKeyLength);
      std::uint32_t r = static_cast<std::uint32_t>(i + 1);
      std::memcpy(pairs[i].data() + kKeyLength, &r, 4);
    }
    // The record number stays out of the comparison. With 100,000 or more keys from 50,000 words
    // repeats are certain, and stability keeps their record numbers ascending.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
      return std::memcmp(a.data(), b.data(), kKeyLength) < 0;
    });
    benchmark::DoNotOptimize(pairs.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_StableSortOfPairs)->Arg(100'000)->Arg(1'000'000)->Arg(4'000'000)->Unit(benchmark::kMillisecond);

// create_index("word", "word") over a words table of N records.
void BM_WordIndexBuild(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  ScratchDirectory scratch;
  {
    std::vector<Field> fields = {{"NR", FieldType::Character, 6, 0, 0},
                                 {"BLANK", FieldType::Character, 3, 0, 0},
                                 {"WORD", FieldType::Character, 50, 0, 0}};
    select_area(1);
    work_areas().install(TableFile::create("words", fields), true);
    WorkArea& area = *work_areas().current();
    WordStream words;
    const int word = area.field_index("WORD");
    for (std::size_t i = 0; i < n; ++i) {
      area.append_blank();
      area.assign_field(word, Value{words.next()});
    }
    // Closed before timing starts, so that each pass opens a finished table by name.
    close_all_areas();
  }
  for (auto _ : state) {
    select_area(1);
    use_table("words");
    create_index("word", "word");
    close_all_areas();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}
BENCHMARK(BM_WordIndexBuild)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wrdfrq::bench
