#include "report/figures/power_law_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "report/figures/hurwitz_zeta.h"
#include "report/power_law_lists.h"

namespace wrdfrq::report {
namespace {

using testing::power_law_runs;
using testing::zipf_sample;

// `draws` values from P(x) = x^-a / zeta(a, x_min) by inversion over a
// table of the cumulative distribution up to x_min + 10^6 (beyond it lies
// less than 10^-6 of the mass for a >= 2), most frequent first.
std::vector<CountRun> discrete_power_law_sample(double a, std::uint32_t x_min, std::size_t draws,
                                                std::uint64_t seed) {
  constexpr std::uint32_t kSpan = 1000000;
  std::vector<double> cumulative(kSpan);
  const double zeta = hurwitz_zeta(a, x_min).value;
  double sum = 0;
  for (std::uint32_t i = 0; i < kSpan; ++i) cumulative[i] = sum += std::pow(x_min + i, -a) / zeta;
  std::mt19937_64 random(seed);
  std::vector<std::uint32_t> values;
  for (std::size_t i = 0; i < draws; ++i) {
    const double u = testing::uniform(random) * sum;
    values.push_back(x_min + static_cast<std::uint32_t>(
                                 std::upper_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin()));
  }
  std::sort(values.begin(), values.end(), std::greater<>());
  return count_runs(values);
}

double log_likelihood(std::span<const CountRun> runs, std::uint32_t x_min, double a) {
  double n = 0, sum_log = 0;
  for (const CountRun& run : runs)
    if (run.count >= x_min) {
      n += static_cast<double>(run.ranks);
      sum_log += static_cast<double>(run.ranks) * std::log(run.count);
    }
  return -n * std::log(hurwitz_zeta(a, x_min).value) - a * sum_log;
}

// Counts 1, 1, 2, 2, 3, 5, 8 from x_min 1 and from 2: the exponent is where
// the likelihood peaks (lower a little either side), the standard error is
// 1 / sqrt(-d2 ln L / da2) taken by finite differences, and D is the
// largest gap between the cumulative distributions over every whole x,
// the model's summed term by term.
TEST(PowerLawFit, OneLowerBoundByHand) {
  const std::vector<std::uint32_t> counts = {8, 5, 3, 2, 2, 1, 1};
  const std::vector<CountRun> runs = count_runs(counts);
  for (std::uint32_t x_min : {1u, 2u}) {
    std::optional<PowerLawFit> fit = fit_power_law_above(runs, x_min);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->x_min, x_min);
    EXPECT_EQ(fit->types, x_min == 1 ? 7u : 5u);
    const double a = fit->alpha, h = 1e-4;
    const double peak = log_likelihood(runs, x_min, a);
    EXPECT_LT(log_likelihood(runs, x_min, a - 1e-3), peak);
    EXPECT_LT(log_likelihood(runs, x_min, a + 1e-3), peak);
    const double curvature = (log_likelihood(runs, x_min, a + h) - 2 * peak + log_likelihood(runs, x_min, a - h)) / (h * h);
    EXPECT_NEAR(fit->alpha_se, 1 / std::sqrt(-curvature), 1e-4 * fit->alpha_se);
    EXPECT_DOUBLE_EQ(fit->exponent(), 1 / (a - 1));
    EXPECT_DOUBLE_EQ(fit->exponent_se(), fit->alpha_se / ((a - 1) * (a - 1)));

    const double zeta = hurwitz_zeta(a, x_min).value;
    double model = 0, distance = 0;
    for (std::uint32_t x = x_min; x <= 8; ++x) {
      model += std::pow(x, -a) / zeta;
      double empirical = 0;
      for (std::uint32_t c : counts) empirical += c >= x_min && c <= x;
      distance = std::max(distance, std::abs(empirical / static_cast<double>(fit->types) - model));
    }
    EXPECT_NEAR(fit->ks_distance, distance, 1e-12) << x_min;
  }
  // From x_min 3 the counts are 3, 5 and 8; from 8 one count, all equal:
  // the likelihood has no maximum.
  EXPECT_TRUE(fit_power_law_above(runs, 3));
  EXPECT_FALSE(fit_power_law_above(runs, 8));
}

// Drawn from the law itself, the estimate lies within three standard
// errors of a, and the standard error is the spread of the estimates over
// many samples.
TEST(PowerLawFit, RecoversTheExponentOfItsOwnLawWithTheSpreadItStates) {
  for (double a : {2.0, 2.5}) {
    std::optional<PowerLawFit> fit = fit_power_law_above(discrete_power_law_sample(a, 1, 100000, 7), 1);
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->alpha, a, 3 * fit->alpha_se) << a;
  }
  double sum = 0, sum_squares = 0, se = 0;
  constexpr int kSamples = 40;
  for (int seed = 1; seed <= kSamples; ++seed) {
    std::optional<PowerLawFit> fit = fit_power_law_above(discrete_power_law_sample(2.0, 1, 2000, seed), 1);
    ASSERT_TRUE(fit);
    sum += fit->alpha;
    sum_squares += fit->alpha * fit->alpha;
    se += fit->alpha_se / kSamples;
  }
  const double spread = std::sqrt((sum_squares - sum * sum / kSamples) / (kSamples - 1));
  EXPECT_GT(spread, 0.7 * se);
  EXPECT_LT(spread, 1.4 * se);
}

