#include "report/figures/list_figures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "files/temp_directory.h"
#include "report/list_lines.h"
#include "report/lists/frequency_list.h"
#include "report/power_law_lists.h"

namespace wrdfrq::report {
namespace {

using testing::power_law_runs;
using testing::ranks_of;

// Counts 5, 3, 1, 1: 10 tokens, 4 types, 2 hapax legomena; the top word
// holds 5 of 10 (50%), the top two 8 (80% exactly), the top three 9 (90%),
// all four 10 (95% needs the fourth).
TEST(ListFigures, HandComputedList) {
  const std::vector<std::uint32_t> counts = {5, 3, 1, 1};
  ListFigures figures = compute_figures(counts, 0);
  EXPECT_EQ(figures.tokens, 10u);
  EXPECT_EQ(figures.types, 4u);
  EXPECT_EQ(figures.hapax_legomena, 2u);
  EXPECT_EQ(figures.words_covering, (std::array<std::uint64_t, 4>{1, 2, 3, 4}));
}

// Yule's K by hand, exactly rounded: counts 2, 1, 1 give N = 4, sum of
// m^2 V_m = 4 + 1 + 1 = 6, K = 10^4 x 2 / 16 = 1250; counts 3, 3, 2, 1: N = 9,
// 9 + 9 + 4 + 1 = 23, K = 10^4 x 14 / 81 = 1728.395..., printed 1728.40;
// every count 1: K = 0. A list ten times the size with the same shares
// keeps its K while the type/token ratio falls tenfold.
TEST(ListFigures, YulesKByHand) {
  auto k_of = [](std::vector<std::uint32_t> counts) {
    return summary_lines(compute_figures(counts, 0))[4];
  };
  EXPECT_EQ(k_of({2, 1, 1}), (std::pair<std::string, std::string>{"Yule's K", "1250.00"}));
  EXPECT_EQ(k_of({3, 3, 2, 1}).second, "1728.40");
  EXPECT_EQ(k_of({1, 1, 1, 1, 1}).second, "0.00");
  // 100 words of 1,000 each, and of 10,000 each: K = 10^4 (sum p^2 - 1/N),
  // 10^4 (1/100 - 1/100000) = 99.90 and 10^4 (1/100 - 1/1000000) = 99.99;
  // the type/token ratios 0.0010 and 0.0001.
  EXPECT_EQ(k_of(std::vector<std::uint32_t>(100, 1000)).second, "99.90");
  EXPECT_EQ(k_of(std::vector<std::uint32_t>(100, 10000)).second, "99.99");
}

TEST(ListFigures, CountRunsGroupEqualCounts) {
  const std::vector<std::uint32_t> counts = {9, 4, 4, 1, 1, 1};
  std::vector<CountRun> runs = count_runs(counts);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].count, 4u);
  EXPECT_EQ(runs[1].ranks, 2u);
  EXPECT_EQ(runs[2].ranks, 3u);
}

// The bins up to rank 12: k = 0 holds rank 1, k = 3 rank 2, k = 4 rank 3,
// k = 6 ranks 4 and 5, k = 7 rank 6, k = 8 rank 7, k = 9 ranks 8 and 9,
// k = 10 ranks 10 to 12; k = 1, 2 and 5 hold no whole rank.
//
// Counts 50 30 20 12 10 9 7 6 5, by hand with natural logs: the points
// (0, ln 50), (ln 2, ln 30), (ln 3, ln 20), ((ln 4 + ln 5)/2, ln 11),
// (ln 6, ln 9), (ln 7, ln 7), ((ln 8 + ln 9)/2, ln 5.5); mean x = 1.239867,
// mean y = 2.582373, Sxy = -3.889094, Sxx = 3.692028, slope -1.053376...
// computed in full: exponent 1.0533633.
TEST(ZipfFit, BinnedLeastSquaresByHand) {
  const std::vector<std::uint32_t> nine = {50, 30, 20, 12, 10, 9, 7, 6, 5};
  std::optional<ZipfFit> fit = compute_figures(nine, 0).zipf;
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->exponent, 1.0533633, 1e-6);
  EXPECT_EQ(fit->bins, 7u);
  EXPECT_EQ(fit->first_rank, 1u);
  EXPECT_EQ(fit->last_rank, 9u);

  // A tenth rank begins the bin of ranks 10 to 12, which the list does not
  // fill: it is left out, whatever its count.
  std::vector<std::uint32_t> ten = nine;
  ten.push_back(1);
  std::optional<ZipfFit> same = compute_figures(ten, 0).zipf;
  ASSERT_TRUE(same);
  EXPECT_EQ(same->exponent, fit->exponent);
  EXPECT_EQ(same->last_rank, 9u);

  // Counts 4 2 1 1: the points (0, ln 4), (ln 2, ln 2), (ln 3, 0); rank 4
  // opens the bin of ranks 4 and 5 and is left out. Sxy = -0.761513,
  // Sxx = 0.617269, exponent 1.233662.
  const std::vector<std::uint32_t> four = {4, 2, 1, 1};
  EXPECT_NEAR(compute_figures(four, 0).zipf->exponent, 1.233662, 1e-6);
  // 12/r gives 1 exactly over ranks 1 to 3.
  const std::vector<std::uint32_t> harmonic = {12, 6, 4, 3};
  EXPECT_NEAR(compute_figures(harmonic, 0).zipf->exponent, 1.0, 1e-12);
  EXPECT_NEAR(compute_figures(harmonic, 0).zipf->count_at(2), 6.0, 1e-9);
}

