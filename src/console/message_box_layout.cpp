/*
 * Turns a message and its choices into a framed box on a grid of character cells, and interprets
 * the keys pressed while the box waits. Text goes from preparation through line breaking into a
 * layout, and drawing, focus and mouse hits all read their positions from that layout. No state is
 * kept between calls: the caller holds the layout, the choice list and the current choice,
 * numbered from 1. The same filtered choice list has to go to every step, since choices are
 * matched to their spots by index. The frame is drawn before the choices, because drawing it
 * blanks the whole area.
 */
#include "console/message_box_layout.h"

#include <algorithm>

#include "values/bytes.h"

namespace wrdfrq {

namespace {
constexpr char kLineSeparator = ';';
constexpr char kMessageLineFeed = '\n';
constexpr char kMessageBlank = ' ';
// Also used for rows, where the 4 are the two frame rows, the row between message and choices, and
// the choices row.
constexpr int kFrameAndMargin = 4;    // frame column plus one margin, both sides
constexpr int kChoicePadding = 4;     // blank, text, blank, and the gap to the next
constexpr int kOneLineWidening = 4;
constexpr std::string_view kOnlyChoice = "Ok";
constexpr std::string_view kLineFormNewLine = "\r\n";

// Frame bytes (single-line box drawing, code page 437).
constexpr std::uint8_t kFrameTopLeft = 0xDA;
constexpr std::uint8_t kFrameTopRight = 0xBF;
constexpr std::uint8_t kFrameBottomLeft = 0xC0;
constexpr std::uint8_t kFrameBottomRight = 0xD9;
constexpr std::uint8_t kFrameHorizontal = 0xC4;
constexpr std::uint8_t kFrameVertical = 0xB3;

// The codes a letter key can have (below are control keys, above special keys).
constexpr int kFirstBoxCharacter = 32;
constexpr int kLastBoxCharacter = 255;
bool is_box_character(int code) { return code >= kFirstBoxCharacter && code <= kLastBoxCharacter; }

}  // namespace

std::string prepare_box_message(std::string_view message) {
  std::string prepared(message);
  std::replace(prepared.begin(), prepared.end(), kLineSeparator, kMessageLineFeed);
  return prepared;
}

// Answers are numbered in this filtered list: from {"", "Yes"}, "Yes" is choice 1. Texts that stay
// are not trimmed.
std::vector<std::string> usable_box_choices(const std::vector<std::string>& choices) {
  std::vector<std::string> usable;
  for (const std::string& choice : choices) {
    if (choice.find_first_not_of(" \t\r\n") != std::string::npos) usable.push_back(choice);
  }
  if (usable.empty()) usable.emplace_back(kOnlyChoice);
  return usable;
}

int box_widest_line(int screen_width) { return screen_width - kFrameAndMargin; }

int box_preferred_width(int screen_width) {
  // Multiplying before dividing keeps the precision: 80 columns give 3 * 76 / 4 = 57.
  return std::max(1, 3 * (screen_width - kFrameAndMargin) / 4);
}

std::vector<std::string> break_box_message(std::string_view text, int screen_width) {
  // At least 1, so that a hard break puts a byte in every line; with 0 the loop would end empty
  // lines at the same byte forever.
  const int widest = std::max(1, box_widest_line(screen_width));
  const int preferred = box_preferred_width(screen_width);
  constexpr std::size_t kUnset = std::string_view::npos;

  std::vector<std::string> lines;
  std::size_t line_start = 0;
  int length = 0;                   // bytes in the line before the byte in hand
  std::size_t last_fit = kUnset;    // the last blank met while length <= preferred
  std::size_t first_over = kUnset;  // the first blank met while preferred < length <= widest
  // Ends the line before `end` and forgets both blanks, which belong to the finished line. Callers
  // set `i` themselves, so bytes after a chosen blank are scanned again for the next line.
  auto end_line = [&](std::size_t end, std::size_t next_start) {
    lines.emplace_back(text.substr(line_start, end - line_start));
    line_start = next_start;
    length = 0;
    last_fit = first_over = kUnset;
  };

  std::size_t i = 0;
  while (i < text.size()) {
    const char byte = text[i];
    if (byte == kMessageLineFeed) {
      end_line(i, i + 1);
      ++i;
      continue;
    }
    // A blank that opens the text is no break point, as breaking there would give an empty first
    // line.
    if (byte == kMessageBlank && i != 0) {
      if (length <= preferred) {
        last_fit = i;
      } else if (first_over == kUnset && length <= widest) {
        first_over = i;
      }
    }
    ++length;
    // The length now includes the byte in hand. With a preferred width of 57, a blank after
    // exactly 57 bytes is recorded and ends the line at once, giving a full 57-byte line.
    if (last_fit != kUnset && length > preferred) {
      const std::size_t blank = last_fit;
      end_line(blank, blank + 1);
      i = blank + 1;
    } else if (length > widest) {
      // A blank past the preferred width is used only once the widest line overflows. At 80
      // columns, a 60-byte word, a blank and 9 more bytes stay together as one line of 70; with
      // more than 76 bytes the line ends after the 60.
      if (first_over != kUnset) {
        const std::size_t blank = first_over;
        end_line(blank, blank + 1);
        i = blank + 1;
      } else {
        end_line(i, i);  // the byte in hand starts the next line
      }
    } else {
      ++i;
    }
  }
  lines.emplace_back(text.substr(line_start));
  return lines;
}

BoxLayout layout_box(std::vector<std::string> lines, const std::vector<std::string>& choices,
                     int screen_rows, int screen_columns) {
  const int widest = box_widest_line(screen_columns);
  const int preferred = box_preferred_width(screen_columns);

  BoxLayout box;
  int count = static_cast<int>(lines.size());
  int longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, static_cast<int>(line.size()));
  // A short single line gets a wider box, but never beyond the preferred width: at 80 columns 10
  // becomes 14, while 55 becomes only 57.
  if (count == 1 && longest < preferred) longest += std::min(kOneLineWidening, preferred - longest);

