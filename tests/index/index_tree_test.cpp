#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "index/index_test_support.h"

namespace wrdfrq::ntx {
namespace {

using testing::char_key;
using testing::FaultFileSystem;
using testing::MemoryFileSystem;
using testing::MemoryIndex;
using testing::numeric_key;
using testing::page_content;
using testing::range;

constexpr KeyDescription kWord{KeyType::Character, 50, 0};
constexpr KeyDescription kNumber6{KeyType::Numeric, 6, 0};

// Keys "w100000", "w100001", ... for records 1 to n.
std::vector<std::string> numbered_keys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back(char_key("w" + std::to_string(100000 + i), 50));
  return keys;
}

// A built index on a file object that holds nothing in memory yet.
std::unique_ptr<IndexFile> cold_file(MemoryIndex& index) {
  auto cold = std::make_unique<IndexFile>(std::make_unique<testing::MemoryFile>(index.data, "x.ntx"),
                                          "x.ntx", "word", kWord);
  cold->set_root(index.header().root);
  return cold;
}

struct SeekCase {
  std::vector<const char*> words;  // records 1, 2, ...
  std::string search;
  bool found;
  std::uint32_t record;  // of the key at the position; 0 at end
};

TEST(Seek, FirstKeyThatBeginsWithTheSearchText) {
  const std::vector<SeekCase> cases = {
      {{"abc", "abcd", "abd"}, "abc", true, 1},
      {{"abc", "abcd", "abd"}, "ab", true, 1},
      {{"abc", "abcd", "abd"}, "abcd", true, 2},
      {{"abc", "abcd", "abd"}, "abce", false, 3},  // the position is abd, which does not match
      {{"abcd", "abd"}, "abc", true, 1},
      {{"the", "cat"}, "", true, 2},
      {{}, "", false, 0},
      {{"the"}, "The", false, 1},
      {{"abc", "abd"}, "zzz", false, 0},
      {{"the", "then", "the"}, "the", true, 1},  // equal keys: the lowest record number
  };
  MemoryFileSystem temp;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    MemoryIndex index(kWord, "word");
    std::vector<std::string> keys;
    for (const char* w : c.words) keys.push_back(char_key(w, 50));
    ASSERT_TRUE(index.build(keys, temp));
    IndexTree tree(*index.file);
    Position pos;
    std::string search = char_key(c.search, 50);
    EXPECT_EQ(tree.seek(search.data(), static_cast<int>(c.search.size()), pos), c.found);
    if (c.record == 0) {
      EXPECT_TRUE(pos.at_end);
    } else {
      ASSERT_FALSE(pos.at_end);
      EXPECT_EQ(tree.record_at(pos), c.record);
    }
  }
}

TEST(Seek, TouchesOnePagePerLevel) {
  MemoryFileSystem temp;
  MemoryIndex index(kWord, "word");
  ASSERT_TRUE(index.build(numbered_keys(5000), temp));
  auto cold = cold_file(index);
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  ASSERT_EQ(testing::check_tree(*index.file, &entries), "");
  IndexTree tree(*cold);
  Position pos;
  std::string search = char_key("w102345", 50);
  ASSERT_TRUE(tree.seek(search.data(), 7, pos));
  EXPECT_EQ(tree.record_at(pos), 2346u);
  Position leftmost;
  IndexTree(*index.file).go_first(leftmost);
  EXPECT_EQ(leftmost.path.size(), 4u);  // 5000 keys of 16 per page: four levels
  EXPECT_EQ(cold->page_reads(), 4u);
  // A second seek finds its pages in memory.
  ASSERT_TRUE(tree.seek(search.data(), 7, pos));
  EXPECT_EQ(cold->page_reads(), 4u);
}

TEST(Navigation, StepsForwardAndBackThroughEveryLevel) {
  MemoryFileSystem temp;
  MemoryIndex index(kWord, "word");
  std::vector<std::string> keys;
  for (int i = 0; i < 700; ++i) keys.push_back(char_key("k" + std::to_string(1000 + i), 50));
  ASSERT_TRUE(index.build(keys, temp));
  IndexTree tree(*index.file);
  Position pos;
  std::vector<std::uint32_t> forward, backward;
  for (bool ok = tree.go_first(pos); ok; ok = tree.step_forward(pos)) forward.push_back(tree.record_at(pos));
  for (bool ok = tree.go_last(pos); ok; ok = tree.step_back(pos)) backward.push_back(tree.record_at(pos));
  EXPECT_EQ(forward, range(1, 700));
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, range(1, 700));
}

