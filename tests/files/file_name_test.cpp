/*
 * Checks the splitting of a file name into directory, base and extension, the joining of the
 * parts, and the adding of a default extension, which depends on what counts as having one. These
 * are pure string functions, so no file is touched.
 */
#include "files/file_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wrdfrq {
namespace {

// Only the last dot of the last part starts an extension, and not when it is that part's first
// character. Slash, backslash and colon each end the directory, which keeps its separator, so
// joining the parts gives back the exact name.
TEST(SplitName, Parts) {
  struct Case {
    std::string name, directory, base, extension;
  };
  const std::vector<Case> cases = {
      {"book.txt", "", "book", ".txt"},
      {".txt", "", ".txt", ""},
      {"abc.", "", "abc", "."},
      {"records", "", "records", ""},
      {"a.b.c", "", "a.b", ".c"},
      {"", "", "", ""},
      {"dir/book.txt", "dir/", "book", ".txt"},
      {"/abs/dir/TEXT", "/abs/dir/", "TEXT", ""},
      {"C:\\data\\book.txt", "C:\\data\\", "book", ".txt"},
      {"C:book", "C:", "book", ""},
      {"dir.d/file", "dir.d/", "file", ""},
      {"dir/.hidden", "dir/", ".hidden", ""},
      {"dir/", "dir/", "", ""},
      {"dir\\..", "dir\\", ".", "."},
  };
  for (const auto& c : cases) {
    const NameParts parts = split_name(c.name);
    EXPECT_EQ(parts.directory, c.directory) << c.name;
    EXPECT_EQ(parts.base, c.base) << c.name;
    EXPECT_EQ(parts.extension, c.extension) << c.name;
    EXPECT_EQ(join_name(parts), c.name) << c.name;
  }
}

TEST(JoinName, AddsASeparatorAfterABareDirectory) {
  // An empty directory gets no separator, or a relative name would turn into one at the root.
  EXPECT_EQ(join_name({"dir", "words", ".dbf"}), "dir/words.dbf");
  EXPECT_EQ(join_name({"dir/", "words", ".dbf"}), "dir/words.dbf");
  EXPECT_EQ(join_name({"", "words", ""}), "words");
}

// A lone trailing dot counts as an extension, while ".txt" is all base and gets one.
TEST(DefaultExtension, OnlyWhenTheNameHasNone) {
  struct Case {
    std::string name;
    std::string_view extension;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"temp1", kTableExtension, "temp1.dbf"},
      {"word", kIndexExtension, "word.ntx"},
      {"wrdfrq.txt", kTextExtension, "wrdfrq.txt"},
      {"TEXT", kTableExtension, "TEXT.dbf"},
      {"book.txt", kTableExtension, "book.txt"},
      {"abc.", kTableExtension, "abc."},
      {".txt", kTableExtension, ".txt.dbf"},
      {"dir.x/name", kTableExtension, "dir.x/name.dbf"},
      {"   ", kTableExtension, "   .dbf"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_default_extension(c.name, c.extension), c.expected) << c.name;
}

TEST(DefaultExtension, LongNamesAreKeptWhole) {
  // Leaves room for exactly the four characters of ".dbf", so the result lands on the limit.
  const std::string name(kMaxNameLength - 4, 'n');
  EXPECT_EQ(with_default_extension(name, kTableExtension), name + ".dbf");
  EXPECT_EQ(with_default_extension(name, kTableExtension).size(), kMaxNameLength);
}

}  // namespace
}  // namespace wrdfrq
