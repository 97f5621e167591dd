// The one rule by which notes taken while a table is filled may stand for
// the table: it was filled from empty, record after record, in order, by
// this run, with no error raised since. The keys taken for an index, the
// blank lines noted by the import and the transfer that lays a record just
// appended as a whole image all ask it here.
//
// A watch is started on a work area and told each record as it is
// appended. It ends for good at the first thing that breaks the rule: the
// area closed or holding another opening, a record that is not the next
// one, a change to a record already in the table (a pack included), an
// error raised. It sees records come, not what is put into them: the
// record last told stays the watcher's to check while it is current.
#pragma once

#include <cstdint>

namespace wrdfrq {

class WorkArea;

class FillWatch {
 public:
  // Watches the records appended to `area` after those it holds now; ended
  // from the start when `area` is null or closed.
  explicit FillWatch(const WorkArea* area);

  // The current record of `area` has just been appended: true when it is
  // the next one after those told and the rule holds; otherwise false, and
  // the watch ends.
  bool appended(const WorkArea* area);
  // Whether the records told are every record of `area` now: the table was
  // empty at the start and the rule still holds.
  bool covers(const WorkArea* area) const;

  bool watching() const { return generation_ != 0; }
  // Watching a table that was empty at the start: only then can it cover.
  bool from_empty() const { return watching() && records_before_ == 0; }
  // Records told so far.
  std::uint32_t told() const { return told_; }
  void end() { generation_ = 0; }

 private:
  // The same opening, still open, with no revision and no error since the
  // start, and its file not failed.
  bool holds(const WorkArea& area) const;

  std::uint64_t generation_ = 0;  // the area's open generation; 0 once ended
  std::uint64_t revisions_ = 0;   // of the area at the start
  std::uint64_t errors_ = 0;      // raised before the start
  std::uint32_t records_before_ = 0;
  std::uint32_t told_ = 0;
};

}  // namespace wrdfrq
