/*
 * Turns counts and G2 values into the figures shown beside a keyword, and decides significance by
 * comparing G2 with a threshold instead of computing p per word. settle() inverts the p function
 * by bisection and stores two thresholds; significance() then reads one of them, so settle() has
 * to run after tested and alpha have their final values.
 */
#include "report/figures/keyword_statistics.h"

#include <cmath>
#include <charconv>
#include <limits>

#include "report/figures/keywords.h"

namespace wrdfrq::report {

double chi_square_p_value(double g2) { return g2 <= 0 ? 1.0 : std::erfc(std::sqrt(g2 / 2)); }

namespace {

double with_zero_as_half(std::uint64_t count) { return count > 0 ? static_cast<double>(count) : 0.5; }

}  // namespace

LogRatioInterval log_ratio_interval(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  const double centre = log_ratio(a, b, c, d);
  // Dividing by ln 2 turns natural-log units into log2 units: a = b = 100 gives a half width of
  // about 0.40.
  const double half_width = 1.96 * std::sqrt(1 / with_zero_as_half(a) + 1 / with_zero_as_half(b)) / std::log(2.0);
  return {centre - half_width, centre + half_width};
}

double percent_difference(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  const double here = static_cast<double>(a) / static_cast<double>(c);
  const double there = b > 0 ? static_cast<double>(b) / static_cast<double>(d) : 1e-18;
  return 100 * (here - there) / there;
}

double bayes_information_criterion(double g2, std::uint64_t c, std::uint64_t d) {
  return g2 - std::log(static_cast<double>(c) + static_cast<double>(d));
}

const char* significance_name(Significance significance) {
  switch (significance) {
    case Significance::yes:
      return "yes";
    case Significance::no:
      return "no";
    case Significance::untested:
      break;
  }
  return "untested";
}

// Doubles high until p drops below bound, then bisects. For 0.05 the bracket becomes 2 to 4 and
// closes near 3.84.
double g2_where_p_reaches(double bound) {
  double low = 0, high = 1;  // p(low) >= bound > p(high)
  if (chi_square_p_value(low) < bound) return -1;  // every G2 passes
  while (chi_square_p_value(high) >= bound) {
    low = high;
    high *= 2;
    if (!std::isfinite(high)) return low;  // no G2 passes
  }
  for (;;) {
    const double middle = low + (high - low) / 2;
    // No double lies between low and high any more, so low is the largest G2 found still reaching
    // bound.
    if (middle <= low || middle >= high) return low;
    (chi_square_p_value(middle) >= bound ? low : high) = middle;
  }
}

void KeywordTesting::settle() {
  uncorrected_g2 = g2_where_p_reaches(alpha);
  // Zero tested words would divide by zero.
  corrected_g2 = tested == 0 ? uncorrected_g2 : g2_where_p_reaches(alpha / static_cast<double>(tested));
}

Significance KeywordTesting::significance(std::uint64_t a, std::uint64_t b, double g2) const {
  if (!tests(a, b)) return Significance::untested;
  return g2 > corrected_g2 ? Significance::yes : Significance::no;
}

void append_p_value(std::string& out, double p) {
  // The longest output, such as 2.225e-308, is 10 characters, so the conversion does not run out
  // of room.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, p < std::numeric_limits<double>::min() ? 0.0 : p,
                                     std::chars_format::scientific, 3);
  out.append(text, written.ptr);
}

std::string format_p_value(double p) {
  std::string text;
  append_p_value(text, p);
  return text;
}

}  // namespace wrdfrq::report
