// The chain of active operations and procedures shown in the error and cancel
// reports ("Called from NAME(N)"). Every stage procedure and every table or
// index command pushes a named step for its duration with a StepGuard.
#pragma once

#include <source_location>
#include <string>
#include <vector>

namespace wrdfrq {

struct CallStep {
  const char* name;  // static text: "MAIN", "WRDFRQ", "DBUSEAREA", ...
  int position;      // a line number of the step's source
};

class StepGuard {
 public:
  explicit StepGuard(const char* name,
                     std::source_location where = std::source_location::current());
  ~StepGuard();
  StepGuard(const StepGuard&) = delete;
  StepGuard& operator=(const StepGuard&) = delete;
};

// The active steps, innermost first (MAIN, when active, is last).
std::vector<CallStep> call_chain();

}  // namespace wrdfrq
