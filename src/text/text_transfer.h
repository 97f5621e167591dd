// The fixed-width text transfer: a text file of CR LF lines presented to the
// transfer loop as a table with the other side's fields.
#pragma once

#include <functional>
#include <string_view>

namespace wrdfrq {

// Appends one record per line of the text file (default extension ".txt")
// to the table of the current work area.
bool import_text(std::string_view name);
// The same, running `after_each_line` once per imported line with its new
// record current and filled, before the record is first written: a change
// made there reaches the file together with the line.
bool import_text(std::string_view name, const std::function<void()>& after_each_line);
// Appends the table `table_name` to the current table as the command
// append_from does, its records read from the text `text_name` instead where
// that opens: for a table the caller knows to be that text as imported
// (field for field, but for the fields `after_each_record` fills in), with
// neither changed since. The text is a fraction of the table's size.
bool append_from_table_by_its_text(std::string_view table_name, std::string_view text_name,
                                   const std::function<void()>& after_each_record);
// Writes every record of the current table, in its current order, as one
// fixed-width line of a new text file (default extension ".txt").
bool export_text(std::string_view name);

}  // namespace wrdfrq
