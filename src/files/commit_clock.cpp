/*
 * Keeps two process-wide counters that threads can add to without a lock; the two are read one
 * after the other, so a reader may catch a commit half added.
 */
#include "files/commit_clock.h"

#include <atomic>

namespace wrdfrq {

namespace {
std::atomic<std::uint64_t> total_nanoseconds{0};
std::atomic<std::uint64_t> total_commits{0};
}  // namespace

CommitTotals commit_totals() {
  return {total_nanoseconds.load(std::memory_order_relaxed),
          total_commits.load(std::memory_order_relaxed)};
}

void add_commit_time(std::uint64_t nanoseconds) {
  total_nanoseconds.fetch_add(nanoseconds, std::memory_order_relaxed);
  total_commits.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace wrdfrq