// Putting off the upkeep's writes (pages kept in the cache, written when
// their buffers are needed or at close; the header at close) leaves at close
// the very file that writing at every completed change leaves, also when the
// changed pages are many more than the cache holds.
TEST(Insertion, PutOffWritesLeaveTheSameFileAtClose) {
  MemoryFileSystem temp;
  MemoryIndex now(kNumber6, "nr", "now.ntx");
  MemoryIndex later(kNumber6, "nr", "later.ntx");
  ASSERT_TRUE(now.build({}, temp));
  ASSERT_TRUE(later.build({}, temp));
  IndexTree now_tree(*now.file);
  IndexTree later_tree(*later.file);
  std::uint32_t state = 7;
  for (std::uint32_t record = 1; record <= 6000; ++record) {
    state = state * 1103515245u + 12345u;
    std::string key = numeric_key((state >> 9) % 5000, 6);
    now_tree.insert(key.data(), record);
    ASSERT_TRUE(now.file->complete());
    later_tree.insert(key.data(), record);
    ASSERT_TRUE(later.file->complete_later());
  }
  EXPECT_GT(now.size(), 100u * 1024u);  // far more pages than the cache keeps
  now.file->close();
  later.file->close();
  EXPECT_EQ(now.header().version, later.header().version);
  EXPECT_TRUE(now.data->bytes == later.data->bytes);
}

// Appends with the index open: each key goes in after every equal key.
TEST(Insertion, EqualKeysFollowInInsertionOrder) {
  MemoryFileSystem temp;
  MemoryIndex index(kNumber6);
  ASSERT_TRUE(index.build({}, temp));
  IndexTree tree(*index.file);
  std::uint32_t record = 0;
  for (int count : {1, 1, 2, 1}) {
    std::string key = numeric_key(count, 6);
    tree.insert(key.data(), ++record);
    ASSERT_TRUE(index.file->complete());
  }
  std::vector<std::uint32_t> order;
  for (const auto& e : testing::walk(*index.file)) order.push_back(e.second);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 2, 4, 3}));
}

TEST(Insertion, TheSixtyThirdKeySplitsTheRootLeaf) {
  MemoryFileSystem temp;
  MemoryIndex index(kNumber6);
  ASSERT_TRUE(index.build({}, temp));
  IndexTree tree(*index.file);
  for (std::uint32_t r = 1; r <= 62; ++r) {
    std::string key = numeric_key(r, 6);
    tree.insert(key.data(), r);
    ASSERT_TRUE(index.file->complete());
  }
  EXPECT_EQ(index.size(), 2048u);
  EXPECT_EQ(index.header().version, 1);  // no page was allocated
  EXPECT_EQ(page_content(*index.file, 1024).records, range(1, 62));

  std::string key = numeric_key(63, 6);
  tree.insert(key.data(), 63);
  ASSERT_TRUE(index.file->complete());
  EXPECT_EQ(index.size(), 4096u);
  EXPECT_EQ(index.header().version, 2);
  EXPECT_EQ(index.header().root, 3072u);
  EXPECT_EQ(page_content(*index.file, 2048).records, range(1, 31));
  EXPECT_EQ(page_content(*index.file, 3072).records, (std::vector<std::uint32_t>{32}));
  EXPECT_EQ(page_content(*index.file, 3072).children, (std::vector<std::uint32_t>{2048, 1024}));
  EXPECT_EQ(page_content(*index.file, 1024).records, range(33, 63));
}

TEST(Insertion, FullLeafFirstSpillsIntoItsSibling) {
  MemoryFileSystem temp;
  MemoryIndex index(kNumber6);
  std::vector<std::string> keys;
  for (int i = 1; i <= 63; ++i) keys.push_back(numeric_key(i * 10, 6));  // leaves of 31 and 31
  ASSERT_TRUE(index.build(keys, temp));
  IndexTree tree(*index.file);
  // Fill the right leaf to 62 keys: no page is allocated.
  std::uint32_t record = 100;
  for (int i = 0; i < 31; ++i) {
    std::string key = numeric_key(1000 + i, 6);
    tree.insert(key.data(), ++record);
  }
  ASSERT_TRUE(index.file->complete());
  EXPECT_EQ(index.size(), 4096u);
  // One more key in the full right leaf: redistributed with the left one.
  std::string key = numeric_key(2000, 6);
  tree.insert(key.data(), ++record);
  ASSERT_TRUE(index.file->complete());
  EXPECT_EQ(index.size(), 4096u);
  EXPECT_EQ(index.header().version, 1);
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  EXPECT_EQ(testing::check_tree(*index.file, &entries), "");
  EXPECT_EQ(entries.size(), 95u);
  EXPECT_EQ(page_content(*index.file, 1024).records.size(), 47u);
}

