#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <random>
#include <vector>

#include "index/index_test_support.h"

namespace wrdfrq::ntx {
namespace {

using testing::FaultFileSystem;
using testing::MemoryFileSystem;
using testing::MemoryIndex;
using testing::numeric_key;
using testing::page_content;
using testing::range;

constexpr KeyDescription kNumber6{KeyType::Numeric, 6, 0};

std::vector<std::string> ascending_keys(int n) {
  std::vector<std::string> keys;
  for (int i = 1; i <= n; ++i) keys.push_back(numeric_key(i, 6));
  return keys;
}

struct LayoutCase {
  int records;
  std::uint64_t file_size;
  std::uint32_t root;
  std::vector<std::uint32_t> page_1024;
  std::vector<std::uint32_t> page_2048;
  std::vector<std::uint32_t> root_records;
};

// Which keys land in which page, with maximum keys 62.
TEST(BulkBuild, PagesGetTheirKeysAndOffsetsInCompletionOrder) {
  const std::vector<LayoutCase> cases = {
      {0, 2048, 1024, {}, {}, {}},
      {1, 2048, 1024, {1}, {}, {1}},
      {62, 2048, 1024, range(1, 62), {}, range(1, 62)},
      {63, 4096, 3072, range(1, 31), range(33, 63), {32}},
      {70, 4096, 3072, range(1, 35), range(37, 70), {36}},
      {100, 4096, 3072, range(1, 62), range(64, 100), {63}},
  };
  MemoryFileSystem temp;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    MemoryIndex index(kNumber6);
    ASSERT_TRUE(index.build(ascending_keys(c.records), temp));
    EXPECT_EQ(index.size(), c.file_size);
    EXPECT_EQ(index.header().root, c.root);
    EXPECT_EQ(index.header().version, 1);
    EXPECT_EQ(page_content(*index.file, 1024).records, c.page_1024);
    EXPECT_EQ(page_content(*index.file, c.root).records, c.root_records);
    if (c.root == 3072) {
      EXPECT_EQ(page_content(*index.file, 2048).records, c.page_2048);
      EXPECT_EQ(page_content(*index.file, 3072).children, (std::vector<std::uint32_t>{1024, 2048}));
    }
    EXPECT_EQ(testing::check_tree(*index.file, nullptr), "");
  }
}

TEST(BulkBuild, EmptyTableGivesOneEmptyRootPage) {
  MemoryFileSystem temp;
  MemoryIndex index(kNumber6);
  ASSERT_TRUE(index.build({}, temp));
  ASSERT_EQ(index.size(), 2048u);
  EXPECT_EQ(get_le16(index.at(1024)), 0);  // key count 0
  EXPECT_EQ(get_le32(index.at(1024) + PageGeometry::for_key_length(6).first_slot()), 0u);  // no rightmost child
}

TEST(BulkBuild, DeepTreeKeepsItsRightEdgeAtLeastHalfFull) {
  // Word keys: 16 per page, so 5000 keys give three levels.
  MemoryFileSystem temp;
  for (int n : {17, 289, 306, 5000}) {
    SCOPED_TRACE(n);
    MemoryIndex index({KeyType::Character, 50, 0}, "word");
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(testing::char_key("w" + std::to_string(100000 + i), 50));
    ASSERT_TRUE(index.build(keys, temp));
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    EXPECT_EQ(testing::check_tree(*index.file, &entries), "");
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(testing::walk(*index.file), entries);
    EXPECT_EQ(index.header().root + 1024, index.size());  // the root is stored last
  }
}

// Equal keys come out in ascending record number, whether sorted in memory
// or merged from runs of the temporary file (here two pairs per run, and
// merged two runs at a time, so several passes run).
TEST(BulkBuild, EqualKeysKeepAscendingRecordNumbers) {
  std::vector<std::string> keys;
  for (int i = 1; i <= 12; ++i) keys.push_back(numeric_key(i % 4 == 0 ? 99 : 1000 + i, 6));
  keys[1] = keys[4] = keys[8] = numeric_key(500, 6);  // records 2, 5 and 9
  for (SortLimits limits : {SortLimits{}, SortLimits{2, 2}, SortLimits{3, 256}}) {
    SCOPED_TRACE(limits.run_pairs);
    MemoryFileSystem temp;
    MemoryIndex index(kNumber6);
    ASSERT_TRUE(index.build(keys, temp, limits));
    EXPECT_EQ(temp.temporaries_made, limits.run_pairs == 0 ? 0 : 1);
    EXPECT_EQ(temp.temporaries_left(), 0u);
    std::vector<std::uint32_t> order;
    for (const auto& e : testing::walk(*index.file)) order.push_back(e.second);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{4, 8, 12, 2, 5, 9, 1, 3, 6, 7, 10, 11}));
  }
}

