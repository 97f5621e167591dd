/*
 * Console cells are compared with a copy of what was last sent, and the differences become one
 * string of terminal sequences. update() first places the view, then walks the grid, sending a
 * cursor move or colour only when the last cell sent does not already imply it, and finally puts
 * the cursor in its place. Clearing known_ makes the next walk send every cell in view; a moved
 * view, resize(), repaint() and invalidate() all work through it. The class only builds strings,
 * so the caller must write each one out in order for the copy to stay true.
 */
#include "console/screen_renderer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/cp437.h"

namespace wrdfrq {

namespace {
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kClearInDefaultColours = "\x1b[0m\x1b[2J";
constexpr std::string_view kLineDrawingOn = "\x1b(0";
constexpr std::string_view kEndLineDrawing = "\x1b(B";
constexpr std::uint8_t kFirstUpperByte = 0x80;
constexpr char kReplacement = '?';
// PC colour number (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey) to the ANSI colour number.
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kBrightBit = 8;
constexpr int kAnsiForeground = 30;
constexpr int kAnsiBrightForeground = 90;
constexpr int kAnsiBackground = 40;
constexpr int kAnsiBrightBackground = 100;
}  // namespace

// The terminal is taken to be as large as the grid until resize() or repaint() says otherwise. The
// blank shown_ cells are not compared before the first update, as known_ starts false.
ScreenRenderer::ScreenRenderer(int rows, int columns, GlyphSet glyphs)
    : rows_(rows), columns_(columns), glyphs_(glyphs), terminal_rows_(rows),
      terminal_columns_(columns), shown_(static_cast<std::size_t>(rows) * columns) {}

// Takes grid coordinates and sends terminal ones, which count from 1: with view_top_ at 5, grid
// row 7 goes to terminal row 3.
void ScreenRenderer::append_move(std::string& out, int row, int col) const {
  out += "\x1b[";
  out += std::to_string(row - view_top_ + 1);
  out += ';';
  out += std::to_string(col - view_left_ + 1);
  out += 'H';
}

bool ScreenRenderer::in_view(int row, int col) const {
  return row >= view_top_ && row < view_top_ + terminal_rows_ && col >= view_left_ &&
         col < view_left_ + terminal_columns_;
}

// Places the view for this cursor and box; true when it moved.
bool ScreenRenderer::place(int cursor_row, int cursor_col) {
  const ViewOrigin wanted = place_view({view_top_, view_left_},
                                       {rows_, columns_, terminal_rows_, terminal_columns_},
                                       cursor_row, cursor_col, box_);
  const bool moved = wanted != ViewOrigin{view_top_, view_left_};
  view_top_ = wanted.top;
  view_left_ = wanted.left;
  return moved;
}

void ScreenRenderer::repaint(int terminal_rows, int terminal_columns) {
  // A size of at least one keeps the bounds of the cursor clamp in update() in order.
  terminal_rows_ = std::max(1, terminal_rows);
  terminal_columns_ = std::max(1, terminal_columns);
  clear_first_ = true;
  invalidate();
}

std::string ScreenRenderer::resize(int terminal_rows, int terminal_columns) {
  terminal_rows_ = std::max(1, terminal_rows);
  terminal_columns_ = std::max(1, terminal_columns);
  // With nothing known to be on screen there is no grid to repaint; the new size is kept for the
  // next update.
  if (!known_) return {};
  clear_first_ = true;
  known_ = false;
  // A copy is needed because update() writes shown_ while it reads the grid.
  const std::vector<Cell> grid = shown_;
  return update(grid, shown_row_, shown_col_, shown_visible_);
}

// The low four bits are the foreground, the high four the background. Attribute 0x1F gives 90 + 7
// and 40 + 4, so the sequence is ESC [0;97;44m; the leading 0 drops earlier attributes.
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

void ScreenRenderer::append_glyph(std::string& out, std::uint8_t byte) {
  if (glyphs_ == GlyphSet::kUtf8) {
    append_utf8(out, cp437_glyph(byte));
    return;
  }
  if (glyphs_ == GlyphSet::kLineDrawing) {
    const char letter = line_drawing_letter(byte);
    if (letter != 0) {
      // The switch is sent only on a change, so a run of box bytes costs one sequence.
      if (!line_drawing_) out += kLineDrawingOn;
      line_drawing_ = true;
      out.push_back(letter);
      return;
    }
    // Letters sent while the line-drawing set is on would appear as lines, so it is left before
    // any ordinary byte.
    if (line_drawing_) out += kEndLineDrawing;
    line_drawing_ = false;
    if (byte >= kFirstUpperByte) byte = kReplacement;
  }
  if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) {
    out.push_back(kReplacement);  // control bytes would be obeyed, not shown
  } else {
    out.push_back(static_cast<char>(byte));
  }
}

std::string ScreenRenderer::update(const std::vector<Cell>& grid, int cursor_row,
                                   int cursor_col, bool cursor_visible) {
  cursor_row = std::clamp(cursor_row, 0, rows_ - 1);
  cursor_col = std::clamp(cursor_col, 0, columns_ - 1);
  // A moved view puts other cells under every terminal position, so the comparison with shown_ no
  // longer holds.
  if (place(cursor_row, cursor_col)) known_ = false;
  std::string out;
  if (clear_first_) {
    out += kHideCursor;
    out += kClearInDefaultColours;
    clear_first_ = false;
  }
  int attribute = -1;  // unknown at the start of every update
  int at_row = -1, at_col = -1;
  for (int row = 0; row < rows_; ++row) {
    for (int col = 0; col < columns_; ++col) {
      const std::size_t i = static_cast<std::size_t>(row) * columns_ + col;
      const Cell& cell = grid[i];
      if (known_ && shown_[i] == cell) continue;
      if (!in_view(row, col)) {
        // Recording an undrawn cell as shown does no harm, because a view that moves to it redraws
        // everything in sight.
        shown_[i] = cell;  // drawn when the view comes to it
        continue;
      }
      // The cursor is hidden ahead of any other output, so a string that is not empty already
      // starts with the hide sequence.
      if (out.empty()) out += kHideCursor;
      // Neighbouring cells in a row follow without a move. A new row gets one, so nothing depends
      // on the terminal wrapping at its last column.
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
  // Between updates the terminal's own character set stays in force: error
  // reports are written to it directly.
  if (line_drawing_) out += kEndLineDrawing;
  line_drawing_ = false;
  // After invalidate() the stored position is -1, which differs from any clamped one, so the
  // cursor is sent again.
  const bool cursor_changed = cursor_row != shown_row_ || cursor_col != shown_col_ ||
                              cursor_visible != shown_visible_;
  if (out.empty() && !cursor_changed) return out;
  // For a cursor-only change, hiding comes first, and it is also what turns a visible cursor off,
  // since nothing is sent for that later.
  if (out.empty()) out += kHideCursor;
  // A hidden cursor may stand outside the view (a box is kept in sight
  // instead); it is parked on the terminal's nearest cell.
  append_move(out, std::clamp(cursor_row, view_top_, view_top_ + terminal_rows_ - 1),
              std::clamp(cursor_col, view_left_, view_left_ + terminal_columns_ - 1));
  if (cursor_visible) out += kShowCursor;
  shown_row_ = cursor_row;
  shown_col_ = cursor_col;
  shown_visible_ = cursor_visible;
  return out;
}

}  // namespace wrdfrq
