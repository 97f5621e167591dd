// The page cache on a store in memory: which buffer a new page takes, the
// page asked for last given without a lookup, the read-ahead of a forward
// walk, and the check of its invariants.
#include "index/page_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "index/index_test_support.h"

namespace wrdfrq::ntx {
namespace {

using testing::BytesStore;

constexpr std::uint32_t offset_of(std::uint32_t page) { return page * kPageSize; }

bool holds_page(const CachedPage& page, std::uint32_t offset) {
  return std::all_of(page.bytes.begin(), page.bytes.end(),
                     [&](std::uint8_t b) { return b == BytesStore::page_byte(offset); });
}

// The cache full: pages 1 to 64 found in that order, held[i] being page i + 1.
struct FullCache {
  BytesStore store;
  PageCache cache{store};
  std::vector<CachedPage*> held;

  FullCache() {
    store.fill(200);
    for (std::uint32_t p = 1; p <= PageCache::kCachePages; ++p) held.push_back(cache.find(offset_of(p)));
  }
};

struct VictimCase {
  const char* name;
  std::function<void(FullCache&)> arrange;
  int victim;  // the held page whose buffer the next page takes; -1: a new buffer
  std::vector<std::pair<std::uint64_t, std::size_t>> writes;
};

TEST(PageCache, ANewPageTakesTheLeastRecentlyUsedBufferNeitherPinnedNorChanged) {
  const std::vector<VictimCase> cases = {
      {"the least recently used", [](FullCache&) {}, 0, {}},
      {"pages asked for again are used anew",
       [](FullCache& c) {
         c.cache.find(offset_of(1));
         c.cache.find(offset_of(2));
       },
       2,
       {}},
      {"a pinned page stays", [](FullCache& c) { ++c.held[0]->pins; }, 1, {}},
      {"a changed page stays unwritten", [](FullCache& c) { c.held[0]->changed = true; }, 1, {}},
      {"with every buffer changed, a new one: the cache holds on",
       [](FullCache& c) {
         for (CachedPage* p : c.held) p->changed = true;
         ++c.held[0]->pins;
       },
       -1,
       {}},
      {"with every buffer pinned, a new one",
       [](FullCache& c) {
         for (CachedPage* p : c.held) ++p->pins;
       },
       -1,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FullCache full;
    c.arrange(full);
    CachedPage* fresh = full.cache.find(offset_of(100));
    if (c.victim >= 0) {
      EXPECT_EQ(fresh, full.held[static_cast<std::size_t>(c.victim)]);
      EXPECT_EQ(full.cache.size(), PageCache::kCachePages);
    } else {
      EXPECT_EQ(std::find(full.held.begin(), full.held.end(), fresh), full.held.end());
      EXPECT_EQ(full.cache.size(), PageCache::kCachePages + 1);
    }
    EXPECT_EQ(fresh->offset, offset_of(100));
    EXPECT_FALSE(fresh->changed);
    EXPECT_TRUE(holds_page(*fresh, offset_of(100)));
    EXPECT_EQ(full.store.writes, c.writes);
    EXPECT_EQ(full.cache.broken_invariant(), "");
  }
}

// Held on to the bound, the changed pages are written, consecutive ones
// together, and the next page takes the least recently used buffer: at once
// when the bound is kCachePages (the old way), after most_held() otherwise.
TEST(PageCache, HoldingOnEndsAtTheBoundWithTheChangedPagesWritten) {
  for (const std::size_t bound : {PageCache::kCachePages, PageCache::kCachePages + 36}) {
    SCOPED_TRACE(bound);
    const std::size_t before = PageCache::hold_at_most(bound);
    FullCache full;
    for (CachedPage* p : full.held) p->changed = true;
    ++full.held[0]->pins;
    std::vector<CachedPage*> taken;
    for (std::uint32_t p = 100; p < 100 + bound - PageCache::kCachePages; ++p) {
      taken.push_back(full.cache.find(offset_of(p)));
      taken.back()->changed = true;
      EXPECT_TRUE(full.store.writes.empty());
    }
    EXPECT_EQ(full.cache.size(), bound);
    CachedPage* next = full.cache.find(offset_of(150));
    EXPECT_EQ(next, full.held[1]);  // the oldest not pinned, written and free
    EXPECT_EQ(full.cache.size(), bound);
    std::vector<std::pair<std::uint64_t, std::size_t>> writes = {{offset_of(2), 63 * kPageSize}};
    if (!taken.empty()) writes.push_back({offset_of(100), taken.size() * kPageSize});
    EXPECT_EQ(full.store.writes, writes);
    EXPECT_TRUE(full.held[0]->changed);  // the pinned page still waits
    EXPECT_EQ(full.cache.broken_invariant(), "");
    PageCache::hold_at_most(before);
  }
}

TEST(PageCache, ThePageAskedForLastIsGivenWithoutAReadWhileItHoldsThatPage) {
  FullCache full;
  const std::uint64_t loads = full.cache.page_reads();
  CachedPage* last = full.cache.find(offset_of(64));
  EXPECT_EQ(last, full.held[63]);
  EXPECT_EQ(full.cache.find(offset_of(64)), last);
  EXPECT_EQ(full.cache.page_reads(), loads);
  // Its buffer taken for another page (the only one not pinned), the page
  // asked for last is loaded again.
  for (CachedPage* p : full.held)
    if (p != last) ++p->pins;
  CachedPage* other = full.cache.find(offset_of(150));
  ASSERT_EQ(other, last);
  CachedPage* again = full.cache.find(offset_of(64));
  EXPECT_EQ(again->offset, offset_of(64));
  EXPECT_TRUE(holds_page(*again, offset_of(64)));
  EXPECT_EQ(full.cache.page_reads(), loads + 2);
  EXPECT_EQ(full.cache.broken_invariant(), "");
}

TEST(PageCache, AForwardWalkReadsBlocksAndAWriteDropsTheBlockItOverlaps) {
  BytesStore store;
  store.fill(300);
  PageCache cache(store);
  for (std::uint32_t p = 1; p < 300; ++p) ASSERT_TRUE(holds_page(*cache.find(offset_of(p)), offset_of(p)));
  EXPECT_EQ(cache.page_reads(), 299u);
  // The first page alone, then blocks of kReadAheadBytes from page 2 on.
  constexpr std::size_t per_block = PageCache::kReadAheadBytes / kPageSize;
  EXPECT_EQ(cache.read_calls(), 1u + (298 + per_block - 1) / per_block);
  // A page of the block ahead written through the store: read as written.
  cache.clear();
  cache.find(offset_of(1));
  cache.find(offset_of(2));  // reads the block from page 2 on
  const std::size_t reads = store.reads;
  const std::vector<std::uint8_t> changed(kPageSize, 0xEE);
  store.write_block(offset_of(10), changed.data(), kPageSize);
  cache.written(offset_of(10), kPageSize);
  EXPECT_EQ(cache.find(offset_of(10))->bytes[0], 0xEE);
  EXPECT_EQ(store.reads, reads + 1);
  EXPECT_TRUE(store.failed_reads.empty());
}

TEST(PageCache, AReadThatComesShortIsReportedAndGivesAnEmptyPage) {
  BytesStore store;
  store.fill(3);
  PageCache cache(store);
  CachedPage* past_the_end = cache.find(offset_of(7));
  EXPECT_EQ(store.failed_reads, std::vector<int>{0});
  EXPECT_TRUE(std::all_of(past_the_end->bytes.begin(), past_the_end->bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(PageCache, TheCheckFindsAPageFiledUnderAnotherOffsetOrUnpinnedTooOften) {
  FullCache full;
  EXPECT_EQ(full.cache.broken_invariant(), "");
  full.held[5]->offset = offset_of(170);  // a caller that moves a held page
  EXPECT_EQ(full.cache.broken_invariant(), "the page buffer of offset 174080 is not filed under it");
  full.held[5]->offset = offset_of(6);
  --full.held[7]->pins;
  EXPECT_EQ(full.cache.broken_invariant(), "the page at offset 8192 has fewer than no pins");
}

}  // namespace
}  // namespace wrdfrq::ntx
