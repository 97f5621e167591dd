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

TEST(NgramCounter, CountsRunsWithinLinesWithTheirParts) {
  NgramCounter counter(2, starts_of(8), file_system());
  const std::vector<std::string_view> line1 = {"a", "b", "a", "b"}, line2 = {"a", "b"}, line3 = {"b", "a"};
  counter.add_line(line1, 1);
  counter.add_line(line2, 5);
  counter.add_line(line3, 7);
  ASSERT_TRUE(counter.finish(2));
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
  const std::vector<std::string_view> line = {"a", ",", "b", "c", "d"};
  const bool excluded[] = {false, true, false, false, false};
  counter.add_line(line, 1, excluded);
  ASSERT_TRUE(counter.finish(1));
  EXPECT_EQ(counter.instances(), 2u);  // b c, c d
  RankedNgram ngram;
  std::vector<std::string> got;
  while (counter.next(ngram)) got.push_back(std::string(ngram.words[0]) + " " + std::string(ngram.words[1]));
  EXPECT_EQ(got, (std::vector<std::string>{"b c", "c d"}));
}

// Count falling, then the words' bytes: a word that is a prefix of another
// comes first, as the joined text does.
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

  for (std::size_t run_pairs : {std::size_t{0}, std::size_t{64}}) {
    SCOPED_TRACE(run_pairs);
    ntx::SortLimits limits;
    limits.run_pairs = run_pairs;
    limits.merge_fan_in = 4;
    NgramCounter counter(3, {0, positions}, file_system(), limits);
    std::uint64_t position = 1;
    for (const auto& line : lines) {
      std::vector<std::string_view> views(line.begin(), line.end());
      counter.add_line(views, position);
      position += line.size();
    }
    ASSERT_TRUE(counter.finish(2));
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
