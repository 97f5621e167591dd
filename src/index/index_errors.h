// The errors of the index store, raised through the one error path.
#pragma once

#include <string>

#include "tables/driver_codes.h"
#include "values/error.h"

namespace wrdfrq::ntx {

// A driver error (kTableDriver) of severity 2 with neither retry nor default;
// the index's sub-codes are the driver's (sub_code::kSortRead, driver_codes.h).
ErrorRecord driver_error(int generic_code, DriverCode sub_code, std::string file_name, int os_code = 0);
// Raises a record that offers neither retry nor default; returns only when a
// handler that does not end the program answers anyway (tests).
void raise_fatal(ErrorRecord record);

}  // namespace wrdfrq::ntx
