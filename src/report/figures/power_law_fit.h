// The Zipf exponent by maximum likelihood: the discrete power law of
// Clauset, Shalizi and Newman (2009, "Power-law distributions in empirical
// data") fitted to the distribution of a list's counts.
//
// For a lower bound x_min, the n counts x_i >= x_min are taken as drawn from
// P(x) = x^-a / zeta(a, x_min) (Hurwitz zeta); a maximises the likelihood,
// that is zeta'(a, x_min) / zeta(a, x_min) = -(1/n) sum ln x_i, solved by a
// safeguarded Newton's method (the log-likelihood is concave in a). Its
// standard error is se(a) = 1 / sqrt(n [zeta''/zeta - (zeta'/zeta)^2]). The
// Kolmogorov-Smirnov distance D is the largest gap between the counts'
// cumulative distribution and the model's, over every whole x >= x_min.
// Every distinct count is a candidate x_min, up to the one that leaves 50
// types (a list of fewer types has its smallest count as the one candidate);
// the candidate with the least D is taken. The rank-frequency exponent is
// s = 1 / (a - 1), se(s) = se(a) / (a - 1)^2.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "report/figures/frequency_spectrum.h"

namespace wrdfrq::report {

// Fewer types than this above a candidate x_min end the candidates.
inline constexpr std::uint64_t kFewestFittedTypes = 50;

struct PowerLawFit {
  double alpha = 0;     // a: P(x) proportional to x^-a
  double alpha_se = 0;  // se(a)
  std::uint32_t x_min = 0;
  std::uint64_t types = 0;  // n, the types with a count >= x_min
  double ks_distance = 0;
  double exponent() const { return 1 / (alpha - 1); }
  double exponent_se() const { return alpha_se / ((alpha - 1) * (alpha - 1)); }
  // The fitted line on the rank-frequency plot: the type of rank r among
  // the n fitted has about the count x_min (n / r)^s.
  double count_at(double rank) const;
};

// The maximum-likelihood fit for one x_min, with its D; none when the
// counts >= x_min are all equal (the likelihood then has no maximum).
// `runs` most frequent first.
std::optional<PowerLawFit> fit_power_law_above(std::span<const CountRun> runs, std::uint32_t x_min);

// The fit over the candidates; none when no candidate has one.
std::optional<PowerLawFit> fit_power_law(std::span<const CountRun> runs);

}  // namespace wrdfrq::report
