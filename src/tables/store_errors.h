// How the table store and the text transfer raise their errors: building the
// record and handing it over, with the store kept alive while the handler
// runs (the handler may close every work area before it answers or ends the
// program; see StoreBusy).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "files/host_files.h"
#include "tables/driver_codes.h"
#include "values/error.h"

namespace wrdfrq {

inline constexpr const char* kTextDriver = "SDF";
inline constexpr const char* kCommandSubsystem = "DBCMD";
inline constexpr const char* kBaseSubsystem = "BASE";

// The sub-codes of the commands ("DBCMD") and of the base ("BASE"), each a
// type of its own beside the driver's (driver_codes.h).
enum class CommandCode : int {
  kSeekArgument = 1001,  // a seek without a value
  kIllegalAlias = 1010,
  kAliasInUse = 1011,
  kArgument = 1014,
  kNotInUse = 2001,
};
enum class BaseCode : int {
  kAliasNotFound = 1002,
  kNoVariable = 1003,
};

namespace sub_code {
using enum CommandCode;
using enum BaseCode;
}  // namespace sub_code

struct Offer {
  bool retry = false;
  bool default_ = false;
};

// Raises a file error of a driver (kTableDriver, kTextDriver) naming
// `file_name`.
Answer raise_file_error(const char* driver, int generic_code, DriverCode sub_code,
                        const std::string& file_name, int os_code, Offer offer);
// How a store gets its file: created (emptied), a table opened for
// exclusive read-write use or shared for reading, or a text opened shared
// for reading. A failure raises "Create error" or "Open error" of the
// subsystem with Retry and Default offered, again on each Retry; null once
// the answer is Default. A table the host refuses to open (read-only, not
// an ordinary file) is reported as in use (32), like one another process
// holds, which the default handler passes over in silence; a text so
// refused is reported with the host's own code, so that its box shows.
enum class FileAccess { Create, Exclusive, SharedRead, TextRead };
std::unique_ptr<HostFile> obtain_file(const char* driver, const std::string& file_name, FileAccess access);

// Raises an error naming an operation (a field, an alias, a command): of a
// driver, of the commands (kCommandSubsystem) or of the base
// (kBaseSubsystem), as the sub-code's type says.
Answer raise_operation_error(const char* driver, int generic_code, DriverCode sub_code,
                             std::string_view operation, Offer offer);
Answer raise_operation_error(int generic_code, CommandCode sub_code, std::string_view operation,
                             Offer offer);
Answer raise_operation_error(int generic_code, BaseCode sub_code, std::string_view operation,
                             Offer offer);
// "Workarea not in use" (DBCMD/2001) for a command on an empty work area.
void raise_not_in_use(std::string_view operation);

// While a StoreBusy lives (a composite command runs, or an error is being
// handled inside the store), closed work areas are kept alive instead of
// destroyed, so that code still on the stack never touches freed memory.
// They are freed at the next close or open when nothing is busy.
class StoreBusy {
 public:
  StoreBusy();
  ~StoreBusy();
  StoreBusy(const StoreBusy&) = delete;
  StoreBusy& operator=(const StoreBusy&) = delete;
  static bool active();
};

}  // namespace wrdfrq
