#include "report/figures/hurwitz_zeta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace wrdfrq::report {
namespace {

constexpr double kTolerance = 1e-13;  // relative, as the header states

void expect_close(double got, double want, const char* what) {
  EXPECT_LE(std::abs(got - want), kTolerance * std::abs(want)) << what << ": " << got << " against " << want;
}

// Published values of the Riemann zeta function zeta(s) = zeta(s, 1), its
// derivatives, and closed forms of zeta(s, 1/2) = (2^s - 1) zeta(s) and
// zeta(2, 1/4) = pi^2 + 8 G (G Catalan's constant).
TEST(HurwitzZeta, PublishedValues) {
  const double pi = std::numbers::pi;
  const double catalan = 0.91596559417721901505;
  struct Case {
    double s, q, want;
    const char* what;
  };
  const Case values[] = {
      {2, 1, pi * pi / 6, "zeta(2)"},
      {4, 1, std::pow(pi, 4) / 90, "zeta(4)"},
      {3, 1, 1.2020569031595942854, "zeta(3), Apery's constant"},
      {1.5, 1, 2.6123753486854883433, "zeta(3/2)"},
      {2, 0.5, pi * pi / 2, "zeta(2, 1/2)"},
      {3, 0.5, 7 * 1.2020569031595942854, "zeta(3, 1/2)"},
      {2, 0.25, pi * pi + 8 * catalan, "zeta(2, 1/4)"},
      {2, 2, pi * pi / 6 - 1, "zeta(2, 2)"},
  };
  for (const Case& c : values) expect_close(hurwitz_zeta(c.s, c.q).value, c.want, c.what);

  expect_close(hurwitz_zeta(2, 1).first, -0.93754825431584375370, "zeta'(2)");
  expect_close(hurwitz_zeta(2, 1).second, 1.98928023429890102342, "zeta''(2)");
  expect_close(hurwitz_zeta(3, 1).first, -0.19812624288563685333, "zeta'(3)");
}

// zeta(s, q) = q^-s + zeta(s, q + 1), and the same for the derivatives
// (-ln q q^-s and ln^2 q q^-s): across the sizes of q the counts take, and
// near s = 1, where the sum is largest.
TEST(HurwitzZeta, RecurrenceHoldsFromSmallToLargeQ) {
  for (double s : {1.001, 1.05, 1.5, 2.0, 3.3, 8.0, 20.0})
    for (double q : {0.5, 1.0, 7.0, 11.5, 13.0, 100.0, 4096.0, 1e6}) {
      const SeriesJet here = hurwitz_zeta(s, q), next = hurwitz_zeta(s, q + 1);
      const double power = std::pow(q, -s), ln = std::log(q);
      expect_close(here.value, power + next.value, "value");
      if (q != 1) {
        expect_close(here.first, -ln * power + next.first, "first derivative");
        expect_close(here.second, ln * ln * power + next.second, "second derivative");
      }
    }
}

// The logarithm holds where zeta itself underflows, and agrees with it where
// both are finite: ln zeta(s, q) ~ (1 - s) ln q - ln(s - 1) for a large q.
TEST(HurwitzZeta, LogarithmAgreesAndDoesNotUnderflow) {
  for (double s : {1.2, 2.5, 6.0})
    for (double q : {0.5, 3.0, 250.0}) {
      const SeriesJet z = hurwitz_zeta(s, q), l = log_hurwitz_zeta(s, q);
      EXPECT_NEAR(l.value, std::log(z.value), 1e-13 * std::max(1.0, std::abs(l.value)));
      expect_close(l.first, z.first / z.value, "zeta'/zeta");
      expect_close(l.second, z.second / z.value - (z.first / z.value) * (z.first / z.value), "(ln zeta)''");
      EXPECT_NEAR(log_hurwitz_zeta_value(s, q), l.value, 1e-13 * std::max(1.0, std::abs(l.value)));
    }
  EXPECT_EQ(hurwitz_zeta(40, 1e9).value, 0.0);  // 10^-360 underflows
  const double q = 1e9, s = 40;
  const double log_value = log_hurwitz_zeta(s, q).value;
  EXPECT_TRUE(std::isfinite(log_value));
  EXPECT_NEAR(log_value, (1 - s) * std::log(q) - std::log(s - 1), 1e-6);
}

}  // namespace
}  // namespace wrdfrq::report
