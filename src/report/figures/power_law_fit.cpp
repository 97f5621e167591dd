#include "report/figures/power_law_fit.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <vector>

#include "report/figures/hurwitz_zeta.h"

namespace wrdfrq::report {

double PowerLawFit::count_at(double rank) const {
  return x_min * std::pow(static_cast<double>(types) / rank, exponent());
}

namespace {

// The distinct counts >= x_min in rising order, each with its types.
std::vector<CountRun> rising_runs_from(std::span<const CountRun> runs, std::uint32_t x_min) {
  std::vector<CountRun> rising;
  for (auto run = runs.rbegin(); run != runs.rend(); ++run)
    if (run->count >= x_min) rising.push_back(*run);
  return rising;
}

// The a at which d/da of the log-likelihood, -n (ln zeta)'(a) - sum ln x,
// is zero: (ln zeta)'(a, x_min) = -mean_log. (ln zeta)' rises from minus
// infinity near a = 1 to -ln x_min, so there is one root when
// mean_log > ln x_min. Newton's steps, kept inside a bracket that bisection
// narrows when a step leaves it.
double likelihood_root(double mean_log, std::uint32_t x_min, double start) {
  auto slope = [&](double a) { return log_hurwitz_zeta(a, x_min); };
  double low = 1, high = std::max(start, 1.5);
  while (slope(high).first + mean_log < 0) {
    low = high;
    high = 1 + 2 * (high - 1);
  }
  double a = std::clamp(start, low, high);
  if (a <= low || a >= high) a = (low + high) / 2;
  for (int step = 0; step < 200; ++step) {
    const SeriesJet jet = slope(a);
    const double g = jet.first + mean_log;
    if (g < 0)
      low = a;
    else
      high = a;
    double next = a - g / jet.second;
    if (!(next > low && next < high)) next = (low + high) / 2;
    if (std::abs(next - a) <= 1e-13 * a || high - low <= 1e-13 * a) return next;
    a = next;
  }
  return a;
}

// The Kolmogorov-Smirnov distance, or a value above `enough` as soon as
// the distance is known to exceed it. Between two distinct counts the
// empirical distribution stays level while the model's rises, so the
// largest gap is at a count or just below the next one.
double ks_distance(const std::vector<CountRun>& rising, std::uint64_t n, double alpha, std::uint32_t x_min,
                   double enough) {
  const double log_zeta_min = log_hurwitz_zeta_value(alpha, x_min);
  double distance = 0, below = 0;  // the empirical share of counts before x
  std::uint64_t seen = 0;
  for (const CountRun& run : rising) {
    // The model's share of counts >= x, and of counts > x.
    const double x = run.count;
    const double from_x = std::exp(log_hurwitz_zeta_value(alpha, x) - log_zeta_min);
    const double above_x = from_x - std::exp(-alpha * std::log(x) - log_zeta_min);
    distance = std::max(distance, std::abs(below - (1 - from_x)));
    seen += run.ranks;
    below = static_cast<double>(seen) / static_cast<double>(n);
    distance = std::max(distance, std::abs(below - (1 - above_x)));
    if (distance > enough) break;
  }
  return distance;
}

std::optional<PowerLawFit> fit_with_distance_below(std::span<const CountRun> runs, std::uint32_t x_min,
                                                   double enough) {
  const std::vector<CountRun> rising = rising_runs_from(runs, x_min);
  if (rising.size() < 2) return std::nullopt;
  std::uint64_t n = 0;
  double sum_log = 0, sum_log_shifted = 0;
  for (const CountRun& run : rising) {
    n += run.ranks;
    sum_log += static_cast<double>(run.ranks) * std::log(static_cast<double>(run.count));
    sum_log_shifted += static_cast<double>(run.ranks) * std::log(run.count / (x_min - 0.5));
  }
  PowerLawFit fit;
  fit.x_min = x_min;
  fit.types = n;
  // The continuous approximation of Clauset et al. (their eq. 3.7) starts
  // the search.
  const double start = 1 + static_cast<double>(n) / sum_log_shifted;
  fit.alpha = likelihood_root(sum_log / static_cast<double>(n), x_min, start);
  fit.alpha_se = 1 / std::sqrt(static_cast<double>(n) * log_hurwitz_zeta(fit.alpha, x_min).second);
  fit.ks_distance = ks_distance(rising, n, fit.alpha, x_min, enough);
  return fit;
}

}  // namespace

std::optional<PowerLawFit> fit_power_law_above(std::span<const CountRun> runs, std::uint32_t x_min) {
  return fit_with_distance_below(runs, x_min, std::numeric_limits<double>::infinity());
}

std::optional<PowerLawFit> fit_power_law(std::span<const CountRun> runs) {
  std::optional<PowerLawFit> best;
  std::uint64_t types_from = 0;
  for (const CountRun& run : runs) types_from += run.ranks;
  // From the smallest count up; `types_from` the types with a count at
  // least the candidate's.
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    if (run != runs.rbegin() && types_from < kFewestFittedTypes) break;
    const double enough = best ? best->ks_distance : std::numeric_limits<double>::infinity();
    std::optional<PowerLawFit> fit = fit_with_distance_below(runs, run->count, enough);
    if (fit && (!best || fit->ks_distance < best->ks_distance)) best = fit;
    types_from -= run->ranks;
  }
  return best;
}

}  // namespace wrdfrq::report
