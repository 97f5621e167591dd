#include "console/screen_renderer.h"

#include <algorithm>
#include <array>

#include "console/cp437.h"

namespace wrdfrq {

namespace {
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr char kReplacement = '?';
// PC colour number (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey) to the ANSI colour number.
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kBrightBit = 8;
constexpr int kAnsiForeground = 30;
constexpr int kAnsiBrightForeground = 90;
constexpr int kAnsiBackground = 40;
constexpr int kAnsiBrightBackground = 100;

void append_move(std::string& out, int row, int col) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(col + 1);
  out += 'H';
}
}  // namespace

ScreenRenderer::ScreenRenderer(int rows, int columns, bool utf8)
    : rows_(rows), columns_(columns), utf8_(utf8),
      shown_(static_cast<std::size_t>(rows) * columns) {}

std::string ScreenRenderer::colour_sequence(std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = attribute >> 4;
  std::string out = "\x1b[0;";
  out += std::to_string(((foreground & kBrightBit) ? kAnsiBrightForeground : kAnsiForeground) +
                        kAnsiColour[foreground & 7]);
  out += ';';
  out += std::to_string(((background & kBrightBit) ? kAnsiBrightBackground : kAnsiBackground) +
                        kAnsiColour[background & 7]);
  out += 'm';
  return out;
}

void ScreenRenderer::append_glyph(std::string& out, std::uint8_t byte) const {
  if (utf8_) {
    append_utf8(out, cp437_glyph(byte));
  } else if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) {
    out.push_back(kReplacement);  // control bytes would be obeyed, not shown
  } else {
    out.push_back(static_cast<char>(byte));
  }
}

std::string ScreenRenderer::update(const std::vector<Cell>& grid, int cursor_row,
                                   int cursor_col, bool cursor_visible) {
  cursor_row = std::clamp(cursor_row, 0, rows_ - 1);
  cursor_col = std::clamp(cursor_col, 0, columns_ - 1);
  std::string out;
  int attribute = -1;  // unknown at the start of every update
  int at_row = -1, at_col = -1;
  for (int row = 0; row < rows_; ++row) {
    for (int col = 0; col < columns_; ++col) {
      const std::size_t i = static_cast<std::size_t>(row) * columns_ + col;
      const Cell& cell = grid[i];
      if (known_ && shown_[i] == cell) continue;
      if (out.empty()) out += kHideCursor;
      if (row != at_row || col != at_col) append_move(out, row, col);
      if (cell.attr != attribute) {
        out += colour_sequence(cell.attr);
        attribute = cell.attr;
      }
      append_glyph(out, cell.ch);
      shown_[i] = cell;
      at_row = row;
      at_col = col + 1;
    }
  }
  known_ = true;
  const bool cursor_changed = cursor_row != shown_row_ || cursor_col != shown_col_ ||
                              cursor_visible != shown_visible_;
  if (out.empty() && !cursor_changed) return out;
  if (out.empty()) out += kHideCursor;
  append_move(out, cursor_row, cursor_col);
  if (cursor_visible) out += kShowCursor;
  shown_row_ = cursor_row;
  shown_col_ = cursor_col;
  shown_visible_ = cursor_visible;
  return out;
}

}  // namespace wrdfrq
