/*
 * Keeps the one stack of active steps that all StepGuards share, and copies it out innermost
 * first.
 */
#include "values/call_chain.h"

#include <algorithm>
#include <iterator>

namespace wrdfrq {

namespace call_chain_detail {
constinit StepStack active_steps;

void StepStack::grow() {
  const std::size_t capacity = capacity_ == 0 ? 64 : 2 * capacity_;
  // Allocated before any member changes, so a throwing new leaves the stack intact.
  CallStep* steps = new CallStep[capacity];
  std::copy(steps_, steps_ + size_, steps);
  delete[] steps_;
  steps_ = steps;
  capacity_ = capacity;
}
}  // namespace call_chain_detail

std::vector<CallStep> call_chain() {
  const call_chain_detail::StepStack& steps = call_chain_detail::active_steps;
  return {std::make_reverse_iterator(steps.end()), std::make_reverse_iterator(steps.begin())};
}

}  // namespace wrdfrq
