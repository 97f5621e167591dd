/*
 * Checks how values become index keys and how two keys compare. Numbers and text are encoded into
 * fixed-width strings meant to sort by their plain unsigned bytes; the comparison adds significant
 * lengths, so that a short search key can match a longer stored one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/index_key.h"
#include "index/index_test_support.h"

namespace wrdfrq::ntx {
namespace {

// Going through unsigned char keeps bytes from 0x80 up from turning negative and indexing outside
// digits.
std::string hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

struct NumericCase {
  const char* fixed_width_text;
  const char* expected_hex;
};

// Leading blanks count as zeros. In a negative number each digit byte d becomes 0x5C - d, so '5',
// 0x35, gives 0x27; the sign becomes 2C, like a zero.
TEST(NumericKey, ComplementsTheDigitsOfNegativeNumbers) {
  const std::vector<NumericCase> cases = {
      {"     5", "30 30 30 30 30 35"},
      {"     0", "30 30 30 30 30 30"},
      {"        -1", "2C 2C 2C 2C 2C 2C 2C 2C 2C 2B"},
      {"        -5", "2C 2C 2C 2C 2C 2C 2C 2C 2C 27"},
      {"       -10", "2C 2C 2C 2C 2C 2C 2C 2C 2B 2C"},
      {"      -123", "2C 2C 2C 2C 2C 2C 2C 2B 2A 29"},
      {"   -999999", "2C 2C 2C 2C 23 23 23 23 23 23"},
      {"         0", "30 30 30 30 30 30 30 30 30 30"},
      {"  -12.50", "2C 2C 2C 2B 2A 2E 27 2C"},  // the point stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixed_width_text);
    std::string text = c.fixed_width_text;
    // A place the encoder left unwritten would show as 3F.
    std::string out(text.size(), '?');
    encode_numeric_text(text, out.data());
    EXPECT_EQ(hex(out), c.expected_hex);
  }
}

// The largest count gives the lowest number and so the first key. A count of 0 has no sign,
// encodes as 30s and sorts after the negative keys, which start with 2C here.
TEST(NumericKey, ByteOrderOfNegatedCountsIsDescendingCount) {
  std::vector<long long> counts = {1, 999999, 0, 10, 123, 5};
  std::vector<std::string> keys;
  for (long long c : counts) keys.push_back(testing::numeric_key(-c, 10));
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> expected;
  for (long long c : {999999LL, 123LL, 10LL, 5LL, 1LL, 0LL}) expected.push_back(testing::numeric_key(-c, 10));
  EXPECT_EQ(sorted, expected);
}

TEST(CharacterKey, CutAndPaddedWithBlanks) {
  EXPECT_EQ(testing::char_key("abc", 50), "abc" + std::string(47, ' '));
  EXPECT_EQ(testing::char_key("abcdefgh", 6), "abcdef");
  EXPECT_EQ(testing::char_key(std::string("\0\xFF", 2), 3), std::string("\0\xFF ", 3));
}

// The last two fields are the results with the final argument of compare_keys true and false. They
// differ only where the left key ends first with all its bytes equal: -1 against 0.
struct CompareCase {
  std::string a;
  int la;
  std::string b;
  int lb;
  int exact;
  int inexact;
};

TEST(KeyComparison, SignificantLengthsDecideAfterEqualBytes) {
  const std::string abc = testing::char_key("abc", 50);
  const std::string abcd = testing::char_key("abcd", 50);
  const std::string ab = testing::char_key("ab", 50);
  const std::vector<CompareCase> cases = {
      {"abc", 3, abc, 50, -1, 0},     // the search key abc and the stored abc
      {"abc", 3, abcd, 50, -1, 0},    // ... and the stored abcd
      {"abc", 3, ab, 50, 1, 1},       // greater than the stored ab
      {"", 0, abcd, 50, -1, 0},       // the empty search key equals every key
      {abc, 50, abcd, 50, -1, -1},    // stored keys: plain byte order
      {abcd, 50, abcd, 50, 0, 0},
      {abcd, 50, "abc", 3, 1, 1},     // a longer left key is greater
      {"The", 3, testing::char_key("the", 50), 50, -1, -1},  // no case folding
      {"\x80", 1, "a", 1, 1, 1},      // unsigned bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + "|" + c.b);
    EXPECT_EQ(compare_keys(c.a.data(), c.la, c.b.data(), c.lb, true), c.exact);
    EXPECT_EQ(compare_keys(c.a.data(), c.la, c.b.data(), c.lb, false), c.inexact);
  }
}

}  // namespace
}  // namespace wrdfrq::ntx
