// The writing of the bulk build: completed pages arrive for consecutive
// offsets at the end of the file and go to it in writes of up to
// kPagesPerWrite pages instead of one write per page, with the very bytes
// the writes page by page would leave.
//
// Invariant: the pages held back are whole and fewer than kPagesPerWrite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "index/page_store.h"

namespace wrdfrq::ntx {

class SequentialPageWriter {
 public:
  explicit SequentialPageWriter(PageStore& store) : store_(store) {}
  SequentialPageWriter(const SequentialPageWriter&) = delete;
  SequentialPageWriter& operator=(const SequentialPageWriter&) = delete;

  // Takes the page for `offset`, which follows the pages held back (if any);
  // a full block is written at once.
  void add(std::uint32_t offset, const std::uint8_t* page);
  bool pending() const { return !block_.empty(); }
  // The offset after the pages held back (while there are some).
  std::uint64_t end() const { return start_ + block_.size(); }
  // Writes the pages held back.
  void flush();
  // Writes the pages held back that fill whole blocks of kPagesPerBlock and
  // forgets the rest (a build that stops before it completes).
  void flush_whole_blocks();
  // Forgets the pages held back unwritten (the file was emptied).
  void discard() { block_.clear(); }

  // Empty when the invariant holds, else what is broken.
  std::string broken_invariant() const;

 private:
  PageStore& store_;
  std::vector<std::uint8_t> block_;  // the pages held back, for offsets from start_ on
  std::uint64_t start_ = 0;
};

}  // namespace wrdfrq::ntx
