// The driver that keeps the tables and their indexes: its name in the error
// records and the sub-codes both kinds of file raise alike. Constants only,
// so that the index core reaches them without the table store.
//
// Each subsystem's sub-codes have a type of their own: the drivers' (the
// tables, the indexes and the text files raise alike) are DriverCodes, the
// commands' CommandCodes and the base's BaseCodes (store_errors.h). Equal
// numbers mean different things in each (1010 is a driver's read error and
// a command's illegal alias), so a code can only be raised by its own
// subsystem's raisers.
#pragma once

namespace wrdfrq {

inline constexpr const char* kTableDriver = "DBFNTX";

enum class DriverCode : int {};

namespace sub_code {
inline constexpr DriverCode kRead{1010};
inline constexpr DriverCode kWrite{1011};
inline constexpr DriverCode kCorruption{1012};
}  // namespace sub_code

}  // namespace wrdfrq
