// The message box: breaking the message into lines, placing the frame, the
// lines and the choices on a screen of a given size, drawing them into the
// screen's cells, and what each key does to a waiting box. Pure computation
// over the cells, so the console only keeps the screen under the box, shows
// it and reads the keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/typeahead_ring.h"

namespace wrdfrq {

// The message as the box shows it: every ';' becomes a line feed.
std::string prepare_box_message(std::string_view message);

// The choices that count: texts that are not empty and not made only of
// blanks, tabs, carriage returns and line feeds. None left gives {"Ok"}.
std::vector<std::string> usable_box_choices(const std::vector<std::string>& choices);

// The widest line and the preferred line width for a screen width.
int box_widest_line(int screen_width);
int box_preferred_width(int screen_width);

// Breaks a prepared message into the box's lines. Lines end at line feeds,
// else at the last blank within the preferred width, else at the first blank
// within the widest line, else after the widest line's length. The blank at
// which a line ends is dropped. The last line counts even when empty.
std::vector<std::string> break_box_message(std::string_view prepared, int screen_width);

struct BoxChoiceSpot {
  int start_col;  // the leading blank
  int text_col;   // first byte of the text
  int text_end;   // one past the last byte of the text
};

// Invariants for a screen of more than 4 rows and columns: 0 <= top < bottom
// < rows and 0 <= left < right < columns; the frame takes the outer rows and
// columns; message line k stands on row top + 1 + k while that row is above
// bottom - 1; the choices stand on choice_row == bottom - 1.
struct BoxLayout {
  int top = 0, bottom = 0, left = 0, right = 0;
  int width = 0;        // the text width inside the frame's margins
  int line_count = 0;   // message lines, after fitting to the screen height
  int choice_row = 0;
  std::vector<std::string> lines;   // all message lines (some may not show)
  std::vector<int> line_cols;       // start column of each line as placed
  std::vector<BoxChoiceSpot> choices;

  // Whether message line k has a row inside the box.
  bool line_shows(int k) const { return top + 1 + k < bottom - 1; }
};

BoxLayout layout_box(std::vector<std::string> lines, const std::vector<std::string>& choices,
                     int screen_rows, int screen_columns);

// The first choice whose first byte equals the code, both taken as upper case
// (only a to z have upper-case forms): its number from 1, or 0 for none.
int box_choice_by_letter(const std::vector<std::string>& choices, int code);

// The box as one line of text, for a transcript or a screen too small to
// draw it on: the message lines joined by CR LF, then " (" the choices
// separated by ", " ") ".
std::string box_line_text(std::string_view prepared, const std::vector<std::string>& choices);

// The screen's cells, row after row, `columns` to a row.
struct ScreenCells {
  std::vector<Cell>& cells;
  int columns;
  Cell& at(int row, int col) { return cells[static_cast<std::size_t>(row) * columns + col]; }
};

// The frame and the message lines that show, in the box's colour, over the
// box's whole area.
void draw_box(const BoxLayout& box, ScreenCells screen);

// The choices, `current` (from 1) in the selection colour, each padded with
// a blank either side and cut at the frame.
void draw_box_choices(const BoxLayout& box, const std::vector<std::string>& choices, int current,
                      ScreenCells screen);

// The box's frame and its current choice with the blanks around it, as far
// as the frame shows them.
BoxFocus box_focus(const BoxLayout& box, const std::vector<std::string>& choices, int current);

// What a key does to a drawn box whose current choice is `current`: either
// the box is answered (a choice from 1, or 0 for Esc), or the current choice
// becomes `current` (moved by the arrows and tabs, or unchanged).
struct BoxKeyOutcome {
  std::optional<int> answer;
  int current;
};
BoxKeyOutcome box_key_outcome(const BoxLayout& box, const std::vector<std::string>& choices,
                              int current, const KeyEvent& event);

}  // namespace wrdfrq
