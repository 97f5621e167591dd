/*
 * Gathers adjoining pages in one buffer and hands them to the store in a single write; a remainder
 * needs a closing flush, since destruction writes nothing.
 */
#include "index/sequential_page_writer.h"

#include <cassert>

#include "index/index_file_format.h"

namespace wrdfrq::ntx {

void SequentialPageWriter::add(std::uint32_t offset, const std::uint8_t* page) {
  // With nothing held back, a new stretch may start at any offset.
  if (block_.empty()) start_ = offset;
  assert(offset == end() && "the pages of one block are consecutive");
  block_.insert(block_.end(), page, page + kPageSize);
  if (block_.size() >= kPagesPerWrite * kPageSize) flush();
}

void SequentialPageWriter::flush() {
  if (block_.empty()) return;
  std::vector<std::uint8_t> block;
  // Emptied before the write, so a throwing store leaves no pages held back.
  block.swap(block_);
  store_.write_block(start_, block.data(), block.size());
  block.clear();
  block_.swap(block);  // keep the buffer's capacity for the next block
}

void SequentialPageWriter::flush_whole_blocks() {
  constexpr std::size_t kBlockBytes = kPagesPerBlock * kPageSize;
  // Rounds down: if a block were 4 pages, 10 held would give 8 written, 2 dropped.
  const std::size_t whole = block_.size() / kBlockBytes * kBlockBytes;
  if (whole != 0) store_.write_block(start_, block_.data(), whole);
  block_.clear();
}

std::string SequentialPageWriter::broken_invariant() const {
  if (block_.size() % kPageSize != 0) return "a part of a page held back";
  if (block_.size() >= kPagesPerWrite * kPageSize) return "a full block held back";
  return {};
}

}  // namespace wrdfrq::ntx