TEST(ZipfFit, EqualCountsGiveZeroNeverMinusZero) {
  for (std::size_t n : {3u, 10u, 1000u}) {
    const std::vector<std::uint32_t> flat(n, 7);
    ListFigures figures = compute_figures(flat, 0);
    ASSERT_TRUE(figures.zipf);
    EXPECT_EQ(format_rounded(figures.zipf->exponent, 3), "0.000") << n;
    EXPECT_EQ(summary_lines(figures)[10].second, "0.000") << n;
    EXPECT_EQ(summary_lines(figures)[9].second, "none") << n;  // no likelihood has a maximum
  }
}

TEST(ZipfFit, FewerThanTwoBinsIsNone) {
  const std::vector<std::uint32_t> one_word = {7}, two_words = {7, 3};
  EXPECT_FALSE(compute_figures(one_word, 0).zipf);
  EXPECT_FALSE(compute_figures({}, 0).zipf);
  ASSERT_TRUE(compute_figures(two_words, 0).zipf);
  EXPECT_EQ(compute_figures(two_words, 0).zipf->bins, 2u);
  for (std::size_t line : {9u, 10u, 11u}) EXPECT_EQ(summary_lines(compute_figures(one_word, 0))[line].second, "none");
}

constexpr double kExponents[] = {0.8, 0.9, 1.0, 1.1, 1.2};
// A list file holds 61 bytes a line; beyond this many lines (C = 10^5 with
// s = 0.8 has 4.2 million, C = 5 x 10^5 with s = 0.8 31.6 million) the list
// is fitted from its counts in memory.
constexpr std::uint64_t kLargestListFile = 1100000;

// Through list files: written, read back and fitted as the program does.
TEST(ZipfFit, PowerLawListFilesGiveTheirExponentWithin003) {
  std::size_t through_files = 0;
  for (double c : {1e4, 1e5, 5e5})
    for (double s : kExponents) {
      std::vector<CountRun> runs = power_law_runs(c, s);
      const std::uint64_t ranks = ranks_of(runs);
      if (ranks > kLargestListFile) continue;
      std::string file;
      file.reserve(ranks * kLineBytes + 1);
      std::uint64_t rank = 0;
      for (const CountRun& run : runs)
        for (std::uint64_t i = 0; i < run.ranks; ++i) file += testing::list_line(run.count, "w" + std::to_string(++rank));
      file += kEndOfFileMark;
      wrdfrq::testing::TempDirectory dir;
      dir.put("wrdfrq.txt", file);
      file = {};
      ListReading reading = read_frequency_list(dir / "wrdfrq.txt");
      ASSERT_TRUE(reading.ok()) << reading.error.detail;
      ASSERT_EQ(reading.list.entries().size(), ranks);
      std::optional<ZipfFit> fit = compute_figures(reading.list.ranked_counts(), 0).zipf;
      ASSERT_TRUE(fit);
      EXPECT_NEAR(fit->exponent, s, 0.03) << "C = " << c << ", s = " << s;
      ++through_files;
    }
  EXPECT_EQ(through_files, 12u);
}

