// The stage vocabulary: each command names itself on the call chain and
// acts on the current work area, reporting an empty one.
#include "tables/commands.h"

#include "files/host_files.h"
#include "tables/store_errors.h"
#include "tables/structure.h"
#include "tables/table_file.h"
#include "tables/transfer.h"
#include "values/call_chain.h"
#include "values/work_poll.h"

namespace wrdfrq {

namespace {

// The current work area, or null after "Workarea not in use" for `operation`.
WorkArea* area_for(const char* operation) {
  WorkArea* area = work_areas().current();
  if (area == nullptr) raise_not_in_use(operation);
  return area;
}

// The field of the current area named `name`, looked up again on retry;
// -1 when there is none.
int field_for(WorkArea*& area, std::string_view name) {
  for (;;) {
    area = work_areas().current();
    if (area != nullptr) {
      if (int index = area->field_index(name); index >= 0) return index;
    }
    if (raise_operation_error(generic::kNoVariable, sub_code::kNoVariable, name,
                              Offer{true, false}) != Answer::Retry)
      return -1;
  }
}

}  // namespace

void select_area(std::uint16_t number) {
  StepGuard guard("DBSELECTAREA");
  work_areas().select(number);
}

void select_area(std::string_view text) {
  StepGuard guard("DBSELECTAREA");
  work_areas().select(text);
}

bool use_table(std::string_view name) {
  StepGuard guard("DBUSEAREA");
  WorkAreas& areas = work_areas();
  areas.close_current();
  std::unique_ptr<TableFile> table = TableFile::open(name, OpenMode::Exclusive);
  return table && areas.install(std::move(table), true);
}

void close_area() {
  StepGuard guard("DBCLOSEAREA");
  work_areas().close_current();
}

void close_all_areas() {
  StepGuard guard("DBCLOSEALL");
  work_areas().close_all();
}

void go_top() {
  StepGuard guard("DBGOTOP");
  if (WorkArea* area = area_for("DBGOTOP")) area->go_top();
}

void skip() {
  // A step at hand raises nothing, so it needs no place in the call chain.
  if (WorkArea* area = work_areas().current(); area != nullptr && area->skip_at_hand()) return;
  StepGuard guard("DBSKIP");
  if (WorkArea* area = area_for("DBSKIP")) area->skip(1);
}

std::uint64_t skip_at_hand_while(int field, std::string_view bytes) {
  WorkArea* area = work_areas().current();
  return area == nullptr || field < 0 ? 0 : area->skip_at_hand_while(field, bytes);
}

void go_to(std::uint32_t record) {
  StepGuard guard("DBGOTO");
  if (WorkArea* area = area_for("DBGOTO")) area->go_to(record);
}

bool at_end() {
  WorkArea* area = work_areas().current();
  return area == nullptr || area->eof();
}

std::uint32_t record_number() {
  WorkArea* area = work_areas().current();
  return area == nullptr ? 0 : area->record_number();
}

std::uint32_t record_count() {
  WorkArea* area = work_areas().current();
  return area == nullptr ? 0 : area->record_count();
}

Value field(std::string_view name) {
  WorkArea* area = nullptr;
  const int index = field_for(area, name);
  return index < 0 ? Value{} : area->read_field(index);
}

void assign(std::string_view name, const Value& value) {
  StepGuard guard("FIELDPUT");
  WorkArea* area = nullptr;
  if (const int index = field_for(area, name); index >= 0) area->assign_field(index, value);
}

void append_record(std::span<const FieldText> texts) {
  StepGuard guard("DBAPPEND");
  if (WorkArea* area = area_for("DBAPPEND")) area->append_record(texts);
}

void delete_record() {
  StepGuard guard("DBDELETE");
  if (WorkArea* area = area_for("DBDELETE")) area->delete_record();
}

void pack() {
  StepGuard guard("__DBPACK");
  if (WorkArea* area = area_for("__DBPACK")) area->pack();
}

void evaluate_over_table(const std::function<void()>& action, const std::function<bool()>& condition) {
  StepGuard guard("DBEVAL");
  StoreBusy busy;  // the action may close the area; it stays valid until we leave
  WorkAreas& areas = work_areas();
  WorkArea* area = area_for("DBEVAL");
  if (area == nullptr) return;
  const std::uint16_t number = areas.current_number();
  // The area still holds the same table, current again.
  auto still_here = [&] {
    areas.select(number);
    return areas.current() == area && !area->closed();
  };
  area->go_top();
  while (!area->eof()) {
    work_tick();
    const bool holds = !condition || condition();
    if (!still_here()) return;
    if (holds) {
      action();
      if (!still_here()) return;
    }
    area->skip(1);
  }
}

bool create_structure_table(std::string_view name) {
  StepGuard guard("__DBCREATE");
  return create_structure_table_here(name);
}

bool create_from_structure(std::string_view name, std::string_view structure_name) {
  StepGuard guard("__DBCREATE");
  return create_table_from_structure(name, structure_name);
}

bool copy_structure(std::string_view name) {
  StepGuard guard("__DBCOPYSTRUCT");
  return copy_structure_as_table(name);
}

bool copy_table(std::string_view name) {
  StepGuard guard("__DBCOPY");
  return copy_table_to(name);
}

bool append_from(std::string_view name) { return append_from(name, {}); }

bool append_from(std::string_view name, const std::function<void()>& after_each_record) {
  StepGuard guard("__DBAPP");
  return append_from_table(name, after_each_record);
}

void erase_file(std::string_view name) {
  StepGuard guard("FERASE");
  file_system().erase(std::string(name));
}

// The blank record is the one with no field given: both appends are one
// step, shown alike in the reports.
void append_blank() { append_record({}); }

bool file_exists(std::string_view name) {
  StepGuard guard("FILE");
  return file_system().exists(std::string(name));
}

}  // namespace wrdfrq