TEST(BulkBuild, NegatedCountsGiveDescendingCountsInRecordOrder) {
  MemoryFileSystem temp;
  MemoryIndex index({KeyType::Numeric, 10, 0}, "-nr");
  std::vector<std::string> keys;
  for (int count : {3, 7, 3, 1, 7}) keys.push_back(numeric_key(-count, 10));
  ASSERT_TRUE(index.build(keys, temp));
  std::vector<std::uint32_t> order;
  for (const auto& e : testing::walk(*index.file)) order.push_back(e.second);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 5, 1, 3, 4}));
}

TEST(BulkBuild, ExternalSortGivesTheSameFileAsTheInMemorySort) {
  std::mt19937 rng(7);
  std::vector<std::string> keys;
  for (int i = 0; i < 20000; ++i) keys.push_back(numeric_key(static_cast<long long>(rng() % 3000), 6));
  MemoryFileSystem temp;
  MemoryIndex in_memory(kNumber6);
  MemoryIndex external(kNumber6);
  ASSERT_TRUE(in_memory.build(keys, temp));
  ASSERT_TRUE(external.build(keys, temp, SortLimits{1000, 4}));  // 20 runs, two merge passes
  EXPECT_EQ(external.data->bytes, in_memory.data->bytes);
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  ASSERT_EQ(testing::check_tree(*in_memory.file, &entries), "");
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));  // key, then record number
  EXPECT_EQ(temp.temporaries_left(), 0u);
}

TEST(BulkBuild, ConsecutivePagesAreWrittenInLargeWrites) {
  MemoryFileSystem temp;
  MemoryIndex index(kNumber6);
  ASSERT_TRUE(index.build(ascending_keys(62 * 640), temp));  // about 650 pages
  std::size_t pages = index.size() / 1024 - 1;
  EXPECT_GT(pages, 640u);
  // one write per kPagesPerWrite pages, the header, and the few pages the right edge rewrote
  EXPECT_LE(index.faults.call_count(FaultFileSystem::Call::kWrite), pages / kPagesPerWrite + 8);
}

// A build that stops before it completes (a cancel) leaves the pages it laid
// in whole blocks, byte for byte, and nothing of the last part block, however
// many pages its writes gather.
TEST(BulkBuild, ABuildThatStopsLeavesTheWholeBlocksOfPagesItLaid) {
  const std::vector<std::string> keys = ascending_keys(62 * 200);  // about 200 pages
  auto lay_without_finishing = [&keys](MemoryIndex& index) {
    ASSERT_TRUE(index.file->reset());
    IndexBuilder builder(*index.file);
    for (std::size_t i = 0; i < keys.size(); ++i) builder.add(keys[i].data(), static_cast<std::uint32_t>(i + 1));
  };
  MemoryIndex stopped(kNumber6);
  lay_without_finishing(stopped);
  stopped.file->close();
  // Every page laid: asking for a page sends the pages held back to the file.
  MemoryIndex laid(kNumber6);
  lay_without_finishing(laid);
  laid.file->page(kPageSize);
  laid.file->close();

  const std::uint64_t block_bytes = kPagesPerBlock * kPageSize;
  const std::uint64_t whole_blocks = (laid.size() - kPageSize) / block_bytes;
  ASSERT_GE(whole_blocks, 2u);
  ASSERT_NE((laid.size() - kPageSize) % block_bytes, 0u);  // a part block was laid too
  EXPECT_EQ(stopped.size(), kPageSize + whole_blocks * block_bytes);
  EXPECT_TRUE(stopped.data->bytes == laid.data->bytes.substr(0, stopped.size()));
}

TEST(BulkBuild, RebuildWritesTheSameFileAsAFreshBuild) {
  MemoryFileSystem temp;
  MemoryIndex fresh(kNumber6);
  ASSERT_TRUE(fresh.build(ascending_keys(70), temp));
  MemoryIndex rebuilt(kNumber6);
  ASSERT_TRUE(rebuilt.build(ascending_keys(500), temp));
  ASSERT_TRUE(rebuilt.build(ascending_keys(70), temp));
  EXPECT_EQ(rebuilt.data->bytes, fresh.data->bytes);
  EXPECT_EQ(rebuilt.header().version, 1);
}

