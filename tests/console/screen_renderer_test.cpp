// Drawing the grid on an ANSI terminal.
#include <gtest/gtest.h>

#include "console/screen_renderer.h"

namespace wrdfrq {
namespace {

TEST(ScreenRenderer, FirstUpdateDrawsEveryCellLaterOnlyChanges) {
  ScreenRenderer renderer(2, 3, true);
  std::vector<Cell> grid(6);
  const std::string first = renderer.update(grid, 0, 0, true);
  EXPECT_EQ(first,
            "\x1b[?25l\x1b[1;1H\x1b[0;37;40m   \x1b[2;1H   \x1b[1;1H\x1b[?25h");
  EXPECT_EQ(renderer.update(grid, 0, 0, true), "");
  grid[4] = Cell{0xDA, 0x4F};
  EXPECT_EQ(renderer.update(grid, 1, 2, false),
            "\x1b[?25l\x1b[2;2H\x1b[0;97;41m\xe2\x94\x8c\x1b[2;3H");
  renderer.invalidate();
  EXPECT_NE(renderer.update(grid, 1, 2, false).find("\x1b[1;1H"), std::string::npos);
}

TEST(ScreenRenderer, CursorMovesAloneAndIsKeptOnTheScreen) {
  ScreenRenderer renderer(2, 3, true);
  std::vector<Cell> grid(6);
  renderer.update(grid, 0, 0, true);
  EXPECT_EQ(renderer.update(grid, 9, -4, true), "\x1b[?25l\x1b[2;1H\x1b[?25h");
}

TEST(ScreenRenderer, PcColoursBecomeSgrColours) {
  EXPECT_EQ(ScreenRenderer::colour_sequence(0x07), "\x1b[0;37;40m");
  EXPECT_EQ(ScreenRenderer::colour_sequence(0x4F), "\x1b[0;97;41m");
  EXPECT_EQ(ScreenRenderer::colour_sequence(0x1F), "\x1b[0;97;44m");
  EXPECT_EQ(ScreenRenderer::colour_sequence(0x36), "\x1b[0;33;46m");
  EXPECT_EQ(ScreenRenderer::colour_sequence(0xE9), "\x1b[0;94;103m");
}

TEST(ScreenRenderer, ControlBytesNeverReachARawTerminal) {
  ScreenRenderer renderer(1, 5, false);
  std::vector<Cell> grid = {{0x1B, 7}, {0x9B, 7}, {0x07, 7}, {0xC4, 7}, {'a', 7}};
  const std::string out = renderer.update(grid, 0, 0, false);
  EXPECT_NE(out.find("???\xc4" "a"), std::string::npos);
  EXPECT_EQ(out.find('\a'), std::string::npos);
}

TEST(ScreenRenderer, Utf8TerminalShowsGlyphsOfControlBytes) {
  ScreenRenderer renderer(1, 2, true);
  std::vector<Cell> grid = {{0x1B, 7}, {0x00, 7}};
  EXPECT_NE(renderer.update(grid, 0, 0, false).find("\xe2\x86\x90 "), std::string::npos);
}

}  // namespace
}  // namespace wrdfrq
