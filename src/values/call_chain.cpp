#include "values/call_chain.h"

namespace wrdfrq {

namespace {
// Innermost step last; the reports read it backwards.
std::vector<CallStep>& steps() {
  static std::vector<CallStep> chain;
  return chain;
}
}  // namespace

StepGuard::StepGuard(const char* name, std::source_location where) {
  steps().push_back({name, static_cast<int>(where.line())});
}

StepGuard::~StepGuard() { steps().pop_back(); }

std::vector<CallStep> call_chain() {
  return {steps().rbegin(), steps().rend()};
}

}  // namespace wrdfrq
