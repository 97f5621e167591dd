// The open index of a work area: it is the work area's controlling index
// and keeps its file current at the moments the table store hands over
// (note key, upkeep at write back, rebuild after pack, close), moves the
// work area in key order and performs the seek.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "index/index_file.h"
#include "index/index_tree.h"
#include "index/key_expression.h"
#include "index/pair_sorter.h"
#include "tables/controlling_index.h"

namespace wrdfrq::ntx {

// The sort limits of every build from now on (tests force tiny runs).
void set_sort_limits(const SortLimits& limits);
SortLimits sort_limits();

class NtxIndex final : public ControllingIndex {
 public:
  NtxIndex(std::unique_ptr<IndexFile> file, KeyExpression expression);
  ~NtxIndex() override;

  // Empties the file and builds it from every record of the table, deleted
  // ones included, read straight from the table file. False on failure.
  bool build(WorkArea& area);
  // The same build from the table's pairs, already taken into `sorter` in
  // record order (see TakenKeys); when still_sound() no longer holds once
  // the table's pending writes are out, the build reads the table after all.
  bool build_from_sorter(WorkArea& area, PairSorter& sorter, const std::function<bool()>& still_sound);
  // Takes the file as it is, known to be what build() would make of the
  // table now (see reopen_unchanged_build). False on failure.
  bool adopt();

  void note_key(WorkArea& area) override;
  void upkeep(WorkArea& area, bool appended) override;
  void rebuild(WorkArea& area) override;
  void go_top(WorkArea& area) override;
  void skip(WorkArea& area, int n) override;
  bool skip_at_hand(WorkArea& area) override;
  std::uint64_t skip_at_hand_while(WorkArea& area, int field_index, std::string_view bytes) override;
  void close() override;
  void table_closed(const std::string& table_file_name) override;
  bool current_key_field(WorkArea& area, int field_index, std::string_view& bytes) override;

  // Moves to the first record whose key begins with the value; on no match
  // to the phantom record. Sets the work area's found flag.
  bool seek(WorkArea& area, const Value& value);

  const std::string& file_name() const { return file_->file_name(); }
  IndexFile& file() { return *file_; }

 private:
  bool start_build();
  // The pairs read from every record of the table, then laid.
  bool read_and_lay(WorkArea& area);
  // Lays the sorted pairs (none: the empty index) into pages and writes
  // the file.
  bool lay_pages(PairSorter* sorter);
  std::string record_key(WorkArea& area);
  void arrive(WorkArea& area);
  // Reads the record number (and, when the key holds the field, the key
  // bytes) of the entry at the position.
  void take_entry();
  void take_entry(const KeyPage& view, int index);
  void step_forward();
  // skip_at_hand, the current key first compared with `key_now` when given;
  // with `across_pages` out of the leaf too (step_across_at_hand).
  bool step_at_hand(WorkArea& area, const std::string_view* key_now, bool across_pages = false);
  // The steps of skip_at_hand_while that follow one at hand in its leaf.
  std::uint64_t steps_on_in_leaf(WorkArea& area, std::string_view bytes);
  // A step of skip_at_hand_while from the page `here` to another, where
  // nothing need be read or written for it.
  bool step_across_at_hand(WorkArea& area, const KeyPage& here);
  bool locate_current(WorkArea& area);
  void forget_entry();

  std::unique_ptr<IndexFile> file_;
  KeyExpression expression_;
  IndexTree tree_;
  Position position_;
  bool position_valid_ = false;  // false after every change of the tree
  std::optional<std::string> noted_key_;
  std::string current_key_;  // the bytes handed out by current_key_field
  // The entry at the position as the last arrival read it, while the tree
  // is unchanged since: a walk then reads nothing more of its page.
  bool entry_held_ = false;
  std::uint32_t held_record_ = 0;
  // Only a bare character field whose width is the key length is stored in
  // the key unchanged (no cut, no padding, no encoding).
  bool key_holds_field_ = false;
  std::uint32_t noted_record_ = 0;
  bool as_built_ = false;  // the file holds exactly what the last build made
};

// A build of this run is remembered (see RememberedBuilds) when its index
// and its table have both been closed without a change to the index since
// the build: the file stamps of both are kept. When the same index file is created again, with
// the same key, over the same table, unchanged since it was opened and with
// both stamps as remembered, the build would make the very file that is
// there: it is opened and taken as it is, nothing read beyond its header
// and nothing written, instead of sorting the keys once more. Null otherwise; the caller then builds.
std::unique_ptr<NtxIndex> reopen_unchanged_build(WorkArea& area, const std::string& file_name,
                                                 const std::string& key_expression, const KeyDescription& key,
                                                 const KeyExpression& expression);

}  // namespace wrdfrq::ntx
