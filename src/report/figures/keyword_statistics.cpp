#include "report/figures/keyword_statistics.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "report/figures/keywords.h"

namespace wrdfrq::report {

double chi_square_p_value(double g2) { return g2 <= 0 ? 1.0 : std::erfc(std::sqrt(g2 / 2)); }

namespace {

double with_zero_as_half(std::uint64_t count) { return count > 0 ? static_cast<double>(count) : 0.5; }

}  // namespace

LogRatioInterval log_ratio_interval(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
  const double centre = log_ratio(a, b, c, d);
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

Significance KeywordTesting::significance(std::uint64_t a, std::uint64_t b, double p) const {
  if (!tests(a, b)) return Significance::untested;
  return p < alpha / static_cast<double>(tested) ? Significance::yes : Significance::no;
}

void append_p_value(std::string& out, double p) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3e", p < std::numeric_limits<double>::min() ? 0.0 : p);
  out += text;
}

std::string format_p_value(double p) {
  std::string text;
  append_p_value(text, p);
  return text;
}

}  // namespace wrdfrq::report
