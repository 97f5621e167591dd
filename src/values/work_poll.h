// The regular look at the keyboard while the stages work. Long loops in the
// stores call work_tick(); it is cheap (a counter and, every so often, a
// clock read) and calls the installed poll about every 50 ms, so a cancel key
// is honoured promptly. The program frame installs the console's key poll.
#pragma once

#include <cstdint>

namespace wrdfrq {

using WorkPoll = void (*)();
void set_work_poll(WorkPoll poll);
void work_tick();
// Ticks since the process began: a measure of the work done, for progress.
std::uint64_t work_ticks();

}  // namespace wrdfrq
