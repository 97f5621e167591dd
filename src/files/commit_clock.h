// Time the process has spent blocked committing files to storage, summed
// over every commit through the host file layer. Read by the stage figures
// of the benchmarks; keeping it costs two clock reads per commit.
#pragma once

#include <cstdint>

namespace wrdfrq {

struct CommitTotals {
  std::uint64_t nanoseconds = 0;
  std::uint64_t commits = 0;
};

CommitTotals commit_totals();
void add_commit_time(std::uint64_t nanoseconds);

}  // namespace wrdfrq