// A tree keeps the paths of its last insertions and starts the next one at
// a kept leaf when the key falls between the keys around it. Against
// insertions that each start at the root (a tree made for every key), the
// file must come out byte for byte the same: counts with a long tail of
// ones and twos, as the frequency index gets them, and word keys with a few
// per page, so that splits (the root's too) and redistributions come often.
// Between the insertions, a removal changes the pages above the leaves and
// a rebuild starts the file anew; the kept paths must not outlive either.
TEST(Insertion, KeptLeavesGiveTheFileOfInsertionsFromTheRoot) {
  struct Case {
    KeyDescription key;
    int distinct;  // keys drawn from this many values, the low ones most often
  };
  for (const Case& c : {Case{kNumber6, 400}, Case{{KeyType::Character, 100, 0}, 3000}}) {
    SCOPED_TRACE(c.key.length);
    std::mt19937 rng(static_cast<unsigned>(c.key.length));
    auto draw = [&] {
      std::uint32_t v = rng() % 4 ? rng() % 3 : rng() % static_cast<std::uint32_t>(c.distinct);
      return c.key.type == KeyType::Numeric ? numeric_key(v + 1, c.key.length)
                                            : char_key("k" + std::to_string(v * 7919 % 100003), c.key.length);
    };
    MemoryFileSystem temp;
    MemoryIndex kept(c.key, "nr", "kept.ntx");
    MemoryIndex from_root(c.key, "nr", "root.ntx");
    IndexTree kept_tree(*kept.file);
    std::vector<std::string> keys;  // of records 1, 2, ...
    auto rebuild_both = [&] {
      ASSERT_TRUE(kept.build(keys, temp));
      ASSERT_TRUE(from_root.build(keys, temp));
    };
    rebuild_both();
    for (int step = 1; step <= 6000; ++step) {
      if (step % 2500 == 0) {
        rebuild_both();
      } else if (step % 1700 == 0 && !keys.empty()) {
        std::uint32_t record = static_cast<std::uint32_t>(keys.size());
        ASSERT_TRUE(kept_tree.remove(keys.back().data(), record));
        ASSERT_TRUE(IndexTree(*from_root.file).remove(keys.back().data(), record));
        keys.pop_back();
      } else {
        keys.push_back(draw());
        std::uint32_t record = static_cast<std::uint32_t>(keys.size());
        kept_tree.insert(keys.back().data(), record);
        IndexTree(*from_root.file).insert(keys.back().data(), record);
      }
      ASSERT_TRUE(kept.file->complete());
      ASSERT_TRUE(from_root.file->complete());
      ASSERT_TRUE(kept.data->bytes == from_root.data->bytes) << "step " << step;
    }
    EXPECT_GT(kept.size(), 30u * 1024u);
    ASSERT_EQ(testing::check_tree(*kept.file, nullptr), "");
  }
}

TEST(ReadAhead, AForwardWalkReadsBlocksAndSeesEveryKeyToTheLastPage) {
  MemoryFileSystem temp;
  // Sizes around the 64-page block: the last block is short, one page, or full.
  for (int n : {5000, 1000, 1009, 17}) {
    SCOPED_TRACE(n);
    MemoryIndex index(kWord, "word");
    ASSERT_TRUE(index.build(numbered_keys(n), temp));
    auto cold = cold_file(index);
    IndexTree tree(*cold);
    Position pos;
    std::vector<std::uint32_t> walked;
    for (bool ok = tree.go_first(pos); ok; ok = tree.step_forward(pos)) walked.push_back(tree.record_at(pos));
    EXPECT_EQ(walked, range(1, static_cast<std::uint32_t>(n)));
    const std::uint64_t pages = index.size() / kPageSize;
    EXPECT_GE(cold->page_reads(), std::min<std::uint64_t>(pages - 1, 64));
    // One read per 64 KB block, plus single reads for the descent from the
    // root (stored last) and the upper pages, each stored after its children.
    EXPECT_LE(cold->read_calls(), pages / 64 + 10);
  }
}