// The lists too long for a test's files, and C = 10^6, whose first count
// does not fit the six columns of a list line.
TEST(ZipfFit, PowerLawCountsInMemoryGiveTheirExponentWithin003) {
  for (double c : {1e4, 1e5, 5e5, 1e6})
    for (double s : kExponents) {
      std::vector<CountRun> runs = power_law_runs(c, s);
      if (c != 1e6 && ranks_of(runs) <= kLargestListFile) continue;
      std::optional<ZipfFit> fit = fit_zipf(runs);
      ASSERT_TRUE(fit);
      EXPECT_NEAR(fit->exponent, s, 0.03) << "C = " << c << ", s = " << s;
    }
}

TEST(ListFigures, SummaryLines) {
  const std::vector<std::uint32_t> counts = {5, 3, 1, 1};
  // Yule's K: N = 10, sum of m^2 V_m = 25 + 9 + 1 + 1 = 36, so
  // K = 10^4 (36 - 10) / 10^2 = 2600.
  // Maximum likelihood from x_min = 1 (the one candidate of a list of fewer
  // than 50 types): zeta'(a)/zeta(a) = -(ln 5 + ln 3)/4 at a = 1.893103, so
  // s = 1/(a - 1) = 1.119692; se(a) = 1/sqrt(4 [zeta''/zeta - (zeta'/zeta)^2])
  // = 0.470, se(s) = 0.589; D = 0.222 at x = 2, where the counts' share is
  // 1/2 and the model's (1 + 2^-a)/zeta(a) = 0.722. Binned: the points
  // (0, ln 5), (ln 2, ln 3), (ln 3, 0); exponent 1.386580.
  std::vector<std::pair<std::string, std::string>> expected = {
      {"tokens", "10"},
      {"types", "4"},
      {"hapax legomena", "2 (50.0% of types)"},
      {"type/token ratio", "0.4000"},
      {"Yule's K", "2600.00"},
      {"top words covering 50% of tokens", "1"},
      {"top words covering 80% of tokens", "2"},
      {"top words covering 90% of tokens", "3"},
      {"top words covering 95% of tokens", "4"},
      {"Zipf exponent", "1.120 (+- 0.589; maximum likelihood over 4 types with counts >= 1; KS distance 0.222)"},
      {"Zipf exponent, binned least squares", "1.387"},
      {"Zipf fit", "ranks 1 to 3 in 3 bins"},
      {"counts of ****** left out", "2"},
  };
  EXPECT_EQ(summary_lines(compute_figures(counts, 2)), expected);

  auto empty = summary_lines(compute_figures({}, 0));
  EXPECT_EQ(empty[2].second, "0");
  EXPECT_EQ(empty[3].second, "none");
  EXPECT_EQ(empty[4].second, "none");  // Yule's K
  EXPECT_EQ(empty[9].second, "none");
  EXPECT_EQ(empty[10].second, "none");
}

// Ratios of counts rounded exactly: 1 hapax in 16 types is 6.25%, printed
// 6.3%; 1 type in 8 tokens 0.125, printed 0.1250; page digits grouped.
TEST(ListFigures, SummaryRoundsExactHalvesUpAndGroupsOnlyOnThePage) {
  std::vector<std::uint32_t> counts(16, 2);
  counts[15] = 1;
  counts[0] = 1000;  // 1,000 + 14 x 2 + 1 = 1,029 tokens
  auto plain = summary_lines(compute_figures(counts, 0));
  EXPECT_EQ(plain[0].second, "1029");
  EXPECT_EQ(plain[2].second, "1 (6.3% of types)");
  auto grouped = summary_lines(compute_figures(counts, 0), Digits::grouped);
  EXPECT_EQ(grouped[0].second, "1,029");

  const std::vector<std::uint32_t> eight = {4, 4};
  EXPECT_EQ(summary_lines(compute_figures(eight, 0))[3].second, "0.2500");
  std::vector<std::uint32_t> one_in_eight(1, 8);
  EXPECT_EQ(summary_lines(compute_figures(one_in_eight, 0))[3].second, "0.1250");
  // 1 type in 20,000 tokens is 0.00005 exactly: 0.0001; in 20,001: 0.0000.
  const std::vector<std::uint32_t> half = {20000}, below = {20001};
  EXPECT_EQ(summary_lines(compute_figures(half, 0))[3].second, "0.0001");
  EXPECT_EQ(summary_lines(compute_figures(below, 0))[3].second, "0.0000");
}

}  // namespace
}  // namespace wrdfrq::report
