#include "values/work_poll.h"

#include <chrono>

namespace wrdfrq {

namespace {
WorkPoll g_poll = nullptr;
unsigned g_ticks = 0;
std::uint64_t g_all_ticks = 0;
std::chrono::steady_clock::time_point g_last_poll{};
WorkClock g_clock = &std::chrono::steady_clock::now;
// The clock is read once per this many ticks; a tick is a record or a block.
constexpr unsigned kTicksPerClockRead = 256;
constexpr auto kPollInterval = std::chrono::milliseconds(50);
}  // namespace

void set_work_poll(WorkPoll poll) {
  g_poll = poll;
  g_ticks = 0;
  g_last_poll = g_clock();
}

WorkClock set_work_clock(WorkClock clock) {
  WorkClock previous = g_clock;
  g_clock = clock != nullptr ? clock : &std::chrono::steady_clock::now;
  return previous;
}

std::uint64_t work_ticks() { return g_all_ticks; }

bool work_tick() {
  ++g_all_ticks;
  if (g_poll == nullptr || ++g_ticks < kTicksPerClockRead) return false;
  g_ticks = 0;
  auto now = g_clock();
  if (now - g_last_poll < kPollInterval) return false;
  g_last_poll = now;
  g_poll();
  return true;
}

}  // namespace wrdfrq