TEST(ReadAhead, APageWrittenSinceTheBlockWasReadIsLoadedAsWritten) {
  MemoryFileSystem temp;
  MemoryIndex index(kWord, "word");
  ASSERT_TRUE(index.build(numbered_keys(5000), temp));
  auto cold = cold_file(index);
  IndexTree tree(*cold);
  // Walk into the first leaves: the block ahead of them is read.
  Position pos;
  tree.go_first(pos);
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(tree.step_forward(pos));
  ASSERT_GT(cold->read_calls(), 0u);
  // Change keys whose leaves the block holds, and write them out.
  for (int i = 100; i < 130; ++i) {
    std::string key = char_key("w" + std::to_string(100000 + i) + "x", 50);
    tree.insert(key.data(), static_cast<std::uint32_t>(6000 + i));
  }
  ASSERT_TRUE(cold->complete());
  // Push every cached page out with pages far from the block, loaded
  // backwards (no forward walk: the block is kept), then walk it all again.
  ASSERT_GT(index.size() / kPageSize, 200u);
  for (std::uint32_t p = 200; p > 130; --p) cold->page(p * static_cast<std::uint32_t>(kPageSize));
  // Every page of the first blocks loads as the file holds it now.
  for (std::uint32_t p = 1; p <= 70; ++p) {
    const std::uint32_t offset = p * static_cast<std::uint32_t>(kPageSize);
    PageRef page = cold->page(offset);
    ASSERT_EQ(std::memcmp(page.bytes(), index.at(offset), kPageSize), 0) << "page " << p;
  }
  std::vector<std::pair<std::string, std::uint32_t>> through_cold, through_fresh;
  ASSERT_EQ(testing::check_tree(*cold, &through_cold), "");
  auto fresh = cold_file(index);
  fresh->set_root(cold->root());
  ASSERT_EQ(testing::check_tree(*fresh, &through_fresh), "");
  EXPECT_EQ(through_cold.size(), 5030u);
  EXPECT_EQ(through_cold, through_fresh);
}

TEST(IndexFile, ACompletedChangeWithNothingChangedWritesNothing) {
  MemoryFileSystem temp;
  MemoryIndex index(kNumber6);
  ASSERT_TRUE(index.build({numeric_key(1, 6)}, temp));
  const std::uint64_t writes = index.faults.call_count(FaultFileSystem::Call::kWrite);
  IndexTree tree(*index.file);
  Position pos;
  tree.go_first(pos);
  ASSERT_TRUE(index.file->complete());
  EXPECT_EQ(index.faults.call_count(FaultFileSystem::Call::kWrite), writes);
}

TEST(IndexFile, AFailedPageWriteIsAWriteError) {
  MemoryFileSystem temp;
  testing::RecordingHandlerAllowingEnd handler;
  MemoryIndex index(kNumber6, "nr", "nr.ntx");
  index.faults.fill_disk_after(0);
  EXPECT_THROW(index.build({numeric_key(1, 6)}, temp), ProgramEnd);
  ASSERT_EQ(handler.records.size(), 1u);
  EXPECT_EQ(handler.records[0].generic_code, 24);
  EXPECT_EQ(handler.records[0].sub_code, 1011);
  EXPECT_EQ(handler.records[0].file_name, "nr.ntx");
  EXPECT_EQ(handler.records[0].os_code, os_code::kDiskFull);
}

// The file's invariants through every kind of change: a build whose pages
// are held back by the sequential writer, keys removed (pages given up) and
// inserted (pages taken again), completed at once or put off, and the close.
TEST(IndexFile, InvariantsHoldThroughBuildUpkeepAndClose) {
  MemoryIndex index(kWord, "word");
  IndexFile& file = *index.file;
  ASSERT_TRUE(file.reset());
  EXPECT_EQ(file.broken_invariant(), "");
  const std::vector<std::string> keys = numbered_keys(2000);
  {
    IndexBuilder builder(file);
    for (std::uint32_t r = 1; r <= keys.size(); ++r) {
      builder.add(keys[r - 1].data(), r);
      if (r % 97 == 0) {
        ASSERT_EQ(file.broken_invariant(), "") << "key " << r;
      }
    }
    builder.finish();
    EXPECT_EQ(file.broken_invariant(), "");
  }
  ASSERT_TRUE(file.complete());
  EXPECT_EQ(file.broken_invariant(), "");
  IndexTree tree(file);
  for (std::uint32_t r = 1; r <= 600; ++r) {
    ASSERT_TRUE(tree.remove(keys[r - 1].data(), r));
    ASSERT_TRUE(r % 5 == 0 ? file.complete() : file.complete_later());
    ASSERT_EQ(file.broken_invariant(), "") << "removal " << r;
  }
  ASSERT_NE(file.free_head(), 0u);
  for (std::uint32_t r = 1; r <= 600; ++r) {
    tree.insert(keys[r - 1].data(), r);
    ASSERT_TRUE(r % 5 == 0 ? file.complete() : file.complete_later());
    ASSERT_EQ(file.broken_invariant(), "") << "insertion " << r;
  }
  file.close();
  EXPECT_EQ(file.broken_invariant(), "");
  auto reopened = cold_file(index);
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  ASSERT_EQ(testing::check_tree(*reopened, &entries, false), "");
  EXPECT_EQ(entries.size(), keys.size());
}

