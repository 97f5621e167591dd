// Lists whose counts follow a Zipf law, for the tests of the exponent: the
// exact lists count = floor(C / r^s + 0.5), and samples drawn with a fixed
// seed from a Zipf law over a finite vocabulary.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "report/figures/list_figures.h"

namespace wrdfrq::report::testing {

// count = floor(C / r^s + 0.5) for r = 1, 2, ... up to the last rank with a
// count of at least 1. The count falls with the rank, so each run of equal
// counts is found by galloping and halving rather than rank by rank
// (C = 10^6 with s = 0.8 has 75 million ranks).
inline std::vector<CountRun> power_law_runs(double c, double s) {
  auto count_at = [&](std::uint64_t r) {
    return static_cast<std::uint32_t>(std::floor(c / std::pow(static_cast<double>(r), s) + 0.5));
  };
  std::vector<CountRun> runs;
  for (std::uint64_t r = 1; count_at(r) >= 1;) {
    const std::uint32_t count = count_at(r);
    std::uint64_t last = r, step = 1;  // count_at(last) == count
    while (count_at(last + step) == count) last += step, step *= 2;
    for (; step > 0; step /= 2)
      if (count_at(last + step) == count) last += step;
    runs.push_back({count, last - r + 1});
    r = last + 1;
  }
  return runs;
}

inline std::uint64_t ranks_of(const std::vector<CountRun>& runs) {
  std::uint64_t ranks = 0;
  for (const CountRun& run : runs) ranks += run.ranks;
  return ranks;
}

// A uniform double in [0, 1) from the generator's 53 high bits: the same on
// every standard library, unlike the library's distributions.
inline double uniform(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1p-53; }

// `tokens` draws from P(r) proportional to r^-s over ranks 1..vocabulary,
// by Walker's alias method; the counts of the words drawn, most frequent
// first.
inline std::vector<std::uint32_t> zipf_sample(double s, std::uint32_t vocabulary, std::uint64_t tokens,
                                              std::uint64_t seed) {
  std::vector<double> weight(vocabulary);
  double total = 0;
  for (std::uint32_t r = 0; r < vocabulary; ++r) total += weight[r] = std::pow(r + 1.0, -s);
  std::vector<double> chance(vocabulary);
  std::vector<std::uint32_t> alias(vocabulary), small, large;
  for (std::uint32_t r = 0; r < vocabulary; ++r) {
    chance[r] = weight[r] * vocabulary / total;
    (chance[r] < 1 ? small : large).push_back(r);
  }
  while (!small.empty() && !large.empty()) {
    const std::uint32_t little = small.back(), big = large.back();
    small.pop_back();
    alias[little] = big;
    chance[big] -= 1 - chance[little];
    if (chance[big] < 1) {
      large.pop_back();
      small.push_back(big);
    }
  }
  for (std::uint32_t r : small) chance[r] = 1;
  for (std::uint32_t r : large) chance[r] = 1;
  std::mt19937_64 random(seed);
  std::vector<std::uint32_t> counts(vocabulary);
  for (std::uint64_t i = 0; i < tokens; ++i) {
    const double u = uniform(random) * vocabulary;
    const auto column = static_cast<std::uint32_t>(u);
    ++counts[u - column < chance[column] ? column : alias[column]];
  }
  std::erase(counts, 0u);
  std::sort(counts.begin(), counts.end(), std::greater<>());
  return counts;
}

}  // namespace wrdfrq::report::testing
