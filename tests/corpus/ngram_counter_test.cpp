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
TEST(NgramCounter, SpilledRunsGiveTheCountsOfAnIndependentCount) {
  std::mt19937 random(3);
  std::vector<std::vector<std::string>> lines;
  std::uint64_t positions = 0;
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::string> line(random() % 9);
    for (std::string& word : line) word = "w" + std::to_string(random() % 40) + (random() % 7 == 0 ? "\t" : "");
    positions += line.size();
    lines.push_back(line);
  }
  std::map<std::string, std::uint32_t> expected;
  for (const auto& line : lines)
    for (std::size_t k = 0; k + 3 <= line.size(); ++k) ++expected[line[k] + " " + line[k + 1] + " " + line[k + 2]];
  std::vector<std::pair<std::uint32_t, std::string>> ranked;
  for (const auto& [ngram, count] : expected)
    if (count >= 2) ranked.emplace_back(count, ngram);
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });

  for (std::size_t run : {std::size_t{0}, std::size_t{64}}) {
    SCOPED_TRACE(run);
    ntx::SortLimits limits;
    limits.run_pairs = run;
    limits.merge_fan_in = 4;
    NgramCounter counter(3, {0, positions}, file_system(), limits,
                         run == 0 ? NgramCounter::kInstanceRunBytes : run * sizeof(NgramInstance));
    WordIds ids;
    std::uint64_t position = 1;
    for (const auto& line : lines) {
      counter.add_line(ids_of(ids, line), position);
      position += line.size();
    }
    ASSERT_TRUE(counter.finish(2, ids));
    EXPECT_EQ(counter.types(), expected.size());
    RankedNgram ngram;
    std::vector<std::pair<std::uint32_t, std::string>> got;
    while (counter.next(ngram))
      got.emplace_back(ngram.count, std::string(ngram.words[0]) + " " + std::string(ngram.words[1]) + " " +
                                        std::string(ngram.words[2]));
    EXPECT_TRUE(got == ranked) << got.size() << " against " << ranked.size();
  }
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
