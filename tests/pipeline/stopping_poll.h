// A run stopped part of the way, and every file it leaves: for the tests
// that compare a shortcut with the general way also in runs that stop.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tables/commands.h"
#include "tables/work_area.h"
#include "values/work_poll.h"

namespace wrdfrq::testing {

// Thrown by the poll where the run is to stop.
struct Stopped {};

// While alive, the work poll is called at every 256th tick (its clock a
// second on at every read) and throws Stopped at its `stop_at`-th call (0:
// never).
class StoppingPoll {
 public:
  explicit StoppingPoll(int stop_at) {
    stop_at_ = stop_at;
    polls_ = 0;
    previous_clock_ = set_work_clock(&now);
    set_work_poll(&poll);
  }
  ~StoppingPoll() {
    set_work_poll(nullptr);
    set_work_clock(previous_clock_);
  }
  StoppingPoll(const StoppingPoll&) = delete;
  StoppingPoll& operator=(const StoppingPoll&) = delete;

 private:
  static std::chrono::steady_clock::time_point now() { return now_ += std::chrono::seconds(1); }
  static void poll() {
    if (++polls_ == stop_at_) throw Stopped{};
  }

  static inline std::chrono::steady_clock::time_point now_{};
  static inline int polls_ = 0;
  static inline int stop_at_ = 0;
  WorkClock previous_clock_ = nullptr;
};

// Runs stage with the work areas' shortcuts on or off, stopped at the
// poll's stop_at-th call (0: never), then closes every area with the poll
// gone and the shortcuts on again; says whether the stage was stopped.
template <class Stage>
bool run_stopped_at(int stop_at, bool shortcuts, Stage&& stage) {
  WorkArea::allow_shortcuts(shortcuts);
  bool stopped = false;
  {
    StoppingPoll poll(stop_at);
    try {
      stage();
    } catch (const Stopped&) {
      stopped = true;
    }
  }
  close_all_areas();
  WorkArea::allow_shortcuts(true);
  return stopped;
}

// Every file of the current directory, by name.
inline std::map<std::string, std::string> all_files() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

inline void remove_all_files() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove(entry.path());
}

}  // namespace wrdfrq::testing
