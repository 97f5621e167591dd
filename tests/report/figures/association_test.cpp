// The collocation measures against 2x2 tables worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "report/figures/association.h"

namespace wrdfrq::report {
namespace {

TEST(Association, HandComputedTables) {
  struct Case {
    std::uint64_t o, r1, fc, fn, n;
    double expected, mi, t, log_dice, g2;
  };
  const Case cases[] = {
      // O11..O22 = 5, 5, 15, 75; E = 2, 8, 18, 72.
      // G2 = 2 [5 ln(5/2) + 5 ln(5/8) + 15 ln(15/18) + 75 ln(75/72)].
      {5, 10, 20, 4, 100, 2.0, std::log2(2.5), 3 / std::sqrt(5.0), 14 + std::log2(10.0 / 24),
       2 * (5 * std::log(2.5) + 5 * std::log(5.0 / 8) + 15 * std::log(15.0 / 18) + 75 * std::log(75.0 / 72))},
      // O22 = 0: its term is 0. O = 2, 4, 6, 0; E = 4, 2, 4, 2.
      {2, 6, 8, 3, 12, 4.0, -1.0, -2 / std::sqrt(2.0), 14 + std::log2(4.0 / 11),
       2 * (2 * std::log(0.5) + 4 * std::log(2.0) + 6 * std::log(1.5))},
      // Observed as expected: MI, t and G2 are 0.
      {1, 4, 2, 3, 8, 1.0, 0.0, 0.0, 14 + std::log2(2.0 / 5), 0.0},
  };
  for (const Case& c : cases) {
    const Association got = associate(c.o, c.r1, c.fc, c.fn, c.n);
    EXPECT_NEAR(got.expected, c.expected, 1e-12);
    EXPECT_NEAR(got.mi, c.mi, 1e-12);
    EXPECT_NEAR(got.t_score, c.t, 1e-12);
    EXPECT_NEAR(got.log_dice, c.log_dice, 1e-12);
    EXPECT_NEAR(got.log_likelihood, c.g2, 1e-9);
  }
}

}  // namespace
}  // namespace wrdfrq::report
