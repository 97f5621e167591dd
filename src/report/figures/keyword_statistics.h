// The figures that go with a keyword's G2: its p value, whether it passes
// the correction for the number of words tested, how large the difference
// is and how sure its size.
//
// For a word with counts a here and b in the reference, c and d the tokens
// of the two lists:
// - p: the chance of a G2 this large or larger when both lists draw from
//   one population, from the chi-square distribution with one degree of
//   freedom: p = erfc(sqrt(G2 / 2)).
// - Bonferroni: among the m words tested (those whose counts sum to at
//   least the least count), a word is significant when p < alpha / m.
// - The log ratio's 95% interval: LR +- 1.96 sqrt(1/a' + 1/b') / ln 2, a'
//   and b' the counts with a zero taken as 0.5, as for the log ratio.
// - %DIFF (Gabrielatos and Marchi 2012): 100 (a/c - b/d) / (b/d), a zero
//   reference frequency b/d taken as 1e-18, as they do.
// - BIC (Wilson 2013): G2 - ln(c + d); above 0 the evidence leans to a
//   difference, above 2 it is positive, above 6 strong, above 10 very
//   strong.
#pragma once

#include <cstdint>
#include <string>

namespace wrdfrq::report {

// Words whose counts sum to fewer are not tested (--min-count).
inline constexpr std::uint64_t kDefaultMinimumCount = 3;
// The family-wide chance of one false keyword (--alpha).
inline constexpr double kDefaultAlpha = 0.05;

// The upper tail of the chi-square distribution with one degree of freedom.
double chi_square_p_value(double g2);

struct LogRatioInterval {
  double low = 0, high = 0;
};
LogRatioInterval log_ratio_interval(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d);
double percent_difference(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d);
double bayes_information_criterion(double g2, std::uint64_t c, std::uint64_t d);

enum class Significance { untested, no, yes };
const char* significance_name(Significance significance);  // "untested", "no", "yes"

// The G2 at and below which p is at least `bound`: p < bound exactly when
// G2 is above it (p falls as G2 rises). Found once, so that millions of
// words are tested by their G2 alone.
double g2_where_p_reaches(double bound);

// How the words are tested: the least count, alpha and the number tested.
struct KeywordTesting {
  std::uint64_t minimum_count = kDefaultMinimumCount;
  double alpha = kDefaultAlpha;
  std::uint64_t tested = 0;  // m
  // G2 above these is p < alpha / m, and p < alpha; set by settle().
  double corrected_g2 = 0, uncorrected_g2 = 0;
  void settle();
  bool tests(std::uint64_t a, std::uint64_t b) const { return a + b >= minimum_count; }
  // p < alpha / m.
  Significance significance(std::uint64_t a, std::uint64_t b, double g2) const;
  bool uncorrected(std::uint64_t a, std::uint64_t b, double g2) const { return tests(a, b) && g2 > uncorrected_g2; }
};

// p in scientific notation with 4 significant digits: "1.217e-03"; a p
// below the smallest normal double is written 0.000e+00.
void append_p_value(std::string& out, double p);
std::string format_p_value(double p);

}  // namespace wrdfrq::report
