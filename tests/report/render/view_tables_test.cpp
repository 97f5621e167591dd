// The views' lines: display cells, the concordance's alignment and cut.
#include <gtest/gtest.h>

#include "report/render/view_tables.h"

namespace wrdfrq::report {
namespace {

TEST(ViewTables, DisplayCellsCountWideCharactersTwice) {
  EXPECT_EQ(display_cells("abc"), 3u);
  EXPECT_EQ(display_cells("\xe4\xb8\xad\xe6\x96\x87" "ab"), 6u);  // 中文ab
  EXPECT_EQ(display_cells("\xef\xbc\x8c"), 2u);                    // a fullwidth comma
  EXPECT_EQ(display_cells("\xc3\xa9"), 1u);                        // é
}

TEST(ViewTables, AConcordanceLineAlignsItsLeftContextAndKeepsItsEnd) {
  std::string line;
  append_kwic_line(line, "\xe4\xb8\xad a", 6, "x", "b c");  // 中 a: 4 cells
  EXPECT_EQ(line, "  \xe4\xb8\xad a x b c\n");
  EXPECT_EQ(keep_end_within("abc \xe4\xb8\xad\xe6\x96\x87", 5), " \xe4\xb8\xad\xe6\x96\x87");  // 5 cells
  EXPECT_EQ(keep_end_within("\xe4\xb8\xad\xe6\x96\x87", 3), "\xe6\x96\x87");
  std::string row;
  append_kwic_row(row, 12, 3, "a b", "x", "");
  EXPECT_EQ(row, "12\t3\ta b\tx\t");
}

}  // namespace
}  // namespace wrdfrq::report
