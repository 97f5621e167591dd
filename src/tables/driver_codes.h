// The driver that keeps the tables and their indexes: its name in the error
// records and the sub-codes both kinds of file raise alike. Constants only,
// so that the index core reaches them without the table store.
#pragma once

namespace wrdfrq {

inline constexpr const char* kTableDriver = "DBFNTX";

namespace sub_code {
inline constexpr int kRead = 1010;
inline constexpr int kWrite = 1011;
inline constexpr int kCorruption = 1012;
}  // namespace sub_code

}  // namespace wrdfrq
