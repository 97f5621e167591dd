// The settings in force for the whole run, written down in one place. They
// are constants of the system: nothing sets or changes them at run time, so
// the code each one governs has it built in (the stores, below the pipeline,
// cannot include this header). Only the line end is read from here, by the
// reports; the rest records what the program is built to do.
#pragma once

#include <string_view>

namespace wrdfrq::settings {

// The operators =, < and > between texts follow the inexact rule: a right
// operand that is a prefix of the left compares equal.
inline constexpr bool kExactComparison = false;
// Moving through a table and evaluating a condition see deleted records;
// only packing removes them.
inline constexpr bool kDeletedVisible = true;
// A seek that finds nothing leaves the area on the phantom record.
inline constexpr bool kSoftSeek = false;
// Every table is opened for exclusive read-write use (the source of an
// append from another table excepted: shared, read-only).
inline constexpr bool kExclusiveOpening = true;
// Building an index gives every record an entry, duplicates included.
inline constexpr bool kUniqueKeys = false;
// Files are looked for and created in the current directory only.
inline constexpr std::string_view kDefaultDirectory = "";
inline constexpr std::string_view kSearchPath = "";
// Names without an extension get ".dbf", ".ntx" or ".txt" by operation.
inline constexpr bool kDefaultExtensions = true;
// Written text files end with one byte 26 after the last line end.
inline constexpr bool kEndOfFileMark = true;
inline constexpr char kEndOfFileByte = 26;
// The line end of text files, console output and the reports.
inline constexpr std::string_view kLineEnd = "\r\n";
// Every flush and close of a changed file also commits it to storage.
inline constexpr bool kWriteThrough = true;
// A cancel key (Alt+C, break, a closed terminal) ends the program.
inline constexpr bool kCancelHonoured = true;
// The typeahead ring: 50 slots, at most 49 pending keys.
inline constexpr int kTypeaheadSlots = 50;
// Texts are code page 437 bytes, ordered by unsigned byte value.
inline constexpr std::string_view kCharacterSet = "437";
inline constexpr std::string_view kMessageLanguage = "EN";
// Console output is on, with no copy to an alternate file or printer.
inline constexpr bool kConsoleOutput = true;

}  // namespace wrdfrq::settings
