// How far the long operations of the stores have come (today the index
// builds), for the progress shown while the stages work: two process-wide
// counters of steps, those expected and those done, that only grow. An
// operation announces its steps when it begins, advances as it goes (a
// counter added to every so many records, never per record by call) and
// ends, which counts whatever it left undone; a reader takes the counters
// at a moment of its own and compares the growth since. An operation given
// up on a failure leaves its rest undone until the next one begins.
#pragma once

#include <cstdint>

namespace wrdfrq {

class WorkMeter {
 public:
  // An operation of `steps` steps begins (it ends any before it).
  void begin(std::uint64_t steps) {
    end();
    expected_ += steps;
    operation_end_ = done_ + steps;
  }
  // The operation under way finds `steps` more steps to do.
  void expect_more(std::uint64_t steps) {
    expected_ += steps;
    operation_end_ += steps;
  }
  void advance(std::uint64_t steps) { done_ += steps; }
  // The operation under way is done: every step it announced counts.
  void end() {
    if (done_ < operation_end_) done_ = operation_end_;
  }

  std::uint64_t expected() const { return expected_; }
  std::uint64_t done() const { return done_; }

 private:
  std::uint64_t expected_ = 0;
  std::uint64_t done_ = 0;
  std::uint64_t operation_end_ = 0;  // done_ once the operation under way is through
};

// The one meter of the process.
WorkMeter& work_meter();

}  // namespace wrdfrq
