// The errors of the index store, raised through the one error path.
#pragma once

#include <string>

#include "tables/driver_codes.h"
#include "values/error.h"

namespace wrdfrq::ntx {

// The index's own sub-codes, and the driver's it shares with the tables.
namespace sub_code {
using wrdfrq::sub_code::kCorruption;
using wrdfrq::sub_code::kRead;
using wrdfrq::sub_code::kWrite;
inline constexpr DriverCode kCreate{1006};
inline constexpr DriverCode kKeyType{1026};
inline constexpr DriverCode kSortCreate{1060};
inline constexpr DriverCode kSortWrite{1061};
inline constexpr DriverCode kSortRead{1062};
inline constexpr DriverCode kNotIndexed{1201};
}  // namespace sub_code

// A driver error (kTableDriver) of severity 2 with neither retry nor default.
ErrorRecord driver_error(int generic_code, DriverCode sub_code, std::string file_name, int os_code = 0);
// Raises a record that offers neither retry nor default; returns only when a
// handler that does not end the program answers anyway (tests).
void raise_fatal(ErrorRecord record);

}  // namespace wrdfrq::ntx
