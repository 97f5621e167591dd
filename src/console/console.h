// The console: a model of the screen (cells of a code page 437 byte and a
// colour), the cursor, teletype output, the key reader with its typeahead
// ring, key wait, line input and the message box. A Backend brings the model
// to a real terminal (terminal_backend.h) or to a script (tests).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wrdfrq {

// Key codes (code page 437 characters are their own code).
namespace key {
inline constexpr int kNone = 0;
inline constexpr int kHome = 1;
inline constexpr int kPageDown = 3;
inline constexpr int kRight = 4;
inline constexpr int kUp = 5;
inline constexpr int kEnd = 6;
inline constexpr int kDelete = 7;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kCtrlEnter = 10;
inline constexpr int kEnter = 13;
inline constexpr int kPageUp = 18;
inline constexpr int kLeft = 19;
inline constexpr int kInsert = 22;
inline constexpr int kDown = 24;
inline constexpr int kEsc = 27;
inline constexpr int kF1 = 28;
// The other function keys have negative codes: F2..F10 are -1..-9.
inline constexpr int kF2 = -1;
inline constexpr int kF3 = -2;
inline constexpr int kF4 = -3;
inline constexpr int kF5 = -4;
inline constexpr int kF6 = -5;
inline constexpr int kF7 = -6;
inline constexpr int kF8 = -7;
inline constexpr int kF9 = -8;
inline constexpr int kF10 = -9;
inline constexpr int kF11 = -40;
inline constexpr int kF12 = -41;
inline constexpr int kCtrlBackspace = 127;
inline constexpr int kBreak = 256;
inline constexpr int kShiftTab = 271;
inline constexpr int kAltC = 302;
inline constexpr int kMouseLeftDown = 1002;
}  // namespace key

namespace event_mask {
inline constexpr int kLeftPress = 2;  // the left mouse button pressed (1002)
inline constexpr int kMouse = 127;    // every mouse event
inline constexpr int kKeyboard = 128;
inline constexpr int kAll = 255;
}  // namespace event_mask

namespace colour {
inline constexpr std::uint8_t kStandard = 0x07;
inline constexpr std::uint8_t kBox = 0x4F;
inline constexpr std::uint8_t kSelection = 0x1F;
}  // namespace colour

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = colour::kStandard;
  bool operator==(const Cell&) const = default;
};

// The part of the screen a waiting message box needs in sight when the
// display cannot show the whole screen (all bounds inclusive).
struct BoxFocus {
  int top = 0, bottom = 0, left = 0, right = 0;  // the frame
  int choice_row = 0;
  int choice_left = 0, choice_right = 0;  // the selected choice with its blanks
  bool operator==(const BoxFocus&) const = default;
};

// What the model needs from a real console.
class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  virtual int rows() const = 0;
  virtual int columns() const = 0;
  virtual std::pair<int, int> initial_cursor() const = 0;  // row, column
  // Bring the display up to date with the grid and the cursor.
  virtual void present(const std::vector<Cell>& grid, int cursor_row, int cursor_col,
                       bool cursor_visible) = 0;
  virtual void bell() = 0;
  // The waiting message box that the display keeps in sight from the next
  // update on; none when no box waits.
  virtual void set_box_focus(const std::optional<BoxFocus>&) {}
  // The display was taken back (after the program was stopped and
  // continued): the console presents its screen at once, which the backend
  // repaints whole. Consumed by the call.
  virtual bool take_repaint_request() { return false; }
  // One key event, or 0 when none is pending (never blocks). `mouse` tells
  // whether mouse events are wanted by the current read.
  virtual int read_event(bool mouse) = 0;
  // Asynchronous break or close notification (consumed by the call).
  virtual bool take_break() = 0;
  // Screen position (row, column) of the mouse event that read_event
  // returned last; (-1, -1) for a backend without a mouse.
  virtual std::pair<int, int> event_position() const { return {-1, -1}; }
  // Input ended for good (piped input at its end) and every key read before
  // the end has been handed out. The console turns this into one break code
  // (the cancel request) when a read waits for a key; a waiting message box
  // instead answers its current choice, since nobody can answer any more.
  // The key poll never turns it into a break, so a piped job runs to its end.
  virtual bool input_closed() const { return false; }
  // Plain transcript mode: console write is passed through as bytes.
  virtual bool transcript() const { return false; }
  virtual void transcript_write(std::string_view) {}
  // Bytes to standard error, after the display is brought up to date.
  virtual void error_write(std::string_view bytes) = 0;
  // After an error write to the terminal: where the terminal's cursor is now.
  virtual std::optional<std::pair<int, int>> cursor_after_error_write() { return std::nullopt; }
  // Whether error_write shows on the displayed screen (standard error is the
  // console's terminal). Then the console applies the same bytes to its grid
  // so that the screen takes over what the terminal shows.
  virtual bool error_shows_on_screen() const { return false; }
  virtual void restore() = 0;
  // The window title, for progress while the program works: whether the
  // console has one, and setting it (the title found at start-up comes back
  // with restore).
  virtual bool has_title() const { return false; }
  virtual void set_title(std::string_view) {}
  virtual void sleep_ms(int ms) = 0;
  virtual std::int64_t now_ms() = 0;
};

class Console {
 public:
  explicit Console(std::unique_ptr<ConsoleBackend> backend);
  ~Console();

  int rows() const;
  int columns() const;
  int cursor_row() const;
  int cursor_col() const;
  const Cell& cell(int row, int col) const;
  const std::vector<Cell>& grid() const;

  void clear_screen();
  void set_cursor(int row, int col);
  void write(std::string_view bytes);        // console write
  void line_output(std::string_view text);   // CR LF, then the text
  void line_output();                        // CR LF only
  void plain_output(std::string_view text);
  void error_output(std::string_view bytes);

  int key_reader(bool wait, double seconds, int mask);
  void key_poll();
  std::string key_wait(std::optional<std::string_view> prompt = std::nullopt);
  // The typed text, or nullopt when the user asked to leave (two Esc).
  std::optional<std::string> line_input(std::string_view prompt);
  // 1..choices, or 0 when left without a choice (Esc).
  int message_box(std::string_view message, const std::vector<std::string>& choices);

  // Called on the break code (256) and Alt+C (302); normally does not return.
  void set_cancel_handler(std::function<void()> handler);
  bool quit_pending() const;
  void restore();  // terminal modes back; the content stays

  ConsoleBackend& backend();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The console in force; null before open and in tests that have none.
Console* active_console();
void set_active_console(Console* console);

}  // namespace wrdfrq
