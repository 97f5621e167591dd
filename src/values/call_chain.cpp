/*
 * Keeps the program-wide stack of steps and copies it out reversed, innermost step first.
 */
#include "values/call_chain.h"

namespace wrdfrq {

namespace call_chain_detail {
constinit std::vector<CallStep> active_steps;
}  // namespace call_chain_detail

std::vector<CallStep> call_chain() {
  return {call_chain_detail::active_steps.rbegin(), call_chain_detail::active_steps.rend()};
}

}  // namespace wrdfrq
