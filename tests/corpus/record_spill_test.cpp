// Records kept in order, in memory or past the bound in a temporary file.
#include <gtest/gtest.h>

#include <cstring>

#include "corpus/record_spill.h"

namespace wrdfrq::corpus {
namespace {

TEST(RecordSpill, GivesBackEveryRecordInOrderWhereverItWasKept) {
  for (std::size_t memory : {std::size_t{1} << 20, std::size_t{7 * 12}}) {
    SCOPED_TRACE(memory);
    RecordSpill spill(12, memory, file_system());
    for (std::uint32_t i = 0; i < 1000; ++i) {
      const std::uint32_t record[3] = {i, i * 3, ~i};
      ASSERT_TRUE(spill.add(record));
    }
    EXPECT_EQ(spill.size(), 1000u);
    EXPECT_EQ(spill.spilled(), memory < 1000 * 12);
    for (int pass = 0; pass < 2; ++pass) {
      spill.rewind();
      std::uint32_t i = 0;
      for (const char* at = spill.next(); at != nullptr; at = spill.next(), ++i) {
        std::uint32_t record[3];
        std::memcpy(record, at, sizeof record);
        ASSERT_EQ(record[0], i);
        ASSERT_EQ(record[1], i * 3);
        ASSERT_EQ(record[2], ~i);
      }
      EXPECT_EQ(i, 1000u);
      EXPECT_FALSE(spill.failed());
    }
    // Let go once read where they are needed: no record, the count kept.
    spill.release();
    spill.rewind();
    EXPECT_EQ(spill.next(), nullptr);
    EXPECT_EQ(spill.size(), 1000u);
    EXPECT_EQ(spill.spilled(), memory < 1000 * 12);
    EXPECT_FALSE(spill.failed());
  }
}

}  // namespace
}  // namespace wrdfrq::corpus
