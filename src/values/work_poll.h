// The regular look at the keyboard while the stages work. Long loops in the
// stores call work_tick(); it is cheap (a counter and, every so often, a
// clock read) and calls the installed poll about every 50 ms, so a cancel key
// is honoured promptly. The program frame installs the console's key poll.
#pragma once

#include <chrono>
#include <cstdint>

namespace wrdfrq {

using WorkPoll = void (*)();
void set_work_poll(WorkPoll poll);
// The clock the interval is measured on: the steady clock, unless a test
// installed another (nullptr: back to the steady clock). Returns the
// previous one; install it before set_work_poll, which starts the interval.
using WorkClock = std::chrono::steady_clock::time_point (*)();
WorkClock set_work_clock(WorkClock clock);
// True when it called the installed poll: whatever the poll may do (close
// tables, end the run) can only have happened then.
bool work_tick();
// Ticks since the process began: a measure of the work done, for progress.
std::uint64_t work_ticks();

}  // namespace wrdfrq
