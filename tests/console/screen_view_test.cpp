// What a terminal smaller than the screen shows: the cursor in sight, or,
// while a message box waits, its choices row and the selected choice.
#include <gtest/gtest.h>

#include "console/scripted_backend.h"
#include "console/screen_renderer.h"
#include "console/screen_view.h"

namespace wrdfrq {
namespace {

using testing::ScriptedConsole;

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// The missing-input box over the third screen (cursor on row 3, column 24),
// answered with Right, Right, Enter: the focus the console gave the display
// at each of its three key reads, and the cursor before the box.
struct MissingInputBox {
  std::vector<BoxFocus> focus;  // Quit, Retry, Default selected
  std::pair<int, int> cursor;
  std::optional<BoxFocus> focus_after;
};

MissingInputBox missing_input_box() {
  ScriptedConsole s(kScreenRows, kScreenColumns);
  s.console.clear_screen();
  s.console.write("\r\n\r\n\r\nThe program is working. ");
  s.script.keys({key::kRight, key::kRight, key::kEnter});
  const int answer =
      s.console.message_box("Error SDF/1001  Open error: TEXT.txt;(DOS Error 2)", {"Quit", "Retry", "Default"});
  EXPECT_EQ(answer, 3);
  MissingInputBox box;
  for (const auto& focus : s.script.focus_at_read) {
    EXPECT_TRUE(focus.has_value());
    if (focus) box.focus.push_back(*focus);
  }
  box.cursor = {s.console.cursor_row(), s.console.cursor_col()};
  box.focus_after = s.script.focus;
  return box;
}

// The box of rows 9 to 14 and columns 20 to 59; the choices on row 13 with
// their blanks in columns 27-32, 35-41 and 44-52. Once answered, no focus.
TEST(BoxFocus, TheConsoleGivesTheBoxAndTheSelectedChoice) {
  const MissingInputBox box = missing_input_box();
  ASSERT_EQ(box.focus.size(), 3u);
  const std::pair<int, int> spans[] = {{27, 32}, {35, 41}, {44, 52}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(box.focus[i], (BoxFocus{9, 14, 20, 59, 13, spans[i].first, spans[i].second})) << i;
  }
  EXPECT_EQ(box.cursor, (std::pair<int, int>{3, 24}));
  EXPECT_FALSE(box.focus_after.has_value());
}

struct ViewCase {
  const char* name;
  int rows, columns;           // the terminal
  ViewOrigin before;           // the view around the cursor before the box
  ViewOrigin quit, retry, def;  // with each choice selected in turn
};

class BoxView : public ::testing::TestWithParam<ViewCase> {};

// The view follows the box from the one around the cursor; the choices row
// and the selected choice are always in it.
TEST_P(BoxView, KeepsTheChoicesInSight) {
  const ViewCase& c = GetParam();
  const MissingInputBox box = missing_input_box();
  ASSERT_EQ(box.focus.size(), 3u);
  const ViewSizes sizes{kScreenRows, kScreenColumns, c.rows, c.columns};
  ViewOrigin view = place_view({}, sizes, box.cursor.first, box.cursor.second, std::nullopt);
  EXPECT_EQ(view, c.before);
  const ViewOrigin expected[] = {c.quit, c.retry, c.def};
  for (std::size_t i = 0; i < 3; ++i) {
    view = place_view(view, sizes, box.cursor.first, box.cursor.second, box.focus[i]);
    EXPECT_EQ(view, expected[i]) << "choice " << i + 1 << ": " << view.top << "," << view.left;
    const BoxFocus& f = box.focus[i];
    EXPECT_TRUE(f.choice_row >= view.top && f.choice_row < view.top + c.rows) << "choice " << i + 1;
    if (f.choice_right - f.choice_left < c.columns) {
      EXPECT_TRUE(f.choice_left >= view.left && f.choice_right < view.left + c.columns) << "choice " << i + 1;
    }
  }
  // Answered: the cursor's rules again, from where the box left the view.
  const ViewOrigin after = place_view(view, sizes, box.cursor.first, box.cursor.second, std::nullopt);
  EXPECT_TRUE(box.cursor.first >= after.top && box.cursor.first < after.top + c.rows);
  EXPECT_TRUE(box.cursor.second >= after.left && box.cursor.second < after.left + c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, BoxView,
    ::testing::Values(
        // The whole box fits: moved down just enough to show it all.
        ViewCase{"t80x12", 12, 80, {0, 0}, {3, 0}, {3, 0}, {3, 0}},
        // Exactly the box's width: from its left edge.
        ViewCase{"t40x12", 12, 40, {0, 0}, {3, 20}, {3, 20}, {3, 20}},
        // Narrower than the box: its left edge while the choice shows with
        // it, else the choice at the right edge.
        ViewCase{"t30x8", 8, 30, {0, 0}, {7, 20}, {7, 20}, {7, 23}},
        // Lower than the box: the choices row at the bottom, the box above
        // it from its top frame on.
        ViewCase{"t60x5", 5, 60, {0, 0}, {9, 0}, {9, 0}, {9, 0}},
        // Tiny: as much of the box above the choices as fits; a choice
        // wider than the terminal from its start.
        ViewCase{"t6x3", 3, 6, {1, 19}, {11, 27}, {11, 35}, {11, 44}},
        // As large as the screen: nothing moves.
        ViewCase{"t80x25", 25, 80, {0, 0}, {0, 0}, {0, 0}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The renderer keeps the waiting box in the view, and a hidden cursor
// outside the view is parked on the terminal instead of beyond it.
TEST(ScreenRenderer, ResizedSmallerWhileABoxWaitsShowsItsChoices) {
  const MissingInputBox box = missing_input_box();
  ScreenRenderer renderer(kScreenRows, kScreenColumns, GlyphSet::kUtf8);
  std::vector<Cell> grid(kScreenRows * kScreenColumns);
  grid[13 * kScreenColumns + 47] = Cell{'D', 0x1F};
  renderer.update(grid, box.cursor.first, box.cursor.second, false);
  renderer.set_box_focus(box.focus[2]);
  const std::string out = renderer.resize(5, 60);
  EXPECT_EQ(renderer.view(), (ViewOrigin{9, 0}));
  const std::size_t last_row = out.find("\x1b[5;1H");
  ASSERT_NE(last_row, std::string::npos);
  EXPECT_EQ(out.find("\x1b[6;"), std::string::npos) << "nothing below the terminal";
  EXPECT_NE(out.find(std::string(47, ' ') + "\x1b[0;97;44mD", last_row), std::string::npos)
      << "the choice on the last row";
  EXPECT_TRUE(out.ends_with("\x1b[1;25H")) << "the hidden cursor parked on the first row";
  renderer.set_box_focus(std::nullopt);
  renderer.update(grid, box.cursor.first, box.cursor.second, true);
  EXPECT_EQ(renderer.view(), (ViewOrigin{3, 0}));
}

}  // namespace
}  // namespace wrdfrq
