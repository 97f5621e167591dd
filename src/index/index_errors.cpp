/*
 * Builds driver error records, which a caller may still adjust, such as by offering retry, before
 * raising them.
 */
#include "index/index_errors.h"

#include <utility>

namespace wrdfrq::ntx {

ErrorRecord driver_error(int generic_code, DriverCode sub_code, std::string file_name, int os_code) {
  ErrorRecord r;
  r.severity = 2;
  r.generic_code = generic_code;
  r.subsystem = kTableDriver;
  r.sub_code = static_cast<int>(sub_code);
  r.file_name = std::move(file_name);
  r.os_code = os_code;
  return r;
}

// The handler's answer is dropped, so callers keep track of the failure themselves.
void raise_fatal(ErrorRecord record) { raise_error(record); }

}  // namespace wrdfrq::ntx
