// Keys taken while a table is filled from empty, one appended record after
// another: the index over them is then built from these pairs instead of
// reading every record of the table back for its key (the line numbers,
// assigned as the text is imported, sit in records of almost 4 KB).
//
// The build takes them only when it can be sure they are what reading the
// table would give (sound()): every record of the table taken once, in
// record order, as its last change left it, in the work area still open on
// that table, with no error handed over since taking began. Otherwise the
// index is built by reading the table, as always.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "index/key_expression.h"
#include "index/pair_sorter.h"

namespace wrdfrq {

class TableFile;
class WorkArea;

namespace ntx {

class TakenKeys {
 public:
  // Starts taking keys of `key_expression` over the table of the current
  // work area. Taking never starts on an empty work area, a table that holds
  // records, or an expression that is not a character field of it.
  explicit TakenKeys(std::string_view key_expression);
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
  PairSorter& sorter() { return *sorter_; }
  std::uint32_t taken() const { return taken_; }

 private:
  void stop();

  WorkArea* area_ = nullptr;
  const TableFile* table_ = nullptr;
  std::string expression_text_;
  std::optional<KeyExpression> expression_;
  KeyDescription key_;
  std::unique_ptr<PairSorter> sorter_;
  std::uint32_t taken_ = 0;
  std::string last_key_;  // of record taken_, still in the area's buffer
  std::uint64_t errors_at_start_ = 0;
};

}  // namespace ntx
}  // namespace wrdfrq
