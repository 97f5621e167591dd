// Brings the console grid to an ANSI/ECMA-48 terminal: one string per update
// holding only the cells that changed since the last update, code page 437
// bytes as their Unicode glyphs (or as the bytes themselves on a terminal
// that is not UTF-8), PC colours as 16-colour SGR sequences.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"

namespace wrdfrq {

class ScreenRenderer {
 public:
  ScreenRenderer(int rows, int columns, bool utf8);

  // The bytes that bring the terminal from what it shows to this grid and
  // cursor; empty when nothing changed. Afterwards the terminal is taken to
  // show exactly this grid.
  std::string update(const std::vector<Cell>& grid, int cursor_row, int cursor_col,
                     bool cursor_visible);

  // The terminal's content is unknown (start-up, after foreign output): the
  // next update redraws every cell.
  void invalidate() {
    known_ = false;
    shown_row_ = shown_col_ = -1;
  }

  // SGR sequence of a colour attribute.
  static std::string colour_sequence(std::uint8_t attribute);

 private:
  void append_glyph(std::string& out, std::uint8_t byte) const;

  int rows_;
  int columns_;
  bool utf8_;
  bool known_ = false;
  std::vector<Cell> shown_;
  int shown_row_ = -1;
  int shown_col_ = -1;
  bool shown_visible_ = false;
};

}  // namespace wrdfrq
