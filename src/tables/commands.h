// The table commands the stages use, each acting on the current work area
// and raising its errors through the error handler ("Workarea not in use"
// on an empty area, and so on). Every command pushes its name on the call
// chain for the reports.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "tables/field.h"
#include "values/value.h"

namespace wrdfrq {

void select_area(std::uint16_t number);
void select_area(std::string_view text);
bool use_table(std::string_view name);  // open table: exclusive, read-write; go top
void close_area();
void close_all_areas();

void go_top();
void skip();
// skip() and work_tick() over the records that follow while the current
// one's field `field` holds `bytes`, as far as the steps are at hand
// (WorkArea::skip_at_hand_while); the steps taken.
std::uint64_t skip_at_hand_while(int field, std::string_view bytes);
void go_to(std::uint32_t record);
bool at_end();      // true on an empty work area
std::uint32_t record_number();
std::uint32_t record_count();

// Reads a field of the current area by name; a name that is no field raises
// "Variable does not exist" (BASE/1003).
Value field(std::string_view name);
void assign(std::string_view name, const Value& value);
void append_blank();
// Append blank, then each text assigned to its field (given by index in the
// current area), in one command: the same record, written at the same
// moment, with the same errors.
void append_record(std::span<const FieldText> texts);
void delete_record();
void pack();
// Goes top and performs the action on every record up to the end (in the
// controlling order), where the condition holds or always without one.
void evaluate_over_table(const std::function<void()>& action,
                         const std::function<bool()>& condition = {});

// Structure tables.
bool create_structure_table(std::string_view name);
bool create_from_structure(std::string_view name, std::string_view structure_name);
bool copy_structure(std::string_view name);

// Transfers between tables.
bool copy_table(std::string_view name);   // all records, in the current order
bool append_from(std::string_view name);  // fields paired by name
// The same, running `after_each_record` with each appended record current
// and filled, before it is first written.
bool append_from(std::string_view name, const std::function<void()>& after_each_record);

// Host operations the stages call directly.
void erase_file(std::string_view name);
bool file_exists(std::string_view name);

}  // namespace wrdfrq
