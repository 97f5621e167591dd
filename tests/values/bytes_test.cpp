// The big-endian integers of the byte toolkit: the bytes in number order,
// so that numbers compare as the bytes do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "values/bytes.h"

namespace wrdfrq {
namespace {

TEST(BigEndian, FourBytesHighestFirstAndBack) {
  std::uint8_t at[4] = {};
  put_be32(at, 0x01020304u);
  EXPECT_EQ(std::vector<std::uint8_t>(at, at + 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(get_be32(at), 0x01020304u);
  put_be32(at, 0xFFFFFFFEu);
  EXPECT_EQ(get_be32(at), 0xFFFFFFFEu);
}

TEST(BigEndian, PrefixesOrderAsTheirBytes) {
  struct Case {
    std::string a;
    std::string b;
  };
  // Differences in the first byte, the eighth, past the eighth (equal
  // prefixes), bytes above 0x7F, and keys shorter than eight bytes.
  const Case cases[] = {
      {"apple   ", "banana  "}, {"abcdefgh", "abcdefgi"}, {"abcdefghX", "abcdefghY"},
      {"\x7F", "\x80"},         {"ab", "abc"},            {"", "a"},
      {"a\xFF", "b"},
  };
  auto prefix = [](const std::string& key) {
    return get_be64_prefix(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    const std::size_t n = std::min<std::size_t>(8, std::max(c.a.size(), c.b.size()));
    std::string a = c.a, b = c.b;
    a.resize(std::max<std::size_t>(a.size(), 8), '\0');
    b.resize(std::max<std::size_t>(b.size(), 8), '\0');
    const int bytes_order = std::memcmp(a.data(), b.data(), n);
    const auto pa = prefix(c.a), pb = prefix(c.b);
    EXPECT_EQ(bytes_order < 0, pa < pb);
    EXPECT_EQ(bytes_order == 0, pa == pb);
  }
  EXPECT_EQ(prefix("\x01"), std::uint64_t{1} << 56);
  EXPECT_EQ(prefix(""), 0u);
}

}  // namespace
}  // namespace wrdfrq
