// The driver that keeps the tables and their indexes: its name in the error
// records and its sub-codes, which the tables, the indexes and the text files
// raise alike. Constants only, so that the index core reaches them without
// the table store.
//
// Each subsystem's sub-codes have a type of their own: the drivers' are
// DriverCodes, the commands' CommandCodes and the base's BaseCodes
// (store_errors.h). Equal
// numbers mean different things in each (1010 is a driver's read error and
// a command's illegal alias), so a code can only be raised by its own
// subsystem's raisers.
#pragma once

namespace wrdfrq {

inline constexpr const char* kTableDriver = "DBFNTX";

enum class DriverCode : int {
  kOpen = 1001,
  kCreate = 1004,
  kIndexCreate = 1006,
  kRead = 1010,
  kWrite = 1011,
  kCorruption = 1012,
  kDataType = 1020,
  kBadType = 1020,  // a field type a table cannot hold, at its creation
  kDataWidth = 1021,
  kTooLong = 1021,  // a record or a name too long, at a table's creation
  kExclusiveRequired = 1023,
  kWriteNotAllowed = 1025,
  kKeyType = 1026,
  kSortCreate = 1060,
  kSortWrite = 1061,
  kSortRead = 1062,
  kNotIndexed = 1201,
};

// Every subsystem's codes by name: sub_code::kRead.
namespace sub_code {
using enum DriverCode;
}  // namespace sub_code

}  // namespace wrdfrq