  int choices_width = 0;
  for (const std::string& choice : choices) {
    choices_width += static_cast<int>(choice.size()) + kChoicePadding;
  }
  choices_width = std::min(choices_width, widest);
  const int width = std::max(choices_width, longest);
  // A message too tall for the screen is cut by count only; its lines all stay in the layout. With
  // 30 lines on 25 rows the count is 21, the box fills rows 0 to 24 and the choices stand on row
  // 23.
  if (screen_rows < count + kFrameAndMargin) count = screen_rows - kFrameAndMargin;

  box.width = width;
  box.line_count = count;
  // For one 10-byte line with "Yes" and "No" on 25 by 80, the width is 14, the rows run from 10 to
  // 14 and the columns from 31 to 48.
  box.top = (screen_rows - kFrameAndMargin - count) / 2;
  box.bottom = box.top + count + 3;
  box.left = (screen_columns - kFrameAndMargin - width) / 2;
  box.right = box.left + width + 3;
  box.choice_row = box.bottom - 1;

  for (const std::string& line : lines) {
    const int shown = std::min(static_cast<int>(line.size()), width);
    // Centres the line inside the margins, an odd spare column going to the left: width 14 and 10
    // bytes shown give left + 4.
    box.line_cols.push_back(box.left + 2 + (width + 1 - shown) / 2);
  }
  box.lines = std::move(lines);

  int start = box.left + 3 + (width - choices_width) / 2;
  for (const std::string& choice : choices) {
    const int text_col = start + 1;
    const int text_end = text_col + static_cast<int>(choice.size());
    box.choices.push_back({start, text_col, text_end});
    // The next start is the text length plus 4 further on: "Yes" starting at 34 has its text in 35
    // to 37, and the next choice starts at 41.
    start = text_end - 1 + kChoicePadding;
  }
  return box;
}

// When choices share a first letter, the later ones can be reached only by moving the selection or
// by mouse.
int box_choice_by_letter(const std::vector<std::string>& choices, int code) {
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // A key code beyond the bytes is a special key, never a letter.
    if (!choices[i].empty() && code >= 0 && code <= 0xFF &&
        ascii_upper(choices[i][0]) == ascii_upper(static_cast<char>(code))) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

// The text is not wrapped to any width: "Save;now" once prepared, with Yes and No, gives "Save",
// CR LF, "now (Yes, No) ".
std::string box_line_text(std::string_view prepared, const std::vector<std::string>& choices) {
  std::string text;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = prepared.find(kMessageLineFeed, start);
    if (end == std::string_view::npos) break;
    text.append(prepared, start, end - start);
    text += kLineFormNewLine;
    start = end + 1;
  }
  text.append(prepared, start);
  text += " (";
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) text += ", ";
    text += choices[i];
  }
  text += ") ";
  return text;
}

