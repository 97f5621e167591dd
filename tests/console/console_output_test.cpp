// Console write, clear screen, line and plain output, error output.
#include <gtest/gtest.h>

#include "console/scripted_backend.h"

namespace wrdfrq {
namespace {

using testing::ScriptedConsole;

// One write and the cursor it must leave. The start may lie off the screen, since it goes to
// set_cursor unchecked, while the end is the position expected on the 25 by 80 screen. The name
// becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct WriteCase {
  const char* name;
  int start_row, start_col;
  std::string bytes;
  int end_row, end_col;
};

class ConsoleWriteCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ConsoleWriteCases, CursorEndsWhereTheTeletypeLeavesIt) {
  const WriteCase& c = GetParam();
  ScriptedConsole s;
  // Off-screen starts are expected to land on the nearest edge before the write: row 40 becomes
  // 24, and column 200 becomes 79, where one "x" then wraps to column 0 of the next row.
  s.console.set_cursor(c.start_row, c.start_col);
  s.console.write(c.bytes);
  EXPECT_EQ(s.console.cursor_row(), c.end_row);
  EXPECT_EQ(s.console.cursor_col(), c.end_col);
  // The display is brought up to date with the grid and the cursor.
  EXPECT_EQ(s.script.shown, s.console.grid());
  EXPECT_EQ(s.script.shown_row, c.end_row);
  EXPECT_EQ(s.script.shown_col, c.end_col);
}

