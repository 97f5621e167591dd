// Word ids: each word one id, found again by its bytes, however the table
// grows.
#include <gtest/gtest.h>

#include <string>

#include "corpus/word_ids.h"

namespace wrdfrq::corpus {
namespace {

TEST(WordIds, EachWordKeepsItsIdThroughGrowth) {
  WordIds ids;
  const std::string borrowed = "borrowed";
  EXPECT_EQ(ids.add_borrowed(borrowed), 0u);
  for (int i = 0; i < 50000; ++i) EXPECT_EQ(ids.find_or_add("w" + std::to_string(i)), static_cast<std::uint32_t>(i + 1));
  EXPECT_EQ(ids.size(), 50001u);
  EXPECT_EQ(ids.find("borrowed"), 0u);
  EXPECT_EQ(ids.find("w49999"), 50000u);
  EXPECT_EQ(ids.find_or_add("w7"), 8u);
  EXPECT_EQ(ids.word(8), "w7");
  EXPECT_EQ(ids.find("w"), WordIds::kNone);
  EXPECT_EQ(ids.find(""), WordIds::kNone);
  EXPECT_EQ(ids.find_or_add(""), 50001u);
  // Words that differ only past the eighth byte, or in length.
  EXPECT_NE(ids.find_or_add("abcdefgh1"), ids.find_or_add("abcdefgh2"));
  EXPECT_NE(ids.find_or_add("abcdefgh"), ids.find_or_add(std::string_view("abcdefgh\0", 9)));
}

}  // namespace
}  // namespace wrdfrq::corpus
