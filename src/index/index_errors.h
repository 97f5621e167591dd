// The errors of the index store, raised through the one error path.
#pragma once

#include <string>

#include "values/error.h"

namespace wrdfrq::ntx {

namespace sub_code {
inline constexpr int kCreate = 1006;
inline constexpr int kRead = 1010;
inline constexpr int kWrite = 1011;
inline constexpr int kCorruption = 1012;
inline constexpr int kKeyType = 1026;
inline constexpr int kSortCreate = 1060;
inline constexpr int kSortWrite = 1061;
inline constexpr int kSortRead = 1062;
inline constexpr int kNotIndexed = 1201;
inline constexpr int kSeekArgument = 1001;  // a seek without a value
}  // namespace sub_code

inline constexpr const char* kDriver = "DBFNTX";

// A "DBFNTX" error of severity 2 with neither retry nor default.
ErrorRecord driver_error(int generic_code, int sub_code, std::string file_name, int os_code = 0);
// Raises a record that offers neither retry nor default; returns only when a
// handler that does not end the program answers anyway (tests).
void raise_fatal(ErrorRecord record);

}  // namespace wrdfrq::ntx
