/*
 * Pins the exact text that the number formatters give for ratios, percentages, doubles and counts.
 * Two of the tests walk a table of inputs with the expected string, and a failing row names itself
 * by that string or by its value. Ratios go in as two whole numbers, so their halves are exact;
 * doubles are rounded from the value they really hold. Thousands separators appear only where
 * Digits::grouped is passed.
 */
#include "report/figures/number_format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wrdfrq::report {
namespace {

TEST(NumberFormat, RatiosOfCountsRoundExactlyHalfAwayFromZero) {
  struct Case {
    // Wide has to hold 2^100, the numerator of the last row, so a 64-bit integer would not do.
    Wide numerator, denominator;
    int decimals;
    Digits digits;
    const char* text;
  };
  const std::vector<Case> cases = {
      {100, 16, 1, Digits::plain, "6.3"},        // 6.25
      {100, 16, 2, Digits::plain, "6.25"},
      {1, 8, 2, Digits::plain, "0.13"},          // 0.125
      {1, 3, 2, Digits::plain, "0.33"},
      {2, 3, 2, Digits::plain, "0.67"},
      {5, 2, 0, Digits::plain, "3"},
      {0, 7, 4, Digits::plain, "0.0000"},
      {1000000, 3, 2, Digits::plain, "333333.33"},
      {1000000, 3, 2, Digits::grouped, "333,333.33"},
      {999994, 1000000, 5, Digits::plain, "0.99999"},
      {999995, 1000000, 5, Digits::plain, "1.00000"},
      {9999995, 10000000, 6, Digits::plain, "1.000000"},  // the half carries into the whole
      {Wide{1} << 100, 1, 0, Digits::plain, "1267650600228229401496703205376"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_ratio(c.numerator, c.denominator, c.decimals, c.digits), c.text) << c.text;
  // Rounding comes after the scaling to percent: 1/16 is 6.25%, a half, so 6.3%. Rounding the
  // ratio to one decimal first would give 0.1, hence 10.0%.
  EXPECT_EQ(format_percent(1, 16, 1), "6.3%");
  EXPECT_EQ(format_percent(1234, 10, 0, Digits::grouped), "12,340%");
}

// From the double's exact value: 0.125 and 2.5 are exact halves (printf
// would give 0.12 and 2); 1.0005 is stored a little below its half.
TEST(NumberFormat, FloatingFiguresRoundHalfAwayFromZeroAndNeverShowMinusZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // A negative value that rounds to nothing loses its sign, as -0.0004 does, and 1e17 is written
  // out in full, never with an exponent.
  const std::vector<Case> cases = {
      {0.125, 2, "0.13"},      {-0.125, 2, "-0.13"},   {2.5, 0, "3"},          {-2.5, 0, "-3"},
      {0.0625, 3, "0.063"},    {1.0005, 3, "1.000"},   {1.2345678, 3, "1.235"}, {-0.0, 3, "0.000"},
      {-0.0004, 3, "0.000"},   {1e-300, 3, "0.000"},   {0.0, 0, "0"},          {123.0, 2, "123.00"},
      {0.99999, 3, "1.000"},   {3.84, 2, "3.84"},      {1e17, 1, "100000000000000000.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_rounded(c.value, c.decimals), c.text) << c.value;
  EXPECT_EQ(format_rounded(1234567.891, 2, Digits::grouped), "1,234,567.89");
  // The sign stands outside the grouping: -1234.5 moves away from zero to -1235 and its four
  // digits become 1,235.
  EXPECT_EQ(format_rounded(-1234.5, 0, Digits::grouped), "-1,235");
}

TEST(NumberFormat, CountsGroupedOnlyWhenAsked) {
  EXPECT_EQ(format_count(0, Digits::grouped), "0");
  EXPECT_EQ(format_count(999, Digits::grouped), "999");
  EXPECT_EQ(format_count(1000, Digits::grouped), "1,000");
  EXPECT_EQ(format_count(1234567, Digits::grouped), "1,234,567");
  EXPECT_EQ(format_count(1234567, Digits::plain), "1234567");
}

}  // namespace
}  // namespace wrdfrq::report