// A printed cell moves the cursor one column, so "abc" from column 5 ends at 8. Filling column 79
// wraps without waiting for another character: "ab" from column 78 ends at column 0 of row 4. The
// bell takes no column, so "a\ab" from 5 ends at 7.
INSTANTIATE_TEST_SUITE_P(
    Teletype, ConsoleWriteCases,
    ::testing::Values(
        WriteCase{"plain", 3, 5, "abc", 3, 8},
        WriteCase{"line_feed_goes_to_column_0", 3, 5, "ab\ncd", 4, 2},
        WriteCase{"carriage_return", 3, 5, "ab\rc", 3, 1},
        WriteCase{"cr_lf_is_one_new_line", 3, 5, "ab\r\ncd", 4, 2},
        WriteCase{"lf_cr", 3, 5, "\n\r", 4, 0},
        WriteCase{"backspace", 3, 5, "\b", 3, 4},
        WriteCase{"backspace_from_column_0", 3, 0, "\b", 2, 79},
        WriteCase{"backspace_at_top_left", 0, 0, "\b\b", 0, 0},
        WriteCase{"last_column_wraps_at_once", 3, 78, "ab", 4, 0},
        WriteCase{"tab_is_a_cell", 3, 5, "\t", 3, 6},
        WriteCase{"row_beyond_screen", 40, 5, "x", 24, 6},
        WriteCase{"column_beyond_screen", 3, 200, "x", 4, 0},
        WriteCase{"negative_cursor", -3, -7, "x", 0, 1},
        WriteCase{"bell_is_no_cell", 3, 5, "a\ab", 3, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleWrite, CellsTakeTheStandardColourAndControlBytesAsCharacters) {
  ScriptedConsole s;
  s.console.clear_screen();
  // Tab, 1 and 27 must be stored as character cells; 27 starts no escape sequence and the tab does
  // not jump to a stop.
  s.console.write(std::string("A\t\x01\x1b", 4));
  EXPECT_EQ(s.console.cell(0, 0), (Cell{'A', 0x07}));
  EXPECT_EQ(s.console.cell(0, 1), (Cell{9, 0x07}));
  EXPECT_EQ(s.console.cell(0, 2), (Cell{1, 0x07}));
  EXPECT_EQ(s.console.cell(0, 3), (Cell{27, 0x07}));
}

TEST(ConsoleWrite, BackspaceBlanksTheCellUnderTheMovedCursor) {
  ScriptedConsole s;
  s.console.clear_screen();
  s.console.write(std::string(80, 'x') + "y");  // row 0 full, 'y' at row 1
  // The cursor stands at row 1, column 1. The first backspace blanks the 'y' at column 0, the
  // second steps back over the row edge and blanks the last 'x' of row 0.
  s.console.write("\b\b");
  EXPECT_EQ(s.console.cursor_row(), 0);
  EXPECT_EQ(s.console.cursor_col(), 79);
  EXPECT_EQ(s.console.cell(1, 0).ch, ' ');
  EXPECT_EQ(s.console.cell(0, 79).ch, ' ');
  EXPECT_EQ(s.console.cell(0, 78).ch, 'x');
}

TEST(ConsoleWrite, BellRingsAfterItsRun) {
  ScriptedConsole s;
  // The two bells stand between the letters, yet 'b' must follow 'a' directly in column 1.
  s.console.write("a\a\ab");
  EXPECT_EQ(s.script.bells, 2);
  EXPECT_EQ(s.console.cell(0, 0).ch, 'a');
  EXPECT_EQ(s.console.cell(0, 1).ch, 'b');
}

TEST(ConsoleWrite, LongRunsWrapAcrossRowsAndScroll) {
  ScriptedConsole s(25, 80);
  s.console.clear_screen();
  std::string text;
  for (int i = 0; i < 2100; ++i) text.push_back(static_cast<char>('a' + i % 26));
  s.console.write(text);  // 26.25 rows of text on a 25-row screen
  // 2100 cells: 26 full rows and 20 cells; the screen scrolled by 2 rows.
  EXPECT_EQ(s.console.cursor_row(), 24);
  EXPECT_EQ(s.console.cursor_col(), 20);
  // The two rows scrolled away held 160 characters, so the top left cell shows character 160: 160
  // % 26 is 4, an 'e'.
  EXPECT_EQ(s.console.cell(0, 0).ch, static_cast<std::uint8_t>('a' + (160 % 26)));
  EXPECT_EQ(s.console.cell(24, 19).ch, static_cast<std::uint8_t>('a' + (2099 % 26)));
  EXPECT_EQ(s.console.cell(24, 20).ch, ' ');
  EXPECT_EQ(s.script.presents, 2);  // the clear and one update for the whole write
}

TEST(LineOutput, ScreenWidthTextLeavesAnEmptyRowBeforeTheNextLine) {
  ScriptedConsole s;
  s.console.clear_screen();
  // The new line comes before the text, so the 80 characters fill row 1 and the immediate wrap
  // leaves the cursor on row 2. The next call moves on again, to row 3, and row 2 stays empty.
  s.console.line_output(std::string(80, '='));
  EXPECT_EQ(s.console.cursor_row(), 2);
  EXPECT_EQ(s.console.cursor_col(), 0);
  s.console.line_output("next");
  EXPECT_TRUE(s.row_blank(2));
  EXPECT_EQ(s.row_text(3, 0, 4), "next");
}

TEST(LineOutput, OnTheLastRowScrollsByOneWithABlankBottomRow) {
  ScriptedConsole s;
  s.console.clear_screen();
  s.console.write("top");
  s.console.set_cursor(24, 0);
  s.console.write("bottom");
  s.console.line_output();
  EXPECT_EQ(s.row_text(23, 0, 6), "bottom");
  EXPECT_TRUE(s.row_blank(24));
  EXPECT_TRUE(s.row_blank(0));  // "top" scrolled away
  EXPECT_EQ(s.console.cursor_row(), 24);
  EXPECT_EQ(s.console.cursor_col(), 0);
  // The row uncovered by the scroll must carry the standard colour as well as blanks.
  for (int col = 0; col < 80; ++col) EXPECT_EQ(s.console.cell(24, col).attr, 0x07);
}

TEST(LineOutput, WithoutValuesOnlyMovesToANewLineAndPlainOutputWritesNothing) {
  ScriptedConsole s;
  s.console.clear_screen();
  s.console.write("ab");
  s.console.line_output();
  EXPECT_EQ(s.console.cursor_row(), 1);
  EXPECT_EQ(s.console.cursor_col(), 0);
  // Taken before the empty output, so that both an extra display update and a changed cell would
  // show.
  const int presents = s.script.presents;
  const auto grid = s.console.grid();
  s.console.plain_output("");
  EXPECT_EQ(s.script.presents, presents);
  EXPECT_EQ(s.console.grid(), grid);
  // No new line goes in front here, so the text starts where line_output left the cursor.
  s.console.plain_output("cd");
  EXPECT_EQ(s.row_text(1, 0, 2), "cd");
}

TEST(ClearScreen, BlanksEveryCellInTheStandardColourAndHomesTheCursor) {
  // The third argument is the cursor position the console must take over at its start.
  ScriptedConsole s(25, 80, {7, 9});
  EXPECT_EQ(s.console.cursor_row(), 7);
  EXPECT_EQ(s.console.cursor_col(), 9);
  s.console.write("xyz");
  s.console.clear_screen();
  for (const Cell& cell : s.console.grid()) EXPECT_EQ(cell, (Cell{' ', 0x07}));
  EXPECT_EQ(s.console.cursor_row(), 0);
  EXPECT_EQ(s.console.cursor_col(), 0);
  EXPECT_EQ(s.script.shown, s.console.grid());
}

TEST(Transcript, ConsoleWritePassesBytesThroughAndClearScreenWritesNothing) {
  ScriptedConsole s;
  s.script.transcript_mode = true;
  s.console.clear_screen();
  s.console.line_output("one");
  s.console.plain_output("two\a");
  s.console.clear_screen();
  // The line break belongs to line_output; plain_output adds none, and the bell arrives as a plain
  // byte.
  EXPECT_EQ(s.script.transcript_bytes, "\r\none" "two\a");
  // The model is kept all the same.
  EXPECT_EQ(s.console.rows(), 25);
  EXPECT_EQ(s.console.cursor_row(), 0);
}

TEST(ErrorOutput, UpdatesTheDisplayFirstAndLeavesTheScreenWhenRedirected) {
  ScriptedConsole s;
  s.console.clear_screen();
  s.console.write("abc");
  // Reset so that the count below covers error_output alone.
  s.script.presents = 0;
  const auto grid = s.console.grid();
  s.console.error_output("\r\nCancelled at: MAIN (12)\r\n");
  EXPECT_EQ(s.script.presents, 1);
  EXPECT_EQ(s.script.error_bytes, "\r\nCancelled at: MAIN (12)\r\n");
  EXPECT_EQ(s.console.grid(), grid);
  EXPECT_EQ(s.console.cursor_col(), 3);
}

TEST(ErrorOutput, OnTheConsolesTerminalTheScreenTakesOverTheText) {
  ScriptedConsole s;
  s.script.errors_on_screen = true;
  s.console.clear_screen();
  s.console.write("abc");
  // Here the text goes through the grid: the line break leads to row 1, and the 14 characters
  // leave the cursor at column 14.
  s.console.error_output("\r\nError SDF/1001");
  EXPECT_EQ(s.row_text(1, 0, 14), "Error SDF/1001");
  EXPECT_EQ(s.console.cursor_row(), 1);
  EXPECT_EQ(s.console.cursor_col(), 14);
  EXPECT_EQ(s.script.transcript_bytes, "");
}

}  // namespace
}  // namespace wrdfrq
