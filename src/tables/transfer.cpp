/*
 * Copies the records of one table into another, for both COPY TO and APPEND FROM. Each command
 * puts the second table in a work area of its own, pairs the fields into a plan, and lets one loop
 * walk the source from top to end. The loop moves a record as a whole image, as pieces of bytes
 * laid into a blank image, or value by value, depending on the plan and on what both sides allow.
 * Afterwards the second area is closed and the area that was current at the start is selected
 * again.
 */
#include "tables/transfer.h"

#include <algorithm>
#include <cstring>

#include "tables/store_errors.h"
#include "tables/table_file.h"
#include "values/bytes.h"
#include "values/work_poll.h"

namespace wrdfrq {

namespace {
// Names are not compared; pair_by_name has already matched them when it asks.
bool same_shape(const Field& a, const Field& b) {
  return a.type == b.type && a.width == b.width && a.decimals == b.decimals;
}
}  // namespace

// Declares a match without comparing anything, so it is right only for a destination made from
// this same field list, as in copy_table_to.
TransferPlan pair_by_position(const std::vector<Field>& fields) {
  TransferPlan plan;
  for (std::size_t i = 0; i < fields.size(); ++i)
    plan.pairs.push_back({static_cast<int>(i), static_cast<int>(i)});
  plan.match = true;
  return plan;
}

// Source fields (A, B, C) and destination fields (B, A) give the pairs (0, 1) and (1, 0); C is
// left out and the match is false.
TransferPlan pair_by_name(const std::vector<Field>& source, const std::vector<Field>& destination) {
  TransferPlan plan;
  std::vector<bool> taken(destination.size(), false);
  bool match = source.size() == destination.size();
  for (std::size_t s = 0; s < source.size(); ++s) {
    // Names are held in upper case on both sides.
    std::size_t d = 0;
    while (d < destination.size() && destination[d].name != source[s].name) ++d;
    // The search stops at the first destination field of that name, so a second source field with
    // the name finds it taken and is dropped.
    if (d == destination.size() || taken[d]) {
      match = false;
      continue;
    }
    taken[d] = true;
    plan.pairs.push_back({static_cast<int>(s), static_cast<int>(d)});
    // A match promises equal record layouts, so each field needs the same position, type, width
    // and decimals on both sides.
    if (d != s || !same_shape(source[s], destination[d])) match = false;
  }
  // Two empty field lists would otherwise count as a match.
  plan.match = match && !plan.pairs.empty();
  return plan;
}

bool copies_whole_records(const TransferPlan& plan, const TransferSource& source,
                          const TransferDestination& destination) {
  return plan.match && source.gives_images() && destination.accepts_images();
}

// Null means that the records cannot be put together from bytes, and run_transfer then assigns
// values field by field.
std::unique_ptr<FieldBytesPlan> FieldBytesPlan::for_transfer(const TransferPlan& plan,
                                                             const TransferSource& source,
                                                             const TransferDestination& destination) {
  if (plan.pairs.empty() || !source.gives_images()) return nullptr;
  auto bytes = std::make_unique<FieldBytesPlan>();
  std::size_t record_length = 1;  // the deletion flag
  for (const Field& field : destination.fields()) record_length += static_cast<std::size_t>(field.width);
  for (const FieldPair& pair : plan.pairs) {
    const Field& from = source.fields()[static_cast<std::size_t>(pair.source)];
    const Field& to = destination.fields()[static_cast<std::size_t>(pair.destination)];
    // One pair with another type gives up the byte way for the whole transfer, not just for that
    // field.
    if (from.type != FieldType::Character || to.type != FieldType::Character) return nullptr;
    // A width of 10 into 6 copies 6 bytes and cuts the text; 10 into 15 copies 10 and leaves 5
    // blanks.
    bytes->pieces_.push_back({static_cast<std::size_t>(from.offset), static_cast<std::size_t>(to.offset),
                              static_cast<std::size_t>(std::min(from.width, to.width))});
  }
  // The blank in byte 0 is also the live flag. Field offsets start at 1, so no piece overwrites it
  // and a laid image is live.
  bytes->image_.assign(record_length, ' ');
  return bytes;
}

// The view points into image_, which the next call overwrites, so it must be used before then.
std::string_view FieldBytesPlan::lay(std::string_view source_image) {
  // Each destination field is paired at most once, so the bytes a piece
  // does not reach stay blank from one record to the next.
  for (const Piece& piece : pieces_) std::memcpy(image_.data() + piece.to, source_image.data() + piece.from, piece.length);
  return image_;
}

bool run_transfer(TransferSource& source, TransferDestination& destination, const TransferPlan& plan) {
  const bool whole = copies_whole_records(plan, source, destination);
  const std::unique_ptr<FieldBytesPlan> field_bytes =
      whole ? nullptr : FieldBytesPlan::for_transfer(plan, source, destination);
  source.go_top();
  while (!source.at_end()) {
    work_tick();
    // A laid image and assigned values do not carry the deletion flag, so it is noted here and
    // applied once the record is stored.
    const bool was_deleted = source.deleted();
    bool stored = true;
    if (whole) {
      destination.append_image(source.record_image());
    } else {
      destination.append_blank();
      // Asked anew for each record; when the answer is no, this record goes value by value
      // although the byte plan exists.
      if (field_bytes && destination.holds_fresh_blank_record()) {
        destination.put_record_image(field_bytes->lay(source.record_image()));
      } else {
        // The assignment stands before the && so that the remaining fields are still assigned
        // after one was refused.
        for (const FieldPair& pair : plan.pairs)
          stored = destination.assign_field(pair.destination, source.field_value(pair.source)) && stored;
      }
    }
    if (!stored) {
      // The incomplete record is flagged deleted and the transfer ends; the records appended
      // before it stay.
      destination.delete_record();
      return false;
    }
    if (was_deleted) destination.delete_record();
    source.skip();
  }
  return true;
}

// An index makes the walk jump about the table. Without one it runs forward, which the window's
// growing loads already serve.
bool copy_reads_table_whole(const WorkArea& source) {
  return WorkArea::shortcuts_allowed() && !source.closed() && source.controlling_index() != nullptr;
}

bool copy_table_to(std::string_view name) {
  // Declared first and so destroyed last, after the scope exit below has used the source.
  StoreBusy busy;  // the areas below stay alive even if a handler closes them
  WorkAreas& areas = work_areas();
  WorkArea* source = areas.current();
  if (source == nullptr) {
    raise_not_in_use("COPY TO");
    return false;
  }
  const std::uint16_t home = areas.current_number();
  const TransferPlan plan = pair_by_position(source->fields());

  areas.select(0);
  std::unique_ptr<TableFile> created = TableFile::create(name, source->fields());
  if (!created || !areas.install(std::move(created), false)) {
    areas.select(home);
    return false;
  }
  // Remembered because close_area needs the number after the home area has become current again.
  const std::uint16_t target_number = areas.current_number();
  WorkArea& target = *areas.current();

  areas.select(home);
  // Released however the copy ends, a cancel too; nothing is written to
  // the source, so the release writes nothing.
  const bool whole = copy_reads_table_whole(*source) && source->table().hold_whole();
  const ScopeExit release([&] {
    if (whole) source->table().release_whole();
  });
  TableSide from(*source);
  TableSide to(target);
  const bool done = run_transfer(from, to, plan);
  areas.close_area(target_number);
  areas.select(home);
  return done;
}

bool append_from_table(std::string_view name) { return append_from_table(name, {}); }

bool append_from_table(std::string_view name, const std::function<void()>& after_each_record) {
  return append_from_table(name, after_each_record, {});
}

// Gives false without reading a record when no field name is common to both tables, since done
// then keeps its first value.
bool append_from_table(std::string_view name, const std::function<void()>& after_each_record,
                       const StandInSource& stand_in) {
  StoreBusy busy;
  WorkAreas& areas = work_areas();
  WorkArea* target = areas.current();
  if (target == nullptr) {
    raise_not_in_use("APPEND FROM");
    return false;
  }
  const std::uint16_t home = areas.current_number();

  areas.select(0);
  std::unique_ptr<TableFile> opened = TableFile::open(name, OpenMode::SharedReadOnly);
  if (!opened || !areas.install(std::move(opened), false)) {
    areas.select(home);
    return false;
  }
  const std::uint16_t source_number = areas.current_number();
  WorkArea& source = *areas.current();

  const TransferPlan plan = pair_by_name(source.fields(), target->fields());
  bool done = false;
  if (!plan.pairs.empty()) {
    std::unique_ptr<TransferSource> standing_in = stand_in ? stand_in(source.fields()) : nullptr;
    TableSide table_records(source);
    TransferSource& from = standing_in ? *standing_in : static_cast<TransferSource&>(table_records);
    TableSide to(*target);
    if (after_each_record) {
      // The appended record is looked at in its own work area, current
      // while the callback runs.
      const std::function<void()> in_destination = [&] {
        areas.select(home);
        after_each_record();
        // The walk goes on with the source area current, as it was before the callback.
        areas.select(source_number);
      };
      FilledRecordHook hooked(to, in_destination);
      done = run_transfer(from, hooked, plan);
      // Reached after a failed transfer too, and while both areas are still open.
      hooked.finish();
    } else {
      done = run_transfer(from, to, plan);
    }
  }
  areas.close_area(source_number);
  areas.select(home);
  return done;
}

}  // namespace wrdfrq
