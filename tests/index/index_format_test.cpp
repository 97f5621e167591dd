/*
 * Pins the layout of 1024-byte index pages to literal numbers: the slot arithmetic for a key
 * length, the header page, and the offset table that puts a page's keys in order. The geometry
 * ties these together, since the header stores its item size and key limits and a key page places
 * its slots by it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "index/index_file_format.h"
#include "index/index_test_support.h"

namespace wrdfrq::ntx {
namespace {

using testing::MemoryFileSystem;
using testing::MemoryIndex;

// A page has max_keys + 1 slots, as the rightmost child needs one too; slots_end is the offset
// just past the last. For key length 50, 2 + 2 * 17 = 36 bytes precede the slots, and 36 + 17 * 58
// = 1022.
struct GeometryCase {
  int key_length;
  int item_size;
  int max_keys;
  int half_page;
  std::size_t first_slot;
  std::size_t slots_end;
};

TEST(PageGeometry, MaximumKeysAndSlotPlacesFollowTheKeyLength) {
  const std::vector<GeometryCase> cases = {
      {6, 14, 62, 31, 128, 1010},   // nr.ntx, wrdfrq.ntx: 63 slots in bytes 128..1009
      {50, 58, 16, 8, 36, 1022},    // word.ntx: 17 slots in bytes 36..1021
      {10, 18, 50, 25, 104, 1022},  // freq.ntx
      {1, 9, 90, 45, 184, 1003},    // odd 91 is made even
      {256, 264, 2, 1, 8, 800},     // the longest key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key_length);
    PageGeometry g = PageGeometry::for_key_length(c.key_length);
    EXPECT_EQ(g.item_size(), c.item_size);
    EXPECT_EQ(g.max_keys, c.max_keys);
    EXPECT_EQ(g.half_page, c.half_page);
    EXPECT_EQ(g.first_slot(), c.first_slot);
    EXPECT_EQ(g.slots_end(), c.slots_end);
    EXPECT_LE(g.slots_end(), kPageSize);
  }
  PageGeometry word = PageGeometry::for_key_length(50);
  // The bound is inclusive because 16 keys need 17 slots, the last at 964.
  for (int i = 0; i <= 16; ++i) EXPECT_EQ(word.initial_slot(i), 36u + 58u * static_cast<unsigned>(i));
}

struct HeaderCase {
  const char* expression;
  KeyDescription key;
  int item_size;
  int max_keys;
  int half_page;
};

// The header of each of the four files after a build, byte for byte.
TEST(IndexHeader, EachFileOfTheSystemAfterItsBuild) {
  const std::vector<HeaderCase> cases = {
      {"nr", {KeyType::Character, 6, 0}, 14, 62, 31},  // nr.ntx
      {"word", {KeyType::Character, 50, 0}, 58, 16, 8},
      {"nr", {KeyType::Numeric, 6, 0}, 14, 62, 31},  // wrdfrq.ntx
      {"-nr", {KeyType::Numeric, 10, 0}, 18, 50, 25},  // freq.ntx
  };
  MemoryFileSystem temp;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    MemoryIndex index(c.key, c.expression);
    // Five keys fit in one leaf in each case, the smallest limit being 16, so the file is the
    // header and one page.
    std::vector<std::string> keys(5, std::string(static_cast<std::size_t>(c.key.length), '0'));
    ASSERT_TRUE(index.build(keys, temp));
    ASSERT_EQ(index.size(), 2048u);
    // Bytes not set below must be 0, high bytes of numbers included: the root 1024 is 00 04 00 00
    // from byte 4 on, low byte first.
    std::vector<std::uint8_t> expected(kPageSize, 0);
    expected[0] = 0x06;
    expected[2] = 0x01;                      // version counter 1
    expected[5] = 0x04;                      // root 1024
    expected[12] = static_cast<std::uint8_t>(c.item_size);
    expected[14] = static_cast<std::uint8_t>(c.key.length);
    expected[18] = static_cast<std::uint8_t>(c.max_keys);
    expected[20] = static_cast<std::uint8_t>(c.half_page);
    std::string e = c.expression;
    std::copy(e.begin(), e.end(), expected.begin() + 22);
    std::vector<std::uint8_t> actual(index.at(0), index.at(0) + kPageSize);
    EXPECT_EQ(actual, expected);
  }
}

TEST(IndexHeader, EncodeAndDecodeAgree) {
  IndexHeader h;
  h.version = 0xFFFF;
  h.root = 0x12345400;
  h.free_head = 3072;
  h.item_size = 18;
  h.key_length = 10;
  h.key_decimals = 2;
  h.max_keys = 50;
  h.half_page = 25;
  h.key_expression = std::string(256, 'x');  // exactly 256: no terminating 0
  PageBytes bytes;
  encode_header(h, bytes.data());
  EXPECT_EQ(bytes[header::kKeyExpression + 255], 'x');
  // An expression of full length must not run over into this byte.
  EXPECT_EQ(bytes[header::kUnique], 0);
  IndexHeader back = decode_header(bytes.data());
  EXPECT_EQ(back.version, 0xFFFF);
  EXPECT_EQ(back.root, 0x12345400u);
  EXPECT_EQ(back.free_head, 3072u);
  EXPECT_EQ(back.key_decimals, 2);
  EXPECT_EQ(back.key_expression, h.key_expression);
}

TEST(KeyPage, InsertAndRemovePermuteTheOffsetTableOnly) {
  PageGeometry g = PageGeometry::for_key_length(6);
  PageBytes bytes;
  KeyPage page(bytes.data(), g);
  page.start_empty();
  EXPECT_EQ(page.entry(0), 128);
  EXPECT_EQ(page.entry(62), 128 + 62 * 14);
  // This key takes the slot at 142 and pushes the rightmost child's 128 to entry 1; the next key
  // takes 156, so the table then begins 156, 142, 128.
  page.insert(0, 0, 2, "bbbbbb");
  page.insert(0, 0, 1, "aaaaaa");
  page.insert(2, 0, 3, "cccccc");
  ASSERT_EQ(page.count(), 3);
  // The slots were filled in the order of the inserts.
  // Each insert takes the slot of entry n + 1; slot 0 holds the rightmost child.
  EXPECT_EQ(page.entry(0), 128 + 28);
  EXPECT_EQ(page.entry(1), 128 + 14);
  EXPECT_EQ(page.entry(2), 128 + 42);
  EXPECT_EQ(page.entry(3), 128);
  EXPECT_EQ(page.record(0), 1u);
  EXPECT_EQ(page.record(2), 3u);
  // Later entries move down and the freed slot goes behind the rightmost child's: 156, 142, 170,
  // 128 becomes 156, 170, 128, 142.
  page.remove(1);
  ASSERT_EQ(page.count(), 2);
  EXPECT_EQ(page.record(0), 1u);
  EXPECT_EQ(page.record(1), 3u);
  EXPECT_EQ(page.key_view(1), "cccccc");
  EXPECT_EQ(page.entry(2), 128);       // still the rightmost child's slot
  EXPECT_EQ(page.entry(3), 128 + 14);  // the freed slot is the first unused one
}

}  // namespace
}  // namespace wrdfrq::ntx
