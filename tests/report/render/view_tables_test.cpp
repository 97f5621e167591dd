// The views' lines: display cells, the concordance's alignment and cut.
#include <gtest/gtest.h>

#include "report/render/view_tables.h"
#include "unicode/character_rules.h"

namespace wrdfrq::report {
namespace {

TEST(ViewTables, DisplayCellsCountWideCharactersTwiceAndJoiningMarksNot) {
  EXPECT_EQ(display_cells("abc"), 3u);
  EXPECT_EQ(display_cells("\xe4\xb8\xad\xe6\x96\x87" "ab"), 6u);  // 中文ab
  EXPECT_EQ(display_cells("\xef\xbc\x8c"), 2u);                    // a fullwidth comma
  EXPECT_EQ(display_cells("\xc3\xa9"), 1u);                        // é
  EXPECT_EQ(display_cells("cafe\xcc\x81"), 4u);                    // café, a combining acute
  EXPECT_EQ(display_cells("\xf0\x9f\x98\x80!"), 3u);              // an emoji
  EXPECT_EQ(display_cells("\xe3\x81\x8b\xe3\x82\x99"), 2u);      // か and the combining dakuten
  EXPECT_EQ(display_cells("\xf0\xa0\x80\x80"), 2u);              // an ideograph of plane 2
}

TEST(ViewTables, TheRememberedCellsAreTheTables) {
  for (char32_t cp = 0; cp <= 0x10FFFF; cp += cp < 0x10000 ? 1 : 0x3FF)
    ASSERT_EQ(terminal_cells_memo(cp), terminal_cells(cp)) << static_cast<unsigned>(cp);
}

TEST(ViewTables, AConcordanceLineAlignsItsLeftContextAndKeepsItsEnd) {
  std::string line;
  append_kwic_line(line, "\xe4\xb8\xad a", 6, "x", "b c");  // 中 a: 4 cells
  EXPECT_EQ(line, "  \xe4\xb8\xad a x b c\n");
  EXPECT_EQ(keep_end_within("abc \xe4\xb8\xad\xe6\x96\x87", 5), " \xe4\xb8\xad\xe6\x96\x87");  // 5 cells
  EXPECT_EQ(keep_end_within("\xe4\xb8\xad\xe6\x96\x87", 3), "\xe6\x96\x87");
  // A character cut goes with its joining marks: é é (e and two combining
  // acutes, a blank, e and one) in 2 cells keeps " é", no lone mark.
  EXPECT_EQ(keep_end_within("e\xcc\x81\xcc\x81 e\xcc\x81", 2), " e\xcc\x81");
  EXPECT_EQ(keep_end_within("e\xcc\x81", 0), "");
  std::string row;
  append_kwic_row(row, 12, 3, "a b", "x", "");
  EXPECT_EQ(row, "12\t3\ta b\tx\t");
}

}  // namespace
}  // namespace wrdfrq::report