struct SortFailureCase {
  const char* what;
  void (*fault)(FaultFileSystem& temp);
  int generic_code;
  int sub_code;
  bool file_made;  // the failing temporary file was made, and is named
};

TEST(BulkBuild, TemporaryFileFailuresEndTheBuildAndLeaveNoTemporaryFile) {
  const std::vector<SortFailureCase> cases = {
      {"create", [](FaultFileSystem& temp) { temp.refuse_temporary(os_code::kAccessDenied); }, 20, 1060, false},
      {"write",
       [](FaultFileSystem& temp) { temp.fill_file_after(FaultFileSystem::temporary_files(), 100); }, 24, 1061,
       true},
      {"read",
       [](FaultFileSystem& temp) {
         temp.short_reads(FaultFileSystem::temporary_files(), 0, os_code::kAccessDenied);
       },
       23, 1062, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem store;
    FaultFileSystem temp(store);
    c.fault(temp);
    testing::RecordingHandlerAllowingEnd handler;
    MemoryIndex index(kNumber6);
    EXPECT_THROW(index.build(ascending_keys(100), temp, SortLimits{10, 256}), ProgramEnd);
    ASSERT_EQ(handler.records.size(), 1u);
    const ErrorRecord& r = handler.records[0];
    EXPECT_EQ(r.generic_code, c.generic_code);
    EXPECT_EQ(r.sub_code, c.sub_code);
    EXPECT_EQ(r.subsystem, "DBFNTX");
    EXPECT_FALSE(r.can_retry);
    EXPECT_FALSE(r.can_default);
    if (c.file_made) {
      EXPECT_EQ(r.file_name.rfind("/tmp/sort", 0), 0u);
    }
    EXPECT_EQ(store.temporaries_left(), 0u);
  }
}

// Page references are 4 bytes: a page past the largest offset they address
// is never given, neither by the bulk build nor by an insertion; its
// allocation is the index's write error "file too large", and nothing is
// written at an offset that would have wrapped round. The limit is set low
// here (eight pages) for the format's 4 GiB.
TEST(PageAllocation, PastTheLargestOffsetIsAWriteErrorAndNothingIsWritten) {
  constexpr std::uint64_t kLargest = 8 * kPageSize;
  struct Case {
    const char* what;
    void (*grow)(MemoryIndex& index, MemoryFileSystem& temp);
  };
  const Case cases[] = {
      {"bulk build", [](MemoryIndex& index, MemoryFileSystem& temp) { index.build(ascending_keys(1000), temp); }},
      {"insertions",
       [](MemoryIndex& index, MemoryFileSystem& temp) {
         ASSERT_TRUE(index.build({}, temp));
         IndexTree tree(*index.file);
         for (std::uint32_t r = 1; r <= 1000; ++r) {
           const std::string key = numeric_key(r, 6);
           tree.insert(key.data(), r);
           index.file->complete();
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem temp;
    MemoryIndex index(kNumber6);
    index.file->set_largest_page_offset(kLargest);
    testing::RecordingHandlerAllowingEnd handler;
    EXPECT_THROW(c.grow(index, temp), ProgramEnd);
    ASSERT_EQ(handler.records.size(), 1u);
    const ErrorRecord& r = handler.records[0];
    EXPECT_EQ(r.generic_code, 24);
    EXPECT_EQ(r.sub_code, 1011);
    EXPECT_EQ(r.file_name, "test.ntx");
    EXPECT_EQ(r.os_code, EFBIG);
    EXPECT_FALSE(r.can_retry);
    EXPECT_FALSE(r.can_default);
    EXPECT_LE(index.size(), kLargest + kPageSize);
    index.file->close();
    EXPECT_LE(index.size(), kLargest + kPageSize);
  }
}

// Up to the largest offset itself, pages are given as before.
TEST(PageAllocation, UpToTheLargestOffsetTheFileIsAsWithoutALimit) {
  MemoryFileSystem temp;
  MemoryIndex limited(kNumber6), free(kNumber6);
  limited.file->set_largest_page_offset(3 * kPageSize);
  ASSERT_TRUE(limited.build(ascending_keys(100), temp));  // header and three pages
  ASSERT_TRUE(free.build(ascending_keys(100), temp));
  EXPECT_EQ(limited.size(), 4 * kPageSize);
  EXPECT_EQ(limited.data->bytes, free.data->bytes);
}

TEST(PairSorter, MemoryStaysBoundedWhateverTheInput) {
  MemoryFileSystem temp;
  SortLimits limits;
  limits.memory_bytes = 1 << 20;
  PairSorter sorter(54, 100'000'000, temp, limits);
  // A pair held in memory costs its group and record number at the least.
  EXPECT_LE(sorter.run_pairs() * 8, std::size_t{1} << 20);
  PairSorter small(54, 10, temp, limits);
  EXPECT_EQ(small.run_pairs(), 10u);
  EXPECT_LT(small.working_bytes(), std::size_t{16} << 10);
  // The working block is reserved once at the bound of a run: the same for
  // every input that fills a run, however large, and within a small
  // multiple of the bound (the pairs' arrays plus the distinct keys' ones).
  for (int key_length : {6, 54, 256}) {
    SCOPED_TRACE(key_length);
    PairSorter filled(key_length, 1'000'000, temp, limits);
    PairSorter huge(key_length, 4'000'000'000, temp, limits);
    EXPECT_EQ(huge.working_bytes(), filled.working_bytes());
    EXPECT_LE(huge.working_bytes(), std::size_t{3} << 20);
  }
}

// Word-sized keys through many runs, merged two at a time in several passes
// (the merge reads through the working block once no run is in it): key
// order, equal keys in ascending record number, also where the record
// numbers stop following each other one by one. Many keys share their first
// eight bytes, which the in-memory sort compares apart from the rest.
TEST(PairSorter, WordKeysThroughManyRunsComeOutInKeyThenRecordOrder) {
  constexpr int k = 50;
  std::mt19937 rng(11);
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 2500; ++i) {
    std::string word = (i % 3 == 0 ? "commonpre" : "") + std::to_string(rng() % 100000);
    word.resize(k, ' ');
    vocabulary.push_back(word);
  }
  for (const SortLimits& limits : {SortLimits{3000, 2}, SortLimits{0, 256}}) {
    SCOPED_TRACE(limits.run_pairs);
    MemoryFileSystem temp;
    PairSorter sorter(k, 20000, temp, limits);
    std::vector<std::pair<std::string, std::uint32_t>> expected;
    for (std::uint32_t i = 1; i <= 20000; ++i) {
      // Ascending, one by one up to a gap in the middle of a run.
      const std::uint32_t record = i <= 10500 ? i : i + 100;
      const std::string& key = vocabulary[rng() % vocabulary.size()];
      std::memcpy(sorter.key_slot(), key.data(), k);
      ASSERT_TRUE(sorter.add(record));
      expected.emplace_back(key, record);
    }
    ASSERT_TRUE(sorter.finish());
    EXPECT_EQ(sorter.used_temporary_file(), limits.run_pairs != 0);
    std::sort(expected.begin(), expected.end());
    const char* key = nullptr;
    std::uint32_t record = 0;
    for (const auto& e : expected) {
      ASSERT_TRUE(sorter.next(key, record));
      ASSERT_EQ(std::string(key, k), e.first);
      ASSERT_EQ(record, e.second);
    }
    EXPECT_FALSE(sorter.next(key, record));
  }
}

// Pairs that do not come in ascending record number still come out in key
// order with equal keys in ascending record number, in memory and through
// the temporary file; distinct keys far beyond the memory bound spill runs.
// Short keys, and 10-byte keys right-aligned as counts are, which differ
// only in their last bytes.
TEST(PairSorter, GroupsComeOutInKeyThenRecordOrder) {
  struct Case {
    std::size_t run_pairs;
    std::size_t memory_bytes;
    int key_length;
  };
  for (const Case& c : {Case{0, std::size_t{64} << 20, 6}, Case{7, std::size_t{64} << 20, 6},
                        Case{0, 4096, 6}, Case{0, std::size_t{64} << 20, 10}, Case{0, 4096, 10}}) {
    SCOPED_TRACE(c.key_length);
    const auto k = static_cast<std::size_t>(c.key_length);
    MemoryFileSystem temp;
    SortLimits limits;
    limits.run_pairs = c.run_pairs;
    limits.memory_bytes = c.memory_bytes;
    limits.merge_fan_in = 3;
    PairSorter sorter(c.key_length, 600, temp, limits);
    std::vector<std::pair<std::string, std::uint32_t>> expected;
    std::uint32_t state = 12345;
    for (std::uint32_t i = 0; i < 600; ++i) {
      state = state * 1103515245u + 12345u;
      std::uint32_t record = (i % 2 == 0) ? 600 - i : i + 1000;  // not ascending
      const std::string number = std::to_string((state >> 8) % (i < 300 ? 5 : 250));
      std::string key;
      if (k == 6) {
        key = "k" + number;
        key.resize(k, ' ');
      } else {
        key = std::string(k - number.size(), ' ') + number;
      }
      std::memcpy(sorter.key_slot(), key.data(), k);
      ASSERT_TRUE(sorter.add(record));
      expected.emplace_back(key, record);
    }
    ASSERT_TRUE(sorter.finish());
    std::sort(expected.begin(), expected.end());
    const char* key = nullptr;
    std::uint32_t record = 0;
    for (const auto& e : expected) {
      ASSERT_TRUE(sorter.next(key, record));
      EXPECT_EQ(std::string(key, k), e.first);
      EXPECT_EQ(record, e.second);
    }
    EXPECT_FALSE(sorter.next(key, record));
    EXPECT_EQ(sorter.used_temporary_file(), c.run_pairs != 0 || c.memory_bytes < 10000);
  }
}

// The runs written a key's pairs at a time and merged without a heap step
// while one run's pairs of a key come out: the same pairs in the same
// order, the same temporary file byte for byte, and the same writes and
// reads of it, as pair by pair. Frequent keys (a few take most pairs, as
// words do), records ascending as a build reads them and not, many runs
// merged in one pass and in several.
TEST(PairSorter, KeyRunsGiveThePairsAndTheTemporaryFileOfPairByPair) {
  struct Case {
    const char* name;
    int key_length;
    bool ascending;
    std::size_t merge_fan_in;
  };
  for (const Case& c : {Case{"words, one merge", 50, true, 256}, Case{"words, passes", 50, true, 3},
                        Case{"short keys, shuffled records", 6, false, 4}}) {
    SCOPED_TRACE(c.name);
    struct Outcome {
      std::vector<std::pair<std::string, std::uint32_t>> pairs;
      std::string temporary;
      std::uint64_t writes = 0;
      std::uint64_t reads = 0;
    };
    auto sort = [&c](bool key_runs) {
      MemoryFileSystem memory;
      FaultFileSystem files(memory);
      SortLimits limits{997, c.merge_fan_in};
      limits.key_runs = key_runs;
      constexpr std::uint32_t kPairs = 30000;
      PairSorter sorter(c.key_length, kPairs, files, limits);
      std::mt19937 rng(5);
      const auto k = static_cast<std::size_t>(c.key_length);
      for (std::uint32_t i = 1; i <= kPairs; ++i) {
        // Key n comes about twice as often as key 2n.
        const unsigned rank = 1u << (rng() % 12);
        std::string key = "w" + std::to_string(rng() % rank);
        key.resize(k, ' ');
        std::memcpy(sorter.key_slot(), key.data(), k);
        EXPECT_TRUE(sorter.add(c.ascending ? i : (i * 7919u) % 100003u));
      }
      Outcome out;
      EXPECT_TRUE(sorter.finish());
      const char* key = nullptr;
      std::uint32_t record = 0;
      while (sorter.next(key, record)) out.pairs.emplace_back(std::string(key, k), record);
      EXPECT_EQ(files.temporaries_made().size(), 1u);
      if (const std::string* bytes = memory.contents(files.temporaries_made().front())) out.temporary = *bytes;
      out.writes = files.call_count(FaultFileSystem::Call::kWrite);
      out.reads = files.call_count(FaultFileSystem::Call::kRead);
      return out;
    };
    const Outcome grouped = sort(true);
    const Outcome pairwise = sort(false);
    ASSERT_EQ(grouped.pairs.size(), 30000u);
    EXPECT_TRUE(std::is_sorted(grouped.pairs.begin(), grouped.pairs.end()));
    EXPECT_EQ(grouped.pairs, pairwise.pairs);
    EXPECT_FALSE(grouped.temporary.empty());
    EXPECT_EQ(grouped.temporary, pairwise.temporary);
    EXPECT_EQ(grouped.writes, pairwise.writes);
    EXPECT_EQ(grouped.reads, pairwise.reads);
  }
}

}  // namespace
}  // namespace wrdfrq::ntx
