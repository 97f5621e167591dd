/*
 * Moves records between the current work area's table and a fixed-width text by giving
 * run_transfer a source, a destination and a pairing of fields by position. Import and export hold
 * a StoreBusy throughout, so that a work area closed meanwhile is retired, not freed, while a
 * TableSide still refers to it.
 */
#include "text/text_transfer.h"

#include "tables/store_errors.h"
#include "tables/transfer.h"
#include "text/text_table.h"
#include "values/call_chain.h"

namespace wrdfrq {

// The empty function tests false below, which selects the transfer without a hook.
bool import_text(std::string_view name) { return import_text(name, {}); }

bool import_text(std::string_view name, const std::function<void()>& after_each_line) {
  StepGuard guard("__DBSDF");
  StoreBusy busy;
  WorkArea* area = work_areas().current();
  if (area == nullptr) {
    raise_not_in_use("APPEND FROM");
    return false;
  }
  // The text takes the current table's fields, paired by position.
  std::unique_ptr<TextTable> text = TextTable::open_for_import(name, area->fields());
  if (!text) return false;
  TableSide destination(*area);
  bool done;
  if (after_each_line) {
    FilledRecordHook hooked(destination, after_each_line);
    done = run_transfer(*text, hooked, pair_by_position(area->fields()));
    hooked.finish();
  } else {
    done = run_transfer(*text, destination, pair_by_position(area->fields()));
  }
  text->close();
  return done;
}

bool append_from_table_by_its_text(std::string_view table_name, std::string_view text_name,
                                   const std::function<void()>& after_each_record) {
  StepGuard guard("__DBAPP");
  // The lambda holds only a view of text_name, so the caller's characters must last until this
  // call returns.
  return append_from_table(table_name, after_each_record,
                           [text_name](const std::vector<Field>& fields) -> std::unique_ptr<TransferSource> {
                             return TextTable::open_for_import_quietly(text_name, fields);
                           });
}

bool export_text(std::string_view name) {
  StepGuard guard("__DBSDF");
  StoreBusy busy;
  WorkArea* area = work_areas().current();
  if (area == nullptr) {
    raise_not_in_use("COPY TO");
    return false;
  }
  std::unique_ptr<TextTable> text = TextTable::create_for_export(name, area->fields());
  if (!text) return false;
  TableSide source(*area);
  const bool done = run_transfer(source, *text, pair_by_position(area->fields()));
  // Writes the last waiting record and the end mark, so it must follow the transfer, whatever its
  // result.
  text->close();
  return done;
}

}  // namespace wrdfrq
