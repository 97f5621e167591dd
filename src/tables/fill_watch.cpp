/*
 * Records the area's opening, its revisions and the global error count at the start and compares
 * them at each question, so nothing has to notify the watch of a change.
 */
#include "tables/fill_watch.h"

#include "tables/table_file.h"
#include "tables/work_area.h"
#include "values/error.h"

namespace wrdfrq {

FillWatch::FillWatch(const WorkArea* area) : errors_(errors_raised()) {
  if (area == nullptr || area->closed()) return;
  generation_ = area->open_generation();
  revisions_ = area->revisions();
  records_before_ = area->record_count();
}

bool FillWatch::holds(const WorkArea& area) const {
  return watching() && area.open_generation() == generation_ && !area.closed() &&
         area.revisions() == revisions_ && errors_raised() == errors_ && !area.table().failed();
}

bool FillWatch::appended(const WorkArea* area) {
  // With 10 records at the start and 2 told, the next must be number 13; the sum is 64-bit so that
  // it cannot wrap.
  const std::uint64_t next = std::uint64_t{records_before_} + told_ + 1;
  if (area == nullptr || !holds(*area) || !area->record_appended() || area->record_number() != next ||
      area->record_count() != next) {
    end();
    return false;
  }
  ++told_;
  return true;
}

bool FillWatch::covers(const WorkArea* area) const {
  return area != nullptr && from_empty() && holds(*area) && area->record_count() == told_;
}

}  // namespace wrdfrq
