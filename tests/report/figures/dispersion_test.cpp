#include "report/figures/dispersion.h"

#include <gtest/gtest.h>

namespace wrdfrq::report {
namespace {

// Two texts of 18 and 35 tokens: s = (18/53, 35/53) = (0.33962, 0.66038).
// By hand, DP = (|v1 - s1| + |v2 - s2|) / 2:
//   10 and 30: v = (0.25, 0.75), (0.08962 + 0.08962) / 2 = 0.08962;
//   6 and 0:  v = (1, 0), (0.66038 + 0.66038) / 2 = 0.66038;
//   2 and 4:  v = (1/3, 2/3), (0.00629 + 0.00629) / 2 = 0.00629;
//   0 and 1:  v = (0, 1), 0.33962.
TEST(Dispersion, RangeAndDpByHand) {
  const std::vector<std::uint64_t> tokens = {18, 35};
  const std::vector<double> shares = text_shares(tokens);
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_NEAR(shares[0], 18.0 / 53, 1e-15);
  struct Case {
    std::vector<std::uint32_t> counts;
    std::uint32_t range;
    double dp;
  };
  const Case cases[] = {
      {{10, 30}, 2, 0.0896226}, {{6, 0}, 1, 0.6603774}, {{2, 4}, 2, 0.0062893}, {{0, 1}, 1, 0.3396226},
      {{0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    const Dispersion d = dispersion(c.counts, shares);
    EXPECT_EQ(d.range, c.range) << c.counts[0] << " " << c.counts[1];
    EXPECT_NEAR(d.dp, c.dp, 1e-7) << c.counts[0] << " " << c.counts[1];
  }
}

// Spread as the texts' sizes are: 0; all in the smallest of three texts
// (s = 0.1, 0.3, 0.6): 1 - 0.1 = 0.9, the largest DP can be.
TEST(Dispersion, ItsBounds) {
  const std::vector<std::uint64_t> tokens = {100, 300, 600};
  const std::vector<double> shares = text_shares(tokens);
  EXPECT_NEAR(dispersion(std::vector<std::uint32_t>{1, 3, 6}, shares).dp, 0, 1e-15);
  EXPECT_NEAR(dispersion(std::vector<std::uint32_t>{5, 0, 0}, shares).dp, 0.9, 1e-15);
  EXPECT_EQ(dispersion(std::vector<std::uint32_t>{5, 0, 0}, shares).range, 1u);
  EXPECT_EQ(text_shares(std::vector<std::uint64_t>{0, 0}), (std::vector<double>{0, 0}));
}

}  // namespace
}  // namespace wrdfrq::report
