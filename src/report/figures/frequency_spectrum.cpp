/*
 * Condenses a ranked list into runs of equal counts, from which K is summed in whole numbers.
 */
#include "report/figures/frequency_spectrum.h"

namespace wrdfrq::report {

// Neighbours alone are compared, so equal counts must be adjacent.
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

YulesK yules_k(std::span<const CountRun> runs) {
  Wide tokens = 0, squares = 0;
  for (const CountRun& run : runs) {
    tokens += Wide{run.count} * run.ranks;
    squares += Wide{run.count} * run.count * run.ranks;
  }
  // Counts 3, 1, 1 give 5 tokens and squares 11, so 60000 / 25.
  return {(squares - tokens) * 10000, tokens * tokens};
}

}  // namespace wrdfrq::report
