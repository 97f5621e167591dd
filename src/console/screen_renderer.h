// Brings the console grid to an ANSI/ECMA-48 terminal: one string per update
// holding only the cells that changed since the last update, code page 437
// bytes as their glyphs, PC colours as 16-colour SGR sequences.
//
// The grid keeps the size the terminal had at start-up. A terminal resized
// since shows the grid at its top left, the rest blank; one smaller than the
// grid shows a view of it (screen_view.h): the cursor's row and column in
// sight, or the choices of a waiting message box.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen_view.h"

namespace wrdfrq {

// How code page 437 bytes reach the terminal.
enum class GlyphSet {
  kUtf8,         // every byte as its Unicode glyph
  kLineDrawing,  // box-drawing bytes through the terminal's line-drawing set,
                 // other bytes above 127 as "?"
  kBytes,        // the bytes themselves (a terminal of unknown abilities)
};

class ScreenRenderer {
 public:
  ScreenRenderer(int rows, int columns, GlyphSet glyphs);

  // The bytes that bring the terminal from what it shows to this grid and
  // cursor; empty when nothing changed. Afterwards the terminal is taken to
  // show exactly this grid.
  std::string update(const std::vector<Cell>& grid, int cursor_row, int cursor_col,
                     bool cursor_visible);

  // The terminal now has this size and unknown content: the bytes that
  // repaint it whole from the grid last shown (empty before the first update).
  std::string resize(int terminal_rows, int terminal_columns);

  // The terminal's content is unknown (start-up, after foreign output): the
  // next update redraws every cell.
  void invalidate() {
    known_ = false;
    shown_row_ = shown_col_ = -1;
  }

  // The terminal, now of this size, shows something else entirely (taken
  // back after a stop): the next update clears it and draws the view whole.
  void repaint(int terminal_rows, int terminal_columns);

  // The waiting message box to keep in sight from the next update on.
  void set_box_focus(const std::optional<BoxFocus>& box) { box_ = box; }
  ViewOrigin view() const { return {view_top_, view_left_}; }

  // SGR sequence of a colour attribute.
  static std::string colour_sequence(std::uint8_t attribute);

 private:
  void append_glyph(std::string& out, std::uint8_t byte);
  bool place(int cursor_row, int cursor_col);
  bool in_view(int row, int col) const;
  void append_move(std::string& out, int row, int col) const;

  int rows_;
  int columns_;
  GlyphSet glyphs_;
  int terminal_rows_;
  int terminal_columns_;
  int view_top_ = 0;   // grid row shown on the terminal's first row
  int view_left_ = 0;  // grid column shown in the terminal's first column
  std::optional<BoxFocus> box_;
  bool clear_first_ = false;
  bool line_drawing_ = false;  // the terminal's line-drawing set is in use
  bool known_ = false;
  std::vector<Cell> shown_;
  int shown_row_ = -1;
  int shown_col_ = -1;
  bool shown_visible_ = false;
};

}  // namespace wrdfrq
