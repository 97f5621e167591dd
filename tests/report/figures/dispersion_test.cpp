// Dispersion and the moving type/token ratio against figures worked out by
// hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "report/figures/dispersion.h"

namespace wrdfrq::report {
namespace {

TEST(Dispersion, PartsAreCutAsThePositionsFall) {
  EXPECT_EQ(part_starts(20), (std::vector<std::uint64_t>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}));
  // 25 positions: part floor(10 (i - 1) / 25) + 1 gives sizes 3, 2, 3, 2, ...
  EXPECT_EQ(part_sizes(part_starts(25)), (std::vector<std::uint64_t>{3, 2, 3, 2, 3, 2, 3, 2, 3, 2}));
  for (std::uint64_t i = 1; i <= 25; ++i) {
    const std::vector<std::uint64_t> starts = part_starts(25);
    const std::uint64_t part = 10 * (i - 1) / 25;
    EXPECT_TRUE(starts[part] <= i - 1 && i - 1 < starts[part + 1]) << i;
  }
  EXPECT_EQ(part_starts(4), (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(part_starts(0), (std::vector<std::uint64_t>{0}));
}

TEST(Dispersion, HandComputedCases) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> v;
    std::uint64_t positions;
    std::uint32_t range;
    std::optional<double> dp, dp_norm, d;
  };
  const Case cases[] = {
      // 20 positions, parts of 2: all 4 in part 1. DP = 0.5 (0.9 + 9 x 0.1);
      // relative frequencies 2, 0, ...: mean 0.2, sd 0.6, D = 1 - 3 / 3.
      {"in one part", {4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 20, 1, 0.9, 1.0, 0.0},
      {"spread evenly", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 20, 10, 0.0, 0.0, 1.0},
      // 25 positions: parts of 3 and 2. All 5 in the first (share 0.12):
      // DP = 0.5 (0.88 + 0.88) = 0.88, DP_norm = 0.88 / 0.92;
      // relative frequencies 5/3, 0, ...: mean 1/6, sd 1/2, D = 0.
      {"in one part of unequal parts", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 25, 1, 0.88, 0.88 / 0.92, 0.0},
      {"as the unequal parts are", {3, 2, 3, 2, 3, 2, 3, 2, 3, 2}, 25, 10, 0.0, 0.0, 1.0},
      // Twice as dense in the small parts: v = 3, 4, ... over 3, 2, ...;
      // f = 35; DP = 0.5 x 5 x (|3/35 - 0.12| + |4/35 - 0.08|) = 0.5 x 5 x 0.0686 = 0.171428...;
      // relative frequencies 1, 2, ...: mean 1.5, sd 0.5, D = 1 - (1/3)/3.
      {"denser in the small parts", {3, 4, 3, 4, 3, 4, 3, 4, 3, 4}, 25, 10, 0.5 * 5 * (0.12 - 3.0 / 35 + 4.0 / 35 - 0.08),
       0.5 * 5 * (0.12 - 3.0 / 35 + 4.0 / 35 - 0.08) / 0.92, 1 - (1.0 / 3) / 3},
      // N = 4 < 10: four parts of one. Positions 1 and 2:
      // DP = 0.5 (0.25 + 0.25 + 0.25 + 0.25) = 0.5, DP_norm = 0.5 / 0.75;
      // relative frequencies 1, 1, 0, 0: mean 0.5, sd 0.5, D = 1 - 1 / sqrt(3).
      {"fewer than ten positions", {1, 1, 0, 0}, 4, 2, 0.5, 0.5 / 0.75, 1 - 1 / std::sqrt(3.0)},
      // One position, one part: DP 0 and nothing else.
      {"one position", {1}, 1, 1, 0.0, std::nullopt, std::nullopt},
      {"no occurrence", {0, 0}, 2, 0, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint64_t> sizes = part_sizes(part_starts(c.positions));
    const Dispersion got = dispersion(c.v, sizes);
    EXPECT_EQ(got.range, c.range);
    for (auto [got_value, wanted] : {std::pair{got.dp, c.dp}, {got.dp_norm, c.dp_norm}, {got.juilland_d, c.d}}) {
      ASSERT_EQ(got_value.has_value(), wanted.has_value());
      if (wanted) {
        EXPECT_NEAR(*got_value, *wanted, 1e-12);
      }
    }
  }
}

// Several texts as the parts: two texts of 18 and 35 tokens, s = (18/53,
// 35/53) = (0.33962, 0.66038). By hand, DP = (|v1 - s1| + |v2 - s2|) / 2:
//   10 and 30: v = (0.25, 0.75), (0.08962 + 0.08962) / 2 = 0.08962;
//   6 and 0:  v = (1, 0), (0.66038 + 0.66038) / 2 = 0.66038;
//   2 and 4:  v = (1/3, 2/3), (0.00629 + 0.00629) / 2 = 0.00629;
//   0 and 1:  v = (0, 1), 0.33962.
TEST(Dispersion, OverTextsOfUnequalSizes) {
  const std::vector<std::uint64_t> tokens = {18, 35};
  struct Case {
    std::vector<std::uint32_t> counts;
    std::uint32_t range;
    double dp;
  };
  const Case cases[] = {
      {{10, 30}, 2, 0.0896226}, {{6, 0}, 1, 0.6603774}, {{2, 4}, 2, 0.0062893}, {{0, 1}, 1, 0.3396226}};
  for (const Case& c : cases) {
    const Dispersion d = dispersion(c.counts, tokens);
    EXPECT_EQ(d.range, c.range) << c.counts[0] << " " << c.counts[1];
    ASSERT_TRUE(d.dp.has_value());
    EXPECT_NEAR(*d.dp, c.dp, 1e-7) << c.counts[0] << " " << c.counts[1];
  }
  // Spread as the texts' sizes are: 0; all in the smallest of three texts
  // (s = 0.1, 0.3, 0.6): 1 - 0.1 = 0.9, the largest DP can be.
  const std::vector<std::uint64_t> three = {100, 300, 600};
  EXPECT_NEAR(*dispersion(std::vector<std::uint32_t>{1, 3, 6}, three).dp, 0, 1e-15);
  EXPECT_NEAR(*dispersion(std::vector<std::uint32_t>{5, 0, 0}, three).dp, 0.9, 1e-15);
  EXPECT_EQ(dispersion(std::vector<std::uint32_t>{5, 0, 0}, three).range, 1u);
}

TEST(MovingTypeTokenRatio, HandComputedCases) {
  // a b a c c, windows of 3: (a b a) 2 types, (b a c) 3, (a c c) 2: 7 / 9.
  MovingTypeTokenRatio three(3);
  for (std::uint32_t word : {0, 1, 0, 2, 2}) three.add(word);
  EXPECT_NEAR(*three.value(), 7.0 / 9, 1e-12);
  // Shorter than a window: the plain ratio, 2 types in 3 tokens.
  MovingTypeTokenRatio five(5);
  EXPECT_FALSE(five.value());
  for (std::uint32_t word : {7, 1, 7}) five.add(word);
  EXPECT_NEAR(*five.value(), 2.0 / 3, 1e-12);
  // Exactly one window: its ratio.
  five.add(3);
  five.add(1);
  EXPECT_NEAR(*five.value(), 3.0 / 5, 1e-12);
  // All different with the default window of 1,000: 1 throughout.
  MovingTypeTokenRatio all;
  for (std::uint32_t word = 0; word < 3000; ++word) all.add(word);
  EXPECT_DOUBLE_EQ(*all.value(), 1.0);
}

// The text in pieces, each given the window - 1 tokens before it first:
// the merged windows are the whole text's, to the bit, wherever it is cut
// (a piece shorter than a window, a cut before the first whole window).
TEST(MovingTypeTokenRatio, PiecesMergedAreTheWholeText) {
  // a b a c c d, windows of 3 cut after 4 tokens: (a b a) (b a c) in the
  // first piece, (a c c) (c c d) in the second, given "a c" first: 9 / 12.
  MovingTypeTokenRatio first(3), second(3);
  for (std::uint32_t word : {0, 1, 0, 2}) first.add(word);
  for (std::uint32_t word : {0, 2}) second.add_before(word);
  for (std::uint32_t word : {2, 3}) second.add(word);
  first.merge(second);
  EXPECT_NEAR(*first.value(), 9.0 / 12, 1e-12);
  EXPECT_EQ(first.tokens(), 6u);

  std::vector<std::uint32_t> text(5000);
  std::uint32_t seed = 11;
  for (std::uint32_t& word : text) word = (seed = seed * 1103515245u + 12345u) >> 16 & 511;
  MovingTypeTokenRatio whole;
  for (std::uint32_t word : text) whole.add(word);
  for (const std::vector<std::size_t>& cuts : std::vector<std::vector<std::size_t>>{
           {0, 2500, 5000}, {0, 400, 1300, 1301, 5000}, {0, 999, 1000, 4999, 5000}, {0, 1, 2, 3, 5000}}) {
    MovingTypeTokenRatio merged;
    for (std::size_t p = 0; p + 1 < cuts.size(); ++p) {
      MovingTypeTokenRatio piece;
      for (std::size_t i = cuts[p] > kMattrWindow - 1 ? cuts[p] - (kMattrWindow - 1) : 0; i < cuts[p]; ++i)
        piece.add_before(text[i]);
      for (std::size_t i = cuts[p]; i < cuts[p + 1]; ++i) piece.add(text[i]);
      if (p == 0)
        merged = piece;
      else
        merged.merge(piece);
    }
    EXPECT_EQ(*merged.value(), *whole.value()) << cuts[1];
    EXPECT_EQ(merged.tokens(), 5000u);
  }
}

}  // namespace
}  // namespace wrdfrq::report