// Every page of the file is in the tree or on the free-page list, once.
std::string check_pages(MemoryIndex& index) {
  std::set<std::uint32_t> tree_pages;
  std::vector<std::uint32_t> stack{index.file->root()};
  while (!stack.empty()) {
    std::uint32_t p = stack.back();
    stack.pop_back();
    tree_pages.insert(p);
    auto c = page_content(*index.file, p);
    for (std::uint32_t child : c.children)
      if (child != 0) stack.push_back(child);
  }
  std::uint32_t free_page = index.header().free_head;
  if (free_page != index.file->free_head()) return "free head not in the header";
  if (index.header().root != index.file->root()) return "root not in the header";
  std::size_t free_count = 0;
  while (free_page != 0) {
    if (tree_pages.count(free_page)) return "free page in the tree";
    auto c = page_content(*index.file, free_page);
    if (!c.records.empty()) return "free page with keys";
    ++free_count;
    free_page = c.children[0];
  }
  if ((tree_pages.size() + free_count + 1) * 1024 != index.size()) return "page lost";
  return "";
}

// Inserts, changes and removes keys at random against a sorted reference,
// checking the tree after every completed change.
TEST(Upkeep, RandomChangesKeepTheTreeSoundAndInStep) {
  for (int key_length : {100, 256}) {  // 8 and 2 keys per page
    SCOPED_TRACE(key_length);
    std::mt19937 rng(static_cast<unsigned>(key_length));
    MemoryFileSystem temp;
    MemoryIndex index({KeyType::Character, key_length, 0}, "word");
    using Entry = std::pair<std::string, std::uint32_t>;
    std::vector<Entry> reference;
    std::vector<std::string> initial;
    for (std::uint32_t r = 1; r <= 40; ++r) {
      initial.push_back(char_key("k" + std::to_string(rng() % 50), key_length));
      reference.emplace_back(initial.back(), r);
    }
    std::stable_sort(reference.begin(), reference.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    ASSERT_TRUE(index.build(initial, temp));
    IndexTree tree(*index.file);
    std::uint32_t next_record = 41;
    auto insert_reference = [&](const std::string& key, std::uint32_t record) {
      auto at = std::upper_bound(reference.begin(), reference.end(), key,
                                 [](const std::string& k, const Entry& e) { return k < e.first; });
      reference.insert(at, {key, record});
    };
    for (int step = 0; step < 1500; ++step) {
      int action = static_cast<int>(rng() % 10);
      std::string key = char_key("k" + std::to_string(rng() % 50), key_length);
      if (action < 4 || reference.empty()) {
        tree.insert(key.data(), next_record);
        insert_reference(key, next_record++);
      } else {
        std::size_t victim = rng() % reference.size();
        Entry old = reference[victim];
        reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(victim));
        ASSERT_TRUE(tree.remove(old.first.data(), old.second));
        if (action < 7) {  // a changed key: removed and inserted again
          tree.insert(key.data(), old.second);
          insert_reference(key, old.second);
        }
      }
      ASSERT_TRUE(index.file->complete());
      std::vector<Entry> entries;
      ASSERT_EQ(testing::check_tree(*index.file, &entries), "") << "step " << step;
      ASSERT_EQ(entries, reference) << "step " << step;
      ASSERT_EQ(check_pages(index), "") << "step " << step;
    }
    // A missing entry is reported, not invented.
    std::string absent = char_key("absent", key_length);
    EXPECT_FALSE(tree.remove(absent.data(), 1));
    // Empty it completely: the root is an empty leaf again.
    while (!reference.empty()) {
      ASSERT_TRUE(tree.remove(reference.back().first.data(), reference.back().second));
      reference.pop_back();
      ASSERT_TRUE(index.file->complete());
      ASSERT_EQ(testing::check_tree(*index.file, nullptr), "");
    }
    EXPECT_EQ(page_content(*index.file, index.file->root()).records.size(), 0u);
    EXPECT_EQ(check_pages(index), "");
    // New pages come from the free-page list before the file grows.
    std::uint64_t size = index.size();
    for (std::uint32_t r = 1; r <= 30; ++r) {
      std::string key = char_key("n" + std::to_string(r), key_length);
      tree.insert(key.data(), r);
      ASSERT_TRUE(index.file->complete());
    }
    EXPECT_EQ(index.size(), size);
    EXPECT_EQ(check_pages(index), "");
  }
}

}  // namespace
}  // namespace wrdfrq::ntx