void draw_box(const BoxLayout& box, ScreenCells screen) {
  const Cell blank{static_cast<std::uint8_t>(kMessageBlank), colour::kBox};
  for (int row = box.top; row <= box.bottom; ++row) {
    for (int col = box.left; col <= box.right; ++col) screen.at(row, col) = blank;
  }
  auto frame = [&](int row, int col, std::uint8_t ch) { screen.at(row, col) = Cell{ch, colour::kBox}; };
  for (int col = box.left + 1; col < box.right; ++col) {
    frame(box.top, col, kFrameHorizontal);
    frame(box.bottom, col, kFrameHorizontal);
  }
  for (int row = box.top + 1; row < box.bottom; ++row) {
    frame(row, box.left, kFrameVertical);
    frame(row, box.right, kFrameVertical);
  }
  frame(box.top, box.left, kFrameTopLeft);
  frame(box.top, box.right, kFrameTopRight);
  frame(box.bottom, box.left, kFrameBottomLeft);
  frame(box.bottom, box.right, kFrameBottomRight);
  for (std::size_t k = 0; k < box.lines.size(); ++k) {
    // Rows grow with k, so the first line without a row ends the drawing. In a cut message the row
    // above the choices also takes a line, one more than line_count.
    if (!box.line_shows(static_cast<int>(k))) break;
    const std::string& line = box.lines[k];
    const int row = box.top + 1 + static_cast<int>(k);
    const int shown = std::min(static_cast<int>(line.size()), box.width);
    for (int i = 0; i < shown; ++i) {
      const int col = box.line_cols[k] + i;
      if (col >= box.right) break;
      screen.at(row, col) = Cell{static_cast<std::uint8_t>(line[i]), colour::kBox};
    }
  }
}

void draw_box_choices(const BoxLayout& box, const std::vector<std::string>& choices, int current,
                      ScreenCells screen) {
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // Every choice is redrawn with its own attribute, so after a move one call both clears the old
    // highlight and sets the new one.
    const std::uint8_t attr =
        static_cast<int>(i) + 1 == current ? colour::kSelection : colour::kBox;
    const std::string padded = " " + choices[i] + " ";
    const int start = box.choices[i].start_col;
    for (std::size_t j = 0; j < padded.size(); ++j) {
      // A choice too wide for the box is cut at the frame.
      const int col = start + static_cast<int>(j);
      if (col <= box.left || col >= box.right) continue;
      screen.at(box.choice_row, col) = Cell{static_cast<std::uint8_t>(padded[j]), attr};
    }
  }
}

BoxFocus box_focus(const BoxLayout& box, const std::vector<std::string>& choices, int current) {
  const BoxChoiceSpot& spot = box.choices[current - 1];
  // The column of the trailing blank itself, not one past it: "Yes" starting at 34 gives 38.
  // `current` must be a valid number from 1, as it indexes both lists.
  const int padded_end = spot.start_col + static_cast<int>(choices[current - 1].size()) + 1;
  return BoxFocus{box.top,        box.bottom,
                  box.left,       box.right,
                  box.choice_row, std::clamp(spot.start_col, box.left + 1, box.right - 1),
                  std::clamp(padded_end, box.left + 1, box.right - 1)};
}

BoxKeyOutcome box_key_outcome(const BoxLayout& box, const std::vector<std::string>& choices,
                              int current, const KeyEvent& event) {
  const int choice_count = static_cast<int>(choices.size());
  switch (event.code) {
    case key::kEsc:
      return {0, current};
    case key::kEnter:
    // Handled before the letter search, so a blank always takes the current choice, even if some
    // choice begins with one.
    case ' ':
    case key::kNone:  // nobody can answer any more: the current choice
      return {current, current};
    case key::kLeft:
    case key::kShiftTab:
      // Wraps from the first choice to the last; a single choice stays current.
      return {std::nullopt, current == 1 ? choice_count : current - 1};
    case key::kRight:
    case key::kTab:
      return {std::nullopt, current == choice_count ? 1 : current + 1};
    case key::kMouseLeftDown:
      if (event.row == box.choice_row) {
        for (int i = 0; i < choice_count; ++i) {
          const BoxChoiceSpot& spot = box.choices[i];
          // Only the text counts as a hit, not the blanks around it, and nothing at or beyond the
          // right frame, where a choice is cut off.
          if (event.col >= spot.text_col && event.col < spot.text_end && event.col < box.right) {
            return {i + 1, current};
          }
        }
      }
      return {std::nullopt, current};
    default:
      if (is_box_character(event.code)) {
        // A matching letter answers at once without moving the selection; 0 means no match and
        // leaves the box waiting.
        if (const int choice = box_choice_by_letter(choices, event.code)) return {choice, current};
      }
      return {std::nullopt, current};
  }
}

}  // namespace wrdfrq
