// The formats a list may come in, told apart by the file's first line:
// - the program's own fixed-width list (wrdfrq.txt), as frequency_list.h
//   reads it;
// - the report's own table wrdfrq-report.tsv (the dispersion columns after
//   the list's or not), its escapes read back (\xNN the byte, U+XXXX the
//   character);
// - a TSV or CSV whose header names a word column (word, type or item) and
//   a count column (count, frequency, freq or f), in any case; a CSV field
//   may be quoted, "" standing for a quote;
// - lines of a word, a tab and a count, without header.
// Lines end in LF or CR LF; a UTF-8 byte-order mark before the first line
// and a final byte 26 are not data. A count is a whole number from 1 to
// 4,294,967,295; a word is 1 to 255 bytes. The first line that fits the
// format detected is an error that names it.
#pragma once

#include <string>

#include "report/lists/frequency_list.h"

namespace wrdfrq::report {

// The report's own table of the whole list (written by the render room).
inline constexpr const char* kWordTableName = "wrdfrq-report.tsv";
inline constexpr const char* kWordTableHeader = "rank\tword\tcount\tper_million\tpercent\tcumulative_percent\n";

// Detects the format and parses every line in it.
ListReading parse_any_list(ListBytes bytes);
ListReading read_any_list(const std::string& path);

}  // namespace wrdfrq::report
