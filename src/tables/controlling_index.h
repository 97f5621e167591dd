// The four moments at which the table store hands over to the index store,
// and the ordered moves of a work area that has a controlling index. The
// index store implements this; the table store knows nothing else of indexes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wrdfrq {

class WorkArea;

class ControllingIndex {
 public:
  virtual ~ControllingIndex() = default;
  // A record that was not appended is about to be changed for the first time
  // since it was last written: note its key as it is now.
  virtual void note_key(WorkArea& area) = 0;
  // The changed current record has just been written to the table file.
  virtual void upkeep(WorkArea& area, bool appended) = 0;
  // Pack removed records: rebuild from the table as it now is.
  virtual void rebuild(WorkArea& area) = 0;
  // Ordered moves; they end with area.go_to(record) or area.go_phantom().
  virtual void go_top(WorkArea& area) = 0;
  virtual void skip(WorkArea& area, int n) = 0;
  // skip(area, 1) when the index has the next entry at hand: the current
  // record is the entry the last move arrived at and the next entry stands
  // in the same page, which is in memory. Then moves the area there as
  // skip(area, 1) does, reading and writing nothing, and answers true;
  // otherwise answers false having done nothing.
  virtual bool skip_at_hand(WorkArea& /*area*/) { return false; }
  // skip_at_hand(area) and work_tick(), again and again, for as long as
  // area.walks_at_hand() and the key at the current position holds field
  // `field_index` of the current record (see current_key_field) with the
  // bytes `bytes`: a walk over a run of equal keys. Its steps may also
  // leave the page, where every page they pass is in memory (nothing read
  // or written), as skip(area, 1) moves. The steps taken.
  virtual std::uint64_t skip_at_hand_while(WorkArea& /*area*/, int /*field_index*/, std::string_view /*bytes*/) {
    return 0;
  }
  // The table is closing; everything was written when it was completed.
  virtual void close() = 0;
  // After close(): the table file is closed and committed too, without error.
  virtual void table_closed(const std::string& /*table_file_name*/) {}
  // When the key at the current position belongs to the current record and
  // holds exactly the stored bytes of field `field_index`, gives them in
  // `bytes` (valid until the next move) and answers true. A walk in key
  // order then reads that field without reading the record from the table.
  virtual bool current_key_field(WorkArea& /*area*/, int /*field_index*/,
                                 std::string_view& /*bytes*/) {
    return false;
  }
};

}  // namespace wrdfrq
