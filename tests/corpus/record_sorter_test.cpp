// Records given back in key order, equal keys as they came, in memory or
// through the sorter's temporary file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "corpus/record_sorter.h"
#include "files/fault_file_system.h"

namespace wrdfrq::corpus {
namespace {

// A record: its arrival and a check word; its key: two bytes from few
// values, so that many keys are equal.
struct Item {
  // The arrival is also the item's index in the given vector, which lets a record read back find
  // its key again.
  std::uint32_t arrival, check;
  char key[2];
};

// Only 5 * 4 = 20 different keys, so 5000 items give long runs of equal ones. The second byte runs
// from 0x7E to 0x81, across the sign bit: compared as signed chars, 0x80 would come before 0x7E.
// The fixed seed repeats the same items on each run.
std::vector<Item> items(std::size_t count) {
  std::mt19937 random(7);
  std::vector<Item> out;
  for (std::uint32_t i = 0; i < count; ++i) {
    Item item{i, ~i * 2654435761u, {static_cast<char>('a' + random() % 5), static_cast<char>(0x7E + random() % 4)}};
    out.push_back(item);
  }
  return out;
}

std::vector<Item> sorted(const std::vector<Item>& given, std::size_t memory_bytes, std::size_t fan_in,
                         bool* used_file) {
  ntx::SortLimits limits;
  limits.memory_bytes = memory_bytes;
  limits.merge_fan_in = fan_in;
  // Keys of 2 bytes, records of 8: the arrival and the check word.
  RecordSorter sorter(2, 8, given.size(), file_system(), limits);
  for (const Item& item : given) {
    std::memcpy(sorter.key_slot(), item.key, 2);
    std::uint32_t record[2] = {item.arrival, item.check};
    EXPECT_TRUE(sorter.add(reinterpret_cast<const char*>(record)));
  }
  EXPECT_TRUE(sorter.finish());
  std::vector<Item> out;
  for (const char* at = sorter.next(); at != nullptr; at = sorter.next()) {
    std::uint32_t record[2];
    std::memcpy(record, at, 8);
    // The record holds no key, so it is taken from the given item of that arrival.
    Item item{record[0], record[1], {given[record[0]].key[0], given[record[0]].key[1]}};
    EXPECT_EQ(item.check, given[record[0]].check);
    out.push_back(item);
  }
  // A null from next() ends the loop on failure too; only this tells the two apart.
  EXPECT_FALSE(sorter.failed());
  *used_file = sorter.used_temporary_file();
  return out;
}

TEST(RecordSorter, GivesTheRecordsInKeyOrderEqualKeysAsTheyCameInMemoryOrThroughItsFile) {
  const std::vector<Item> given = items(5000);
  std::vector<Item> expected = given;
  // Byte order: 0x7E < 0x80 < 0x81 as unsigned bytes.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Item& a, const Item& b) { return std::memcmp(a.key, b.key, 2) < 0; });
  struct Case {
    const char* what;
    std::size_t memory_bytes, fan_in;
    bool uses_file;
  };
  // Keys and records come to 5000 * 10 = 50,000 bytes: well within 16 MiB, but many times 4096 or
  // 1024.
  const Case cases[] = {{"one run in memory", std::size_t{16} << 20, 256, false},
                        {"runs merged at once", 4096, 256, true},
                        {"runs merged in several passes", 1024, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool used_file = false;
    const std::vector<Item> out = sorted(given, c.memory_bytes, c.fan_in, &used_file);
    EXPECT_EQ(used_file, c.uses_file);
    ASSERT_EQ(out.size(), expected.size());
    // Arrivals are unique, so comparing them checks the key order and the order among equal keys
    // at once.
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i].arrival, expected[i].arrival) << i;
  }
}

TEST(RecordSorter, AFailingTemporaryFileIsSaidAndGivesNoRecord) {
  FaultFileSystem faults(file_system());
  faults.refuse_temporary(os_code::kDiskFull);
  ntx::SortLimits limits;
  limits.memory_bytes = 1024;
  RecordSorter sorter(2, 8, 1000, faults, limits);
  bool added = true;
  for (const Item& item : items(1000)) {
    std::memcpy(sorter.key_slot(), item.key, 2);
    std::uint32_t record[2] = {item.arrival, item.check};
    // add() stands first so that it is still called after an earlier one has failed.
    added = sorter.add(reinterpret_cast<const char*>(record)) && added;
  }
  // The refusal may show in an add() or only in finish(); either will do.
  EXPECT_FALSE(added && sorter.finish());
  EXPECT_TRUE(sorter.failed());
  EXPECT_EQ(sorter.next(), nullptr);
}

}  // namespace
}  // namespace wrdfrq::corpus
