#include "report/figures/keyword_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "report/figures/keywords.h"
#include "report/list_lines.h"
#include "report/power_law_lists.h"
#include "report/render/report_content.h"

namespace wrdfrq::report {
namespace {

KeywordComparison compare(const FrequencyList& here, const FrequencyList& reference, KeywordTesting testing) {
  std::string error;
  std::optional<KeywordComparison> comparison = KeywordComparison::compare(
      {here, choose_encoding(here)}, {reference, choose_encoding(reference)}, testing, error);
  EXPECT_TRUE(comparison) << error;
  return std::move(*comparison);
}

// The published critical values of the chi-square distribution with one
// degree of freedom.
TEST(KeywordStatistics, PValuesAtTheCriticalValues) {
  struct Case {
    double g2, p;
  };
  for (Case c : {Case{3.841459, 0.05}, Case{6.634897, 0.01}, Case{10.827566, 0.001}, Case{15.136705, 1e-4},
                 Case{2.705543, 0.10}})
    EXPECT_NEAR(chi_square_p_value(c.g2), c.p, 1e-6 * c.p) << c.g2;
  EXPECT_EQ(chi_square_p_value(0), 1.0);
  // The G2 where p reaches a bound: 3.841459 for 0.05; p is at least the
  // bound there and below it just above.
  for (double bound : {0.05, 0.01, 0.05 / 20000, 1e-300}) {
    const double g2 = g2_where_p_reaches(bound);
    EXPECT_GE(chi_square_p_value(g2), bound) << bound;
    EXPECT_LT(chi_square_p_value(std::nextafter(g2, 1e300)), bound) << bound;
  }
  EXPECT_NEAR(g2_where_p_reaches(0.05), 3.841459, 1e-6);
  EXPECT_EQ(format_p_value(0.001217), "1.217e-03");
  EXPECT_EQ(format_p_value(1), "1.000e+00");
  EXPECT_EQ(format_p_value(chi_square_p_value(5000)), "0.000e+00");
}

// Here: x 3, common 997 (c = 1000); reference: common 1000 (d = 1000).
// By hand: x has G2 = 2 x 3 ln(3 / 1.5) = 6 ln 2 = 4.1589 and
// p = erfc(sqrt(3 ln 2)) = 0.04142: below 0.05, yet three against none in
// lists of equal size is what chance gives one time in four. common has
// G2 0.0045, p 0.9465. Both sums reach 3, m = 2: x would need p < 0.025.
TEST(KeywordStatistics, CorrectionAndLeastCountByHand) {
  FrequencyList here = testing::parsed_list(testing::list_file({{997, "common"}, {3, "x"}}));
  FrequencyList reference = testing::parsed_list(testing::list_file({{1000, "common"}}));
  struct Case {
    std::uint64_t minimum_count;
    double alpha;
    std::uint64_t tested;
    Significance x;
    std::size_t significant, uncorrected;
  };
  const Case cases[] = {
      {3, 0.05, 2, Significance::no, 0, 1},        // the defaults
      {4, 0.05, 1, Significance::untested, 0, 0},  // x's 3 + 0 below the least count
      {3, 0.1, 2, Significance::yes, 1, 1},        // p < 0.1 / 2
      {3, 0.01, 2, Significance::no, 0, 0},
      {0, 0.05, 2, Significance::no, 0, 1},
  };
  for (const Case& c : cases) {
    KeywordComparison comparison = compare(here, reference, {c.minimum_count, c.alpha, 0});
    EXPECT_EQ(comparison.testing().tested, c.tested) << c.minimum_count << " " << c.alpha;
    const KeywordRow& x = comparison.rows().front();
    ASSERT_EQ(x.a, 3u);
    EXPECT_NEAR(x.g2, 6 * std::log(2.0), 1e-12);
    EXPECT_EQ(format_p_value(comparison.p_value(x)), "4.142e-02");
    EXPECT_EQ(comparison.significance(x), c.x) << c.minimum_count << " " << c.alpha;
    EXPECT_EQ(count_significant(comparison, '+'), c.significant) << c.minimum_count << " " << c.alpha;
    EXPECT_EQ(count_uncorrected(comparison, '+'), c.uncorrected) << c.minimum_count << " " << c.alpha;
    EXPECT_EQ(significant_keywords(comparison, '+', 10).size(), c.significant);
    EXPECT_EQ(count_significant(comparison, '-'), 0u);
  }
  // x: LR = log2((3/1000) / (0.5/1000)) = log2 6 = 2.5850, the interval
  // 2.5850 +- 1.96 sqrt(1/3 + 1/0.5) / ln 2 = -1.7344 to 6.9043;
  // BIC = 4.1589 - ln 2000 = -3.4420.
  const LogRatioInterval interval = log_ratio_interval(3, 0, 1000, 1000);
  EXPECT_NEAR(interval.low, -1.7343935, 1e-6);
  EXPECT_NEAR(interval.high, 6.9043185, 1e-6);
  EXPECT_NEAR(bayes_information_criterion(6 * std::log(2.0), 1000, 1000), -3.4420194, 1e-6);
  EXPECT_NEAR(percent_difference(997, 1000, 1000, 1000), -0.3, 1e-9);
  EXPECT_NEAR(percent_difference(3, 0, 1000, 1000), 3e17, 1e3);
}

// One generated corpus of 10^6 tokens over 20,000 types (a Zipf law, seed
// fixed), its tokens dealt at random to two halves: no difference is real,
// so none is significant after the correction, while about one tested word
// in twenty passes p < 0.05 uncorrected.
TEST(KeywordStatistics, TwoRandomHalvesOfOneCorpusHaveNoSignificantKeyword) {
  const std::vector<std::uint32_t> counts = testing::zipf_sample(1.0, 20000, 1000000, 29);
  std::mt19937_64 random(2026);
  std::string first, second;
  for (std::size_t type = 0; type < counts.size(); ++type) {
    std::uint32_t heads = 0;
    for (std::uint32_t token = 0; token < counts[type]; ++token) heads += random() >> 63;
    const std::string word = "w" + std::to_string(type);
    if (heads > 0) first += testing::list_line(heads, word);
    if (heads < counts[type]) second += testing::list_line(counts[type] - heads, word);
  }
  FrequencyList here = testing::parsed_list(first + '\x1a'), reference = testing::parsed_list(second + '\x1a');
  KeywordComparison comparison = compare(here, reference, {});
  const std::uint64_t tested = comparison.testing().tested;
  EXPECT_GT(tested, 10000u);
  EXPECT_EQ(count_significant(comparison, '+'), 0u);
  EXPECT_EQ(count_significant(comparison, '-'), 0u);
  const std::size_t uncorrected = count_uncorrected(comparison, '+') + count_uncorrected(comparison, '-');
  EXPECT_GT(uncorrected, tested / 40);
  EXPECT_LT(uncorrected, tested / 10);
}

}  // namespace
}  // namespace wrdfrq::report
