#include "report/figures/frequency_spectrum.h"

namespace wrdfrq::report {

std::vector<CountRun> count_runs(std::span<const std::uint32_t> ranked_counts) {
  std::vector<CountRun> runs;
  for (std::uint32_t count : ranked_counts) {
    if (!runs.empty() && runs.back().count == count)
      ++runs.back().ranks;
    else
      runs.push_back({count, 1});
  }
  return runs;
}

}  // namespace wrdfrq::report
