// The bulk build's writer: its blocks leave the very bytes that writing the
// pages one by one leaves, in one write per kPagesPerWrite pages.
#include "index/sequential_page_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "index/index_test_support.h"

namespace wrdfrq::ntx {
namespace {

using testing::BytesStore;

// Page i: its number in the first four bytes, then the byte i % 251.
PageBytes numbered_page(std::uint32_t i) {
  PageBytes page;
  page.fill(static_cast<std::uint8_t>(i % 251));
  put_le32(page.data(), i);
  return page;
}

TEST(SequentialPageWriter, BlocksLeaveTheBytesOfWritesPageByPage) {
  constexpr auto k = static_cast<std::uint32_t>(kPagesPerWrite);
  for (std::uint32_t pages : {1u, 2u, k - 1, k, k + 1, 2 * k, 2 * k + 2, 3 * k + k / 2}) {
    SCOPED_TRACE(pages);
    BytesStore blocks, one_by_one;
    // An index file begins with its header page.
    const PageBytes header = numbered_page(0);
    blocks.write_block(0, header.data(), kPageSize);
    one_by_one.write_block(0, header.data(), kPageSize);
    blocks.writes.clear();

    SequentialPageWriter writer(blocks);
    for (std::uint32_t i = 1; i <= pages; ++i) {
      const PageBytes page = numbered_page(i);
      writer.add(i * kPageSize, page.data());
      one_by_one.write_block(i * kPageSize, page.data(), kPageSize);
      // A full block goes at once; fewer pages wait.
      EXPECT_EQ(writer.pending(), i % kPagesPerWrite != 0);
      EXPECT_EQ(writer.broken_invariant(), "");
    }
    writer.flush();
    EXPECT_FALSE(writer.pending());
    EXPECT_TRUE(blocks.bytes == one_by_one.bytes);
    EXPECT_EQ(blocks.writes.size(), (pages + kPagesPerWrite - 1) / kPagesPerWrite);
    for (const auto& [offset, length] : blocks.writes) EXPECT_LE(length, kPagesPerWrite * kPageSize);
  }
}

// What a build that stops leaves: the whole blocks of pages it laid, as
// writes page by page would have left them, and nothing of a part block.
TEST(SequentialPageWriter, WholeBlocksHeldBackAreWrittenAndAPartBlockDropped) {
  constexpr auto b = static_cast<std::uint32_t>(kPagesPerBlock);
  for (std::uint32_t pages : {1u, b - 1, b, b + 1, 3 * b + 5, 16 * b - 1}) {
    SCOPED_TRACE(pages);
    BytesStore blocks, one_by_one;
    SequentialPageWriter writer(blocks);
    for (std::uint32_t i = 1; i <= pages; ++i) {
      const PageBytes page = numbered_page(i);
      writer.add(i * kPageSize, page.data());
      if (i <= pages / b * b) one_by_one.write_block(i * kPageSize, page.data(), kPageSize);
    }
    writer.flush_whole_blocks();
    EXPECT_FALSE(writer.pending());
    EXPECT_TRUE(blocks.bytes == one_by_one.bytes);
    writer.flush();
    EXPECT_TRUE(blocks.bytes == one_by_one.bytes);
  }
}

TEST(SequentialPageWriter, PagesDiscardedAreNeverWritten) {
  BytesStore store;
  SequentialPageWriter writer(store);
  const PageBytes page = numbered_page(1);
  writer.add(kPageSize, page.data());
  writer.add(2 * kPageSize, page.data());
  EXPECT_EQ(writer.end(), 3 * kPageSize);
  writer.discard();
  writer.flush();
  EXPECT_TRUE(store.writes.empty());
}

}  // namespace
}  // namespace wrdfrq::ntx
