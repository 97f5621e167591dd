/*
 * Checks the figures drawn from a list of counts against values worked out by hand.
 * compute_figures takes the counts, highest first, and the number of counts that were left out;
 * summary_lines then turns its result into label and text pairs for the report. Figures that a
 * list cannot give, such as a ratio for an empty list, come back without a value and end up as
 * "none" in the summary.
 */
#include "report/list_figures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wrdfrq::report {
namespace {

// Counts 5, 3, 1, 1: 10 tokens, 4 types, 2 hapax legomena; the top word
// holds 5 of 10 (50%), the top two 8 (80% exactly), the top three 9 (90%),
// all four 10 (95% needs the fourth).
TEST(ListFigures, HandComputedList) {
  const std::vector<std::uint32_t> counts = {5, 3, 1, 1};
  ListFigures figures = compute_figures(counts, 0);
  EXPECT_EQ(figures.tokens, 10u);
  EXPECT_EQ(figures.types, 4u);
  EXPECT_EQ(figures.hapax_legomena, 2u);
  EXPECT_DOUBLE_EQ(*figures.type_token_ratio(), 0.4);
  EXPECT_DOUBLE_EQ(*figures.hapax_share_of_types(), 0.5);
  EXPECT_EQ(figures.words_covering, (std::array<std::uint64_t, 4>{1, 2, 3, 4}));
}

// Exact power laws give their exponent back: 12/r and 36/r^2. For 4, 1, 1
// by hand with natural logs, x = 0, ln 2, ln 3 and y = ln 4, 0, 0:
// mean x = 0.597253, mean y = 0.462098, Sxy = -3 * 0.597253 * 0.462098 =
// -0.827964, Sxx = ln2^2 + ln3^2 - 3 * 0.597253^2 = 0.617269, slope -1.34134.
TEST(ListFigures, ZipfExponentIsTheLeastSquaresSlope) {
  const std::vector<std::uint32_t> harmonic = {12, 6, 4, 3};
  ListFigures one = compute_figures(harmonic, 0);
  ASSERT_TRUE(one.zipf);
  EXPECT_NEAR(one.zipf->exponent, 1.0, 1e-12);
  // At rank 1 the logarithm of the rank is 0, so the intercept is the base 10 logarithm of the top
  // count, about 1.079. The slope is the same in every base, which is why the hand calculation may
  // use natural logs.
  EXPECT_NEAR(one.zipf->intercept, std::log10(12.0), 1e-12);

  const std::vector<std::uint32_t> squares = {36, 9, 4};
  EXPECT_NEAR(compute_figures(squares, 0).zipf->exponent, 2.0, 1e-12);

  const std::vector<std::uint32_t> uneven = {4, 1, 1};
  EXPECT_NEAR(compute_figures(uneven, 0).zipf->exponent, 1.34134, 1e-4);

  // Equal counts still have a fit: every log count equals the mean, Sxy is 0 and so is the slope.
  const std::vector<std::uint32_t> flat = {3, 3, 3};
  EXPECT_NEAR(compute_figures(flat, 0).zipf->exponent, 0.0, 1e-12);
}

TEST(ListFigures, ShortListsHaveNoFitAndAnEmptyOneNoRatio) {
  const std::vector<std::uint32_t> one_word = {7};
  ListFigures single = compute_figures(one_word, 0);
  // One word gives one point, with Sxx = 0, so no slope can be computed.
  EXPECT_FALSE(single.zipf);
  EXPECT_EQ(single.words_covering, (std::array<std::uint64_t, 4>{1, 1, 1, 1}));

  ListFigures empty = compute_figures({}, 3);
  EXPECT_EQ(empty.tokens, 0u);
  EXPECT_FALSE(empty.type_token_ratio());
  EXPECT_FALSE(empty.hapax_share_of_types());
  EXPECT_FALSE(empty.zipf);
  // The number of left out counts is the second argument passed through, whether or not the list
  // holds any words.
  EXPECT_EQ(empty.wide_counts, 3u);
}

TEST(ListFigures, SummaryLines) {
  const std::vector<std::uint32_t> counts = {5, 3, 1, 1};
  // The lines are compared position by position, so their order counts too. Tied counts keep
  // separate ranks in the fit: 5, 3, 1, 1 at ranks 1 to 4 give Sxy = -1.390 and Sxx = 1.084 in
  // natural logs, hence 1.282.
  std::vector<std::pair<std::string, std::string>> expected = {
      {"tokens", "10"},
      {"types", "4"},
      {"hapax legomena", "2 (50.0% of types)"},
      {"type/token ratio", "0.4000"},
      {"top words covering 50% of tokens", "1"},
      {"top words covering 80% of tokens", "2"},
      {"top words covering 90% of tokens", "3"},
      {"top words covering 95% of tokens", "4"},
      {"Zipf exponent", "1.282"},
      {"counts of ****** left out", "2"},
  };
  EXPECT_EQ(summary_lines(compute_figures(counts, 2)), expected);

  auto empty = summary_lines(compute_figures({}, 0));
  // With no types there is no hapax share, so the bracketed percentage is dropped and the bare 0
  // remains.
  EXPECT_EQ(empty[2].second, "0");
  EXPECT_EQ(empty[3].second, "none");
  EXPECT_EQ(empty[8].second, "none");
}

TEST(ListFigures, NumberFormats) {
  EXPECT_EQ(format_grouped(0), "0");
  EXPECT_EQ(format_grouped(999), "999");
  EXPECT_EQ(format_grouped(1000), "1,000");
  EXPECT_EQ(format_grouped(1234567), "1,234,567");
  // This form takes a share of 1, not a percentage: 0.123456 is 12.3456%, rounded to 12.35%.
  EXPECT_EQ(format_percent(0.123456, 2), "12.35%");
}

}  // namespace
}  // namespace wrdfrq::report
