// The frequency spectrum of a list: how many types have each count.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "report/figures/number_format.h"

namespace wrdfrq::report {

// Ranks equal in count, most frequent first: a list of a million words has
// a few thousand of them.
struct CountRun {
  std::uint32_t count;
  std::uint64_t ranks;
};
std::vector<CountRun> count_runs(std::span<const std::uint32_t> ranked_counts);

// Yule's characteristic K from the frequency spectrum (V_m types seen m
// times, N tokens): K = 10^4 (sum over m of m^2 V_m - N) / N^2. It is
// 10^4 times the chance, less a term for drawing the same token twice, that
// two tokens drawn at random are the same word, and unlike the type/token
// ratio it does not fall as a text grows. Kept as the exact fraction.
struct YulesK {
  Wide numerator = 0, denominator = 0;  // no K when the denominator is 0
};
YulesK yules_k(std::span<const CountRun> runs);

}  // namespace wrdfrq::report
