// The fixed-width text transfer: a text file of CR LF lines presented to the
// transfer loop as a table with the other side's fields.
#pragma once

#include <string_view>

namespace wrdfrq {

// Appends one record per line of the text file (default extension ".txt")
// to the table of the current work area.
bool import_text(std::string_view name);
// Writes every record of the current table, in its current order, as one
// fixed-width line of a new text file (default extension ".txt").
bool export_text(std::string_view name);

}  // namespace wrdfrq
