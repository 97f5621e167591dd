// The chain of active operations and procedures shown in the error and cancel
// reports ("Called from NAME(N)"). Every stage procedure and every table or
// index command pushes a named step for its duration with a StepGuard.
#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <vector>

namespace wrdfrq {

struct CallStep {
  const char* name;  // static text: "MAIN", "WRDFRQ", "DBUSEAREA", ...
  int position;      // a line number of the step's source
};

namespace call_chain_detail {
// Innermost step last; the reports read it backwards. Pushed and popped
// inline, only the growing of its room out of line: a walk names a step for
// every record it moves over.
class StepStack {
 public:
  constexpr StepStack() = default;
  ~StepStack() { delete[] steps_; }
  StepStack(const StepStack&) = delete;
  StepStack& operator=(const StepStack&) = delete;

  void push(CallStep step) {
    if (size_ == capacity_) grow();
    steps_[size_++] = step;
  }
  void pop() { --size_; }
  const CallStep* begin() const { return steps_; }
  const CallStep* end() const { return steps_ + size_; }

 private:
  [[gnu::noinline]] void grow();

  CallStep* steps_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
extern constinit StepStack active_steps;
}  // namespace call_chain_detail

class StepGuard {
 public:
  explicit StepGuard(const char* name, std::source_location where = std::source_location::current()) {
    call_chain_detail::active_steps.push({name, static_cast<int>(where.line())});
  }
  ~StepGuard() { call_chain_detail::active_steps.pop(); }
  StepGuard(const StepGuard&) = delete;
  StepGuard& operator=(const StepGuard&) = delete;
};

// The active steps, innermost first (MAIN, when active, is last).
std::vector<CallStep> call_chain();

}  // namespace wrdfrq
