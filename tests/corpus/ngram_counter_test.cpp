// N-gram counting through the sorter: counts, parts and ranking, the same
// whether the sorter keeps everything in memory or spills runs to its
// temporary file.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "corpus/ngram_counter.h"

namespace wrdfrq::corpus {
namespace {

std::vector<std::uint64_t> starts_of(std::uint64_t n) {
  // Parts of one position each (n < 10).
  std::vector<std::uint64_t> starts;
  for (std::uint64_t i = 0; i <= n; ++i) starts.push_back(i);
  return starts;
}

// Tokens as ids of a table made for the test.
std::vector<std::uint32_t> ids_of(WordIds& ids, const std::vector<std::string>& words) {
  std::vector<std::uint32_t> line;
  for (const std::string& word : words) line.push_back(ids.find_or_add(word));
  return line;
}

TEST(NgramCounter, CountsRunsWithinLinesWithTheirParts) {
  NgramCounter counter(2, starts_of(8), file_system());
  WordIds ids;
  ids.find_or_add("b");  // ids do not decide the order: b's is the lower
  counter.add_line(ids_of(ids, {"a", "b", "a", "b"}), 1);
  counter.add_line(ids_of(ids, {"a", "b"}), 5);
  counter.add_line(ids_of(ids, {"b", "a"}), 7);
  ASSERT_TRUE(counter.finish(2, ids));
  EXPECT_EQ(counter.instances(), 5u);
  EXPECT_EQ(counter.types(), 2u);
  EXPECT_EQ(counter.part_instances(), (std::vector<std::uint64_t>{1, 1, 1, 0, 1, 0, 1, 0}));
  RankedNgram ngram;
  ASSERT_TRUE(counter.next(ngram));
  EXPECT_EQ(ngram.words, (std::vector<std::string_view>{"a", "b"}));
  EXPECT_EQ(ngram.count, 3u);
  EXPECT_EQ(ngram.parts[0] + ngram.parts[2] + ngram.parts[4], 3u);
  ASSERT_TRUE(counter.next(ngram));
  EXPECT_EQ(ngram.words, (std::vector<std::string_view>{"b", "a"}));
  EXPECT_EQ(ngram.parts[1] + ngram.parts[6], 2u);
  EXPECT_FALSE(counter.next(ngram));
}

TEST(NgramCounter, ExcludedTokensBreakTheRuns) {
  NgramCounter counter(2, starts_of(5), file_system());
  WordIds ids;
  const bool excluded[] = {false, true, false, false, false};
  counter.add_line(ids_of(ids, {"a", ",", "b", "c", "d"}), 1, excluded);
  ASSERT_TRUE(counter.finish(1, ids));
  EXPECT_EQ(counter.instances(), 2u);  // b c, c d
  RankedNgram ngram;
  std::vector<std::string> got;
  while (counter.next(ngram)) got.push_back(std::string(ngram.words[0]) + " " + std::string(ngram.words[1]));
  EXPECT_EQ(got, (std::vector<std::string>{"b c", "c d"}));
}

// Count falling, then the bytes of the words joined by blanks: "w1\t w2"
// before "w1 w2" (a tab is below the blank), but "w1 w2" before "w1 w2\t".
struct Counted {
  std::uint32_t count;
  std::string ngram;
  std::array<std::uint32_t, kMostNgramParts> parts;
  bool operator==(const Counted&) const = default;
};

using Lines = std::vector<std::vector<std::string>>;

Lines generated_lines(unsigned seed, int lines, int vocabulary, int wide_from = -1, int wide_vocabulary = 0) {
  std::mt19937 random(seed);
  Lines text;
  for (int i = 0; i < lines; ++i) {
    std::vector<std::string> line(random() % 9);
    for (std::string& word : line)
      word = i >= wide_from && wide_from >= 0
                 ? "v" + std::to_string(random() % wide_vocabulary)
                 : "w" + std::to_string(random() % vocabulary) + (random() % 7 == 0 ? "\t" : "");
    text.push_back(line);
  }
  return text;
}

std::uint64_t tokens_of(const Lines& lines) {
  std::uint64_t tokens = 0;
  for (const auto& line : lines) tokens += line.size();
  return tokens;
}

std::vector<std::uint64_t> ten_parts(std::uint64_t tokens) {
  std::vector<std::uint64_t> starts;
  for (std::uint64_t j = 0; j <= 10; ++j) starts.push_back(tokens * j / 10);
  return starts;
}

// The n-grams reaching `min_count`, counted with a map from the words.
std::vector<Counted> independent_count(const Lines& lines, std::size_t n, std::uint32_t min_count) {
  const std::vector<std::uint64_t> starts = ten_parts(tokens_of(lines));
  std::map<std::string, Counted> found;
  std::uint64_t position = 0;
  for (const auto& line : lines) {
    for (std::size_t k = 0; k + n <= line.size(); ++k) {
      std::string ngram = line[k];
      for (std::size_t w = 1; w < n; ++w) ngram += " " + line[k + w];
      Counted& counted = found.try_emplace(ngram, Counted{0, ngram, {}}).first->second;
      ++counted.count;
      std::size_t part = 0;
      while (position + k >= starts[part + 1]) ++part;
      ++counted.parts[part];
    }
    position += line.size();
  }
  std::vector<Counted> ranked;
  for (const auto& [ngram, counted] : found)
    if (counted.count >= min_count) ranked.push_back(counted);
  std::sort(ranked.begin(), ranked.end(), [](const Counted& a, const Counted& b) {
    return a.count != b.count ? a.count > b.count : a.ngram < b.ngram;
  });
  return ranked;
}

// The ways a counter can go: the keys and the ranking in memory, the keys
// in memory ranked through the sorter, the old way's runs spilled.
enum class Way { keys_and_ranking, keys_then_sorter, spilled_runs };

struct CounterRun {
  std::vector<Counted> ranked;
  std::uint64_t types = 0;
  bool keys_in_memory = false, ranked_in_memory = false;
};

CounterRun count_with(const Lines& lines, std::size_t n, std::uint32_t min_count, Way way, unsigned threads = 0) {
  ntx::SortLimits limits;
  NgramMemory memory;
  std::size_t run_bytes = NgramCounter::kInstanceRunBytes;
  if (way == Way::keys_then_sorter) memory.ranking_bytes = 0;
  if (way == Way::spilled_runs) {
    memory.key_bytes = 0;
    run_bytes = 64 * sizeof(NgramInstance);
  }
  if (way != Way::keys_and_ranking) {
    limits.run_pairs = 64;
    limits.merge_fan_in = 4;
  }
  NgramCounter counter(n, ten_parts(tokens_of(lines)), file_system(), limits, run_bytes, memory, threads);
  WordIds ids;
  std::uint64_t position = 1;
  for (const auto& line : lines) {
    counter.add_line(ids_of(ids, line), position);
    position += line.size();
  }
  CounterRun run;
  EXPECT_TRUE(counter.finish(min_count, ids));
  run.types = counter.types();
  run.keys_in_memory = counter.keys_in_memory();
  run.ranked_in_memory = counter.ranked_in_memory();
  for (RankedNgram ngram; counter.next(ngram);) {
    std::string joined;
    for (std::string_view word : ngram.words) joined += (joined.empty() ? "" : " ") + std::string(word);
    run.ranked.push_back({ngram.count, joined, ngram.parts});
  }
  return run;
}

std::size_t types_of(const Lines& lines, std::size_t n) { return independent_count(lines, n, 1).size(); }

TEST(NgramCounter, EveryWayGivesTheCountsAndPartsOfAnIndependentCount) {
  const Lines lines = generated_lines(3, 3000, 40);
  for (std::size_t n : {std::size_t{2}, std::size_t{3}, std::size_t{5}}) {
    for (std::uint32_t min_count : {1u, 2u}) {
      const std::vector<Counted> expected = independent_count(lines, n, min_count);
      for (Way way : {Way::keys_and_ranking, Way::keys_then_sorter, Way::spilled_runs}) {
        SCOPED_TRACE("n " + std::to_string(n) + ", min " + std::to_string(min_count) + ", way " +
                     std::to_string(static_cast<int>(way)));
        const CounterRun run = count_with(lines, n, min_count, way);
        EXPECT_EQ(run.keys_in_memory, way != Way::spilled_runs);
        // Nothing to rank fits any memory.
        EXPECT_EQ(run.ranked_in_memory, way == Way::keys_and_ranking || (way != Way::spilled_runs && expected.empty()));
        EXPECT_EQ(run.types, types_of(lines, n));
        EXPECT_TRUE(run.ranked == expected) << run.ranked.size() << " against " << expected.size();
      }
    }
  }
}

TEST(NgramCounter, TheThreadsOfTheSortDoNotChangeTheCounts) {
  const Lines lines = generated_lines(5, 4000, 300);
  const std::vector<Counted> expected = independent_count(lines, 2, 1);
  for (unsigned threads : {1u, 2u, 3u, 7u}) {
    SCOPED_TRACE(threads);
    EXPECT_TRUE(count_with(lines, 2, 1, Way::keys_and_ranking, threads).ranked == expected);
  }
}

// Five-word keys hold ids below 4096: a text whose later lines bring more
// words than that leaves the keys for the old way halfway and still counts
// every instance, the ones held before included.
TEST(NgramCounter, IdsTooWideForTheKeysTakeTheOldWayOnTheFly) {
  const Lines lines = generated_lines(7, 6000, 30, 3000, 100000);
  for (std::uint32_t min_count : {1u, 2u}) {
    const CounterRun run = count_with(lines, 5, min_count, Way::keys_and_ranking);
    EXPECT_FALSE(run.keys_in_memory);
    EXPECT_EQ(run.types, types_of(lines, 5));
    EXPECT_TRUE(run.ranked == independent_count(lines, 5, min_count));
  }
  // The same text's bigrams fit the keys (30 bits an id).
  EXPECT_TRUE(count_with(lines, 2, 1, Way::keys_and_ranking).keys_in_memory);
}

}  // namespace
}  // namespace wrdfrq::corpus

namespace wrdfrq::corpus {
namespace {

TEST(NgramCounter, EqualCountsComeInTheJoinedTextsByteOrder) {
  NgramCounter counter(2, starts_of(6), file_system());
  WordIds ids;
  counter.add_line(ids_of(ids, {"a", "b\t"}), 1);
  counter.add_line(ids_of(ids, {"a", "b"}), 3);
  counter.add_line(ids_of(ids, {"a\t", "b"}), 5);
  ASSERT_TRUE(counter.finish(1, ids));
  std::vector<std::string> got;
  for (RankedNgram ngram; counter.next(ngram);)
    got.push_back(std::string(ngram.words[0]) + " " + std::string(ngram.words[1]));
  std::vector<std::string> joined = {"a b\t", "a b", "a\t b"};
  std::sort(joined.begin(), joined.end());
  EXPECT_EQ(got, joined);
  EXPECT_EQ(got, (std::vector<std::string>{"a\t b", "a b", "a b\t"}));
}

}  // namespace
}  // namespace wrdfrq::corpus
