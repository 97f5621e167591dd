// The settings of the run that the code reads from here: only the line end
// of the reports. The other settings are fixed, and the code each governs
// has it built in (the stores, below the pipeline, cannot include this
// header):
// - the operators =, < and > between texts follow the inexact rule: a right
//   operand that is a prefix of the left compares equal;
// - moving through a table and evaluating a condition see deleted records;
//   only packing removes them;
// - a seek that finds nothing leaves the area on the phantom record;
// - every table is opened for exclusive read-write use (the source of an
//   append from another table excepted: shared, read-only);
// - building an index gives every record an entry, duplicates included;
// - files are looked for and created in the current directory only, and
//   names without an extension get ".dbf", ".ntx" or ".txt" by operation;
// - written text files end with one byte 26 after the last line end;
// - every flush and close of a changed file also commits it to storage;
// - a cancel key (Alt+C, break, a closed terminal) ends the program;
// - the typeahead ring has 50 slots, at most 49 pending keys;
// - texts are code page 437 bytes, ordered by unsigned byte value; messages
//   are in English;
// - console output is on, with no copy to an alternate file or printer.
#pragma once

#include <string_view>

namespace wrdfrq::settings {

// The line end of text files, console output and the reports.
inline constexpr std::string_view kLineEnd = "\r\n";

}  // namespace wrdfrq::settings
