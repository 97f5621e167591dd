// Readers of the files a run leaves, for the end-to-end tests: a table file
// rebuilt byte for byte from its fields and records (the three date bytes
// taken from the file), and an index file checked header byte by header byte
// and walked in key order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/pipeline_model.h"

namespace wrdfrq::e2e {

// A file that can't be opened reads as an empty string, so a missing file shows up later as a size
// mismatch and not as an error here.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Low byte first, written in place: s must already reach past at + 1, and bits of v above the
// lowest 16 are dropped.
inline void put16(std::string& s, std::size_t at, std::uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, std::size_t at, std::uint32_t v) {
  put16(s, at, v & 0xFFFF);
  put16(s, at + 2, v >> 16);
}
// The casts to unsigned char keep a byte of 0x80 or more from being sign-extended and spilling
// ones into the higher bits.
inline std::uint32_t get16(const std::string& s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}
inline std::uint32_t get32(const std::string& s, std::size_t at) {
  return get16(s, at) | (get16(s, at + 2) << 16);
}

// The table file a run should leave, with the date bytes of `actual`.
inline std::string expected_table(const std::vector<Field>& fields, const std::vector<std::string>& records,
                                  const std::string& actual) {
  // 32 bytes of file header, 32 for each field and two closing bytes, '\r' and a zero. Two fields
  // give 34 + 64 = 98, with the '\r' at 96.
  const std::size_t header = 34 + 32 * fields.size();
  // Starts at 1 for the deletion flag that leads each record: widths 3839 and 6 give 3846.
  std::uint32_t length = 1;
  for (const Field& f : fields) length += static_cast<std::uint32_t>(f.width);
  std::string file(header, '\0');
  file[0] = 3;
  // The bound on actual.size() lets an empty or cut-off file through to the comparison without
  // reading past its end.
  for (int i = 1; i <= 3 && i < static_cast<int>(actual.size()); ++i) file[i] = actual[i];
  put32(file, 4, static_cast<std::uint32_t>(records.size()));
  put16(file, 8, static_cast<std::uint32_t>(header));
  put16(file, 10, length);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t at = 32 + 32 * i;
    // Replaces as many bytes as the name has, so the file keeps its size and the rest of the name
    // area stays zero.
    file.replace(at, fields[i].name.size(), fields[i].name);
    file[at + 11] = fields[i].type;
    // A character field may be wider than 255, so the width takes two bytes: 3839 is 0x0EFF,
    // stored as FF 0E.
    file[at + 16] = static_cast<char>(fields[i].width & 0xFF);
    file[at + 17] = static_cast<char>(fields[i].width >> 8);  // decimals 0 for numeric
  }
  file[header - 2] = '\r';
  for (const std::string& r : records) file += r;
  file += '\x1a';
  return file;
}

// Compares with a message that names the first differing byte.
inline ::testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  return ::testing::AssertionFailure() << "sizes " << actual.size() << " / " << expected.size()
                                       << ", first difference at byte " << i;
}

inline ::testing::AssertionResult table_is(const std::string& path, const std::vector<Field>& fields,
                                           const std::vector<std::string>& records) {
  std::string actual = read_file(path);
  return same_bytes(actual, expected_table(fields, records, actual)) << " in " << path;
}

struct IndexShape {
  std::string expression;
  int key_length;
  int maximum_keys;
};

// A failed ASSERT ends only the call it stands in; the calling walk goes on with its next slot.
inline void walk(const std::string& file, std::uint32_t page, int key_length, int maximum,
                 std::vector<IndexEntry>& out, int depth, std::vector<int>& leaf_depths) {
  ASSERT_EQ(page % 1024, 0u);
  ASSERT_LT(page, file.size());
  const std::size_t base = page;
  const std::uint32_t n = get16(file, base);
  ASSERT_LE(n, static_cast<std::uint32_t>(maximum));
  bool leaf = true;
  // A page with n keys has n + 1 slots; the last holds only the child to the right of the last
  // key.
  for (std::uint32_t i = 0; i <= n; ++i) {
    const std::uint32_t slot = get16(file, base + 2 + 2 * i);
    const std::uint32_t child = get32(file, base + slot);
    if (child != 0) {
      leaf = false;
      walk(file, child, key_length, maximum, out, depth + 1, leaf_depths);
    }
    // Pushed after the child's subtree, whose keys sort before this one; that order makes the
    // output sorted.
    if (i < n) out.push_back({get32(file, base + slot + 4), file.substr(base + slot + 8, key_length)});
  }
  if (leaf) leaf_depths.push_back(depth);
}

// Checks every header byte but the version counter, walks the tree, and
// gives the entries in key order.
inline std::vector<IndexEntry> index_entries(const std::string& path, const IndexShape& shape) {
  std::string file = read_file(path);
  std::vector<IndexEntry> entries;
  EXPECT_GE(file.size(), 2048u) << path;
  EXPECT_EQ(file.size() % 1024, 0u) << path;
  // EXPECT doesn't stop the function, so this return guards the fixed offsets read below.
  if (file.size() < 2048) return entries;
  std::string header(1024, '\0');
  put16(header, 0, 6);
  header[2] = file[2];
  header[3] = file[3];
  // The root's place depends on how the tree grew, so it is taken from the file; walk checks that
  // it is page-aligned and inside the file.
  const std::uint32_t root = get32(file, 4);
  put32(header, 4, root);
  // An entry is its key plus 8 bytes: the child page and the record number, 4 each.
  put16(header, 12, static_cast<std::uint32_t>(shape.key_length + 8));
  put16(header, 14, static_cast<std::uint32_t>(shape.key_length));
  put16(header, 18, static_cast<std::uint32_t>(shape.maximum_keys));
  put16(header, 20, static_cast<std::uint32_t>(shape.maximum_keys / 2));
  header.replace(22, shape.expression.size(), shape.expression);
  EXPECT_TRUE(same_bytes(file.substr(0, 1024), header)) << path;
  std::vector<int> leaf_depths;
  walk(file, root, shape.key_length, shape.maximum_keys, entries, 0, leaf_depths);
  for (int d : leaf_depths) EXPECT_EQ(d, leaf_depths.front()) << path << ": leaves at one depth";
  return entries;
}

// The maximum is what fits a 1024-byte page: 62 keys of 6 bytes need 2 + 63 * (2 + 14) = 1010
// bytes.
inline const IndexShape kNrIndex{"nr", 6, 62};
inline const IndexShape kWordIndex{"word", 50, 16};
inline const IndexShape kCountIndex{"nr", 6, 62};
inline const IndexShape kFreqIndex{"-nr", 10, 50};

}  // namespace wrdfrq::e2e
