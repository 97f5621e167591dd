/*
 * Builds the shared progress counters on first use, as a function-local static.
 */
#include "values/work_meter.h"

namespace wrdfrq {

WorkMeter& work_meter() {
  static WorkMeter meter;
  return meter;
}

}  // namespace wrdfrq
