// Keys taken while a table is filled from empty, one appended record after
// another: the index over them is then built from these pairs instead of
// reading every record of the table back for its key (the line numbers,
// assigned as the text is imported, sit in records of almost 4 KB; the
// words table, a record per word of the text, would be read through once
// more only for the word index).
//
// The build takes them only when it can be sure they are what reading the
// table would give (sound()): the table filled from empty with every record
// taken once, in order, with no error handed over since taking began (the
// rule FillWatch keeps), and the last record as it was taken. Otherwise the
// index is built by reading the table, as always. A failure of the sort's
// temporary file while taking is not reported: the taking stops, and the
// build that reads the table meets the fault where it always did.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "index/key_expression.h"
#include "index/pair_sorter.h"
#include "tables/fill_watch.h"

namespace wrdfrq {

class WorkArea;

namespace ntx {

class TakenKeys {
 public:
  // How many pairs the sort holds in memory at a time while keys are taken.
  enum class Runs {
    // About 2 MB, for a stage that holds large table buffers besides.
    Small,
    // As many as a build that reads the table would hold (the sort's memory
    // bound), so that its temporary file is needed no sooner.
    AsBuild,
  };

  // Starts taking keys of `key_expression` over the table of the current
  // work area. Taking never starts on an empty work area, a table that holds
  // records, or an expression that is not a character field of it.
  explicit TakenKeys(std::string_view key_expression, Runs runs = Runs::Small);
  ~TakenKeys();
  TakenKeys(const TakenKeys&) = delete;
  TakenKeys& operator=(const TakenKeys&) = delete;

  // The current record of the current work area, just appended and filled,
  // will be written as it is now: its key is taken. Anything else (another
  // work area, a record not appended next, an error since the start) ends
  // the taking.
  void take();

  // Whether the taken keys are the keys of every record of the table in
  // `area` now, for an index on `key_expression` with keys as described.
  bool sound(WorkArea& area, std::string_view key_expression, const KeyDescription& key) const;
  // The pairs, for a build that takes them (only when sound): from here on
  // the sort reports its failures as a build's sort does.
  PairSorter& sorter_for_build();
  // Stops taking and lets go of the pairs (a build that reads the table
  // does not hold them beside its own).
  void release() { stop(); }
  std::uint32_t taken() const { return fill_.told(); }

 private:
  void stop();

  FillWatch fill_;  // told each record whose key is taken
  std::string expression_text_;
  std::optional<KeyExpression> expression_;
  KeyDescription key_;
  int stored_key_offset_ = -1;  // the key's bytes in the record, when they are its key as stored
  std::unique_ptr<PairSorter> sorter_;  // null once taking stopped, or never started
};

}  // namespace ntx
}  // namespace wrdfrq
