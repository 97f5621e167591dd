// Drawing the grid on an ANSI terminal.
#include <gtest/gtest.h>

#include "console/cp437.h"
#include "console/screen_renderer.h"

namespace wrdfrq {
namespace {

TEST(ScreenRenderer, FirstUpdateDrawsEveryCellLaterOnlyChanges) {
  ScreenRenderer renderer(2, 3, GlyphSet::kUtf8);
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
  ScreenRenderer renderer(2, 3, GlyphSet::kUtf8);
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
  ScreenRenderer renderer(1, 5, GlyphSet::kBytes);
  std::vector<Cell> grid = {{0x1B, 7}, {0x9B, 7}, {0x07, 7}, {0xC4, 7}, {'a', 7}};
  const std::string out = renderer.update(grid, 0, 0, false);
  EXPECT_NE(out.find("???\xc4" "a"), std::string::npos);
  EXPECT_EQ(out.find('\a'), std::string::npos);
}

TEST(ScreenRenderer, Utf8TerminalShowsGlyphsOfControlBytes) {
  ScreenRenderer renderer(1, 2, GlyphSet::kUtf8);
  std::vector<Cell> grid = {{0x1B, 7}, {0x00, 7}};
  EXPECT_NE(renderer.update(grid, 0, 0, false).find("\xe2\x86\x90 "), std::string::npos);
}

// A plain locale: box-drawing bytes through the line-drawing set (double
// lines as single ones), switched back before anything else and at the end
// of the update; other bytes above 127 as "?".
TEST(ScreenRenderer, LineDrawingSetForTheFrameOnAPlainTerminal) {
  ScreenRenderer renderer(1, 7, GlyphSet::kLineDrawing);
  std::vector<Cell> grid = {{0xDA, 7}, {0xC4, 7}, {0xCD, 7}, {'a', 7},
                            {0xBA, 7}, {0x82, 7}, {0xD9, 7}};
  const std::string out = renderer.update(grid, 0, 0, false);
  EXPECT_NE(out.find("\x1b(0lqq\x1b(Ba\x1b(0x\x1b(B?\x1b(0j\x1b(B"), std::string::npos) << out;
  for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(LineDrawingLetter, EveryBoxByteHasALetterAndNoOtherByte) {
  const std::string expected_corners = "lkmj";
  EXPECT_EQ(std::string({line_drawing_letter(0xDA), line_drawing_letter(0xBF), line_drawing_letter(0xC0),
                         line_drawing_letter(0xD9)}),
            expected_corners);
  EXPECT_EQ(std::string({line_drawing_letter(0xC9), line_drawing_letter(0xBB), line_drawing_letter(0xC8),
                         line_drawing_letter(0xBC)}),
            expected_corners);
  EXPECT_EQ(line_drawing_letter(0xCE), 'n');
  EXPECT_EQ(line_drawing_letter(0xCC), 't');
  EXPECT_EQ(line_drawing_letter(0xB9), 'u');
  for (int byte = 0; byte < 256; ++byte) {
    const bool box = byte >= 0xB3 && byte <= 0xDA;
    EXPECT_EQ(line_drawing_letter(static_cast<std::uint8_t>(byte)) != 0, box) << byte;
  }
}

// Resized to a larger terminal: cleared, the grid at the top left.
TEST(ScreenRenderer, ResizeRepaintsTheLastGridWhole) {
  ScreenRenderer renderer(2, 3, GlyphSet::kUtf8);
  EXPECT_EQ(renderer.resize(5, 9), "") << "nothing shown yet, nothing to repaint";
  std::vector<Cell> grid(6, Cell{'x', 7});
  renderer.update(grid, 1, 1, true);
  EXPECT_EQ(renderer.resize(5, 9),
            "\x1b[?25l\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;37;40mxxx\x1b[2;1Hxxx\x1b[2;2H\x1b[?25h");
  EXPECT_EQ(renderer.update(grid, 1, 1, true), "");
}

// A smaller terminal shows the part of the grid around the cursor, and
// follows the cursor when it leaves that part.
TEST(ScreenRenderer, SmallerTerminalShowsAViewThatKeepsTheCursor) {
  ScreenRenderer renderer(3, 4, GlyphSet::kUtf8);
  std::vector<Cell> grid(12);
  for (int i = 0; i < 12; ++i) grid[i].ch = static_cast<std::uint8_t>('a' + i);  // rows abcd efgh ijkl
  renderer.update(grid, 2, 3, true);
  EXPECT_EQ(renderer.resize(2, 2),
            "\x1b[?25l\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;37;40mgh\x1b[2;1Hkl\x1b[2;2H\x1b[?25h");
  // A change outside the view is not drawn, one inside is.
  grid[0].ch = 'A';
  grid[11].ch = 'L';
  EXPECT_EQ(renderer.update(grid, 2, 3, true), "\x1b[?25l\x1b[2;2H\x1b[0;37;40mL\x1b[2;2H\x1b[?25h");
  // The cursor to the top left: the view follows and draws what it now shows.
  EXPECT_EQ(renderer.update(grid, 0, 0, true),
            "\x1b[?25l\x1b[1;1H\x1b[0;37;40mAb\x1b[2;1Hef\x1b[1;1H\x1b[?25h");
}

}  // namespace
}  // namespace wrdfrq
