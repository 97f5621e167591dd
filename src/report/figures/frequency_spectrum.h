// The frequency spectrum of a list: how many types have each count.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace wrdfrq::report {

// Ranks equal in count, most frequent first: a list of a million words has
// a few thousand of them.
struct CountRun {
  std::uint32_t count;
  std::uint64_t ranks;
};
std::vector<CountRun> count_runs(std::span<const std::uint32_t> ranked_counts);

}  // namespace wrdfrq::report