// A list of fewer than 50 types has one candidate, its smallest count; a
// larger list keeps 50 types at least; counts all equal have no fit.
TEST(PowerLawFit, CandidatesForTheLowerBound) {
  const std::vector<std::uint32_t> small = {5, 3, 1, 1};
  std::optional<PowerLawFit> fit = fit_power_law(count_runs(small));
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->x_min, 1u);
  EXPECT_EQ(fit->types, 4u);
  const std::vector<std::uint32_t> flat(200, 4);
  EXPECT_FALSE(fit_power_law(count_runs(flat)));
  EXPECT_FALSE(fit_power_law(count_runs(std::vector<std::uint32_t>{9})));
  EXPECT_FALSE(fit_power_law({}));
  for (double s : {0.8, 1.2}) {
    fit = fit_power_law(power_law_runs(300, s));
    ASSERT_TRUE(fit);
    EXPECT_GE(fit->types, kFewestFittedTypes) << s;
  }
}

constexpr double kExponents[] = {0.8, 0.9, 1.0, 1.1, 1.2};

// The exact lists count = floor(C / r^s + 0.5) of the README: within 0.015
// (measured: 0.7985 to 1.1878 at C = 10^4, within 0.001 at C = 10^6).
TEST(PowerLawFit, ExactListsGiveTheirExponentWithin0015) {
  for (double c : {1e4, 1e5, 1e6})
    for (double s : kExponents) {
      std::optional<PowerLawFit> fit = fit_power_law(power_law_runs(c, s));
      ASSERT_TRUE(fit);
      EXPECT_NEAR(fit->exponent(), s, 0.015) << "C = " << c << ", s = " << s;
    }
}

// Samples of a Zipf law over a vocabulary of 200,000 types, seed fixed.
// Measured with this seed for s = 0.8 to 1.2: from 10^5 tokens 0.735,
// 0.843, 0.933, 1.052, 1.177; from 10^6 0.780, 0.874, 0.988, 1.079, 1.190;
// from 10^7 0.791, 0.884, 0.989, 1.085, 1.189. The finite vocabulary pulls
// the exponent down, the more the smaller the sample: a bias the standard
// error (0.003 to 0.04 here) does not include.
TEST(PowerLawFit, ZipfSamplesGiveTheirExponent) {
  struct Size {
    std::uint64_t tokens;
    double within;
  };
  for (Size size : {Size{100000, 0.08}, Size{1000000, 0.03}, Size{10000000, 0.02}})
    for (double s : kExponents) {
      const std::vector<std::uint32_t> counts = zipf_sample(s, 200000, size.tokens, 1);
      std::optional<PowerLawFit> fit = fit_power_law(count_runs(counts));
      ASSERT_TRUE(fit);
      EXPECT_NEAR(fit->exponent(), s, size.within) << size.tokens << " tokens, s = " << s;
      EXPECT_GT(fit->exponent_se(), 0);
      EXPECT_LT(fit->exponent_se(), 0.05);
    }
}

}  // namespace
}  // namespace wrdfrq::report
