// The console backend of every in-process test, driven by a script: keys go
// in, and the grid, colours, cursor, bells and the bytes written to the
// transcript and to standard error come out for the tests to look at. Its
// clock moves only by the program's sleeps. A script that runs dry either
// fails the test (the console's own tests) or, for whole runs
// (`break_when_dry`, as `key_script` makes it), sends a break once the
// program has waited idly a while, so that a run missing a key ends instead
// of hanging. reliability/box_answering_backend.h answers message boxes.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"

namespace wrdfrq::testing {

struct ScriptedEvent {
  int code = 0;
  int row = -1;
  int col = -1;
  bool is_break = false;  // the break notification instead of a key
  bool is_repaint = false;  // the display taken back after a stop
};

class ScriptedBackend : public ConsoleBackend {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  // Sleeps allowed while no key is scripted before the script counts as dry.
  static constexpr int kDrySleepLimit = 100000;
  // With break_when_dry: sleeps since the last break before the next.
  static constexpr int kIdleSleepsBeforeBreak = 50;

  explicit ScriptedBackend(int rows = kRows, int columns = kColumns, std::pair<int, int> start = {0, 0})
      : rows_(rows), columns_(columns), start_(start) {}

  // --- the script ---
  std::deque<ScriptedEvent> events;
  bool closes_when_empty = false;  // piped input reaching its end
  bool transcript_mode = false;
  bool errors_on_screen = false;
  bool break_when_dry = false;     // a break instead of a failure (see above)
  std::function<void(int)> on_key;  // run as each scripted key is taken

  void keys(std::initializer_list<int> codes) {
    for (int code : codes) events.push_back({code});
  }
  void keys(const std::vector<int>& codes) {
    for (int code : codes) events.push_back({code});
  }
  void text(std::string_view typed) {
    for (char c : typed) events.push_back({static_cast<unsigned char>(c)});
  }
  void click(int row, int col) { events.push_back({key::kMouseLeftDown, row, col}); }
  void break_notification() { events.push_back({0, -1, -1, true}); }
  void repaint_request() { events.push_back({0, -1, -1, false, true}); }

  // --- what came out ---
  std::vector<Cell> shown;  // the grid at the last update
  int shown_row = -1, shown_col = -1;
  bool shown_visible = false;
  int presents = 0;
  int bells = 0;
  int sleeps = 0;
  int restores = 0;
  std::string transcript_bytes;
  std::string error_bytes;
  std::vector<bool> mouse_requests;
  // The display as it stood when the last read looked for a key.
  std::vector<Cell> shown_at_read;
  bool visible_at_read = false;
  std::optional<BoxFocus> focus;                      // as last set
  std::vector<std::optional<BoxFocus>> focus_at_read;  // at each read
  std::vector<std::pair<int, int>> cursor_at_read;
  std::vector<std::vector<Cell>> shown_at_reads;  // every read's display
  std::vector<std::vector<std::string>> screens_at_key;  // the screen as each key was taken
  int repaint_requests = 0;
  int breaks_sent = 0;  // by break_when_dry

  bool script_done() const { return events.empty(); }

  // The screen as last shown, as rows of text (trailing blanks kept).
  std::vector<std::string> screen_text() const {
    std::vector<std::string> text(rows_, std::string(columns_, ' '));
    for (int r = 0; r < rows_ && !shown.empty(); ++r)
      for (int c = 0; c < columns_; ++c)
        text[r][c] = static_cast<char>(shown[static_cast<std::size_t>(r * columns_ + c)].ch);
    return text;
  }

  int rows() const override { return rows_; }
  int columns() const override { return columns_; }
  std::pair<int, int> initial_cursor() const override { return start_; }
  void present(const std::vector<Cell>& grid, int row, int col, bool visible) override {
    shown = grid;
    shown_row = row;
    shown_col = col;
    shown_visible = visible;
    ++presents;
  }
  void bell() override { ++bells; }
  void set_box_focus(const std::optional<BoxFocus>& box) override { focus = box; }
  // The display shows something else after a stop: wiped to '?' cells, so
  // that what is shown afterwards must have been presented again.
  bool take_repaint_request() override {
    if (events.empty() || !events.front().is_repaint) return false;
    events.pop_front();
    std::fill(shown.begin(), shown.end(), Cell{'?', colour::kStandard});
    ++repaint_requests;
    return true;
  }
  int read_event(bool mouse) override {
    mouse_requests.push_back(mouse);
    shown_at_read = shown;
    visible_at_read = shown_visible;
    focus_at_read.push_back(focus);
    cursor_at_read.emplace_back(shown_row, shown_col);
    shown_at_reads.push_back(shown);
    if (events.empty() || events.front().is_break || events.front().is_repaint) return 0;
    const ScriptedEvent event = events.front();
    events.pop_front();
    position_ = {event.row, event.col};
    screens_at_key.push_back(screen_text());
    if (on_key) on_key(event.code);
    return event.code;
  }
  std::pair<int, int> event_position() const override { return position_; }
  bool take_break() override {
    if (events.empty()) return break_when_dry && time_for_break();
    if (!events.front().is_break) return false;
    events.pop_front();
    return true;
  }
  bool input_closed() const override { return closes_when_empty && events.empty(); }
  bool transcript() const override { return transcript_mode; }
  void transcript_write(std::string_view bytes) override { transcript_bytes += bytes; }
  void error_write(std::string_view bytes) override { error_bytes += bytes; }
  bool error_shows_on_screen() const override { return errors_on_screen; }
  void restore() override { ++restores; }
  void sleep_ms(int ms) override {
    clock_ += ms;
    ++idle_sleeps_;
    if (++sleeps > kDrySleepLimit && !break_when_dry) throw std::runtime_error("the key script ran dry");
  }
  std::int64_t now_ms() override { return clock_; }

 protected:
  // Whether the program has slept long enough since the last break for the
  // next; counts the break sent.
  bool time_for_break() {
    if (idle_sleeps_ < kIdleSleepsBeforeBreak) return false;
    idle_sleeps_ = 0;
    ++breaks_sent;
    return true;
  }

 private:
  int idle_sleeps_ = 0;
  int rows_, columns_;
  std::pair<int, int> start_;
  std::pair<int, int> position_{-1, -1};
  std::int64_t clock_ = 0;
};

// A backend that types `codes`, then sends a break once they have run out
// (the frame's and the whole runs' script).
class KeyScriptBackend : public ScriptedBackend {
 public:
  explicit KeyScriptBackend(const std::vector<int>& codes) {
    keys(codes);
    break_when_dry = true;
  }
};

// Keys for a typed text followed by Enter.
inline std::vector<int> typed(std::string_view text, bool enter = true) {
  std::vector<int> keys;
  for (unsigned char c : text) keys.push_back(c);
  if (enter) keys.push_back(key::kEnter);
  return keys;
}

inline std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A console on a scripted backend; `script` stays valid as long as `console`.
struct ScriptedConsole {
  explicit ScriptedConsole(int rows = 25, int columns = 80, std::pair<int, int> start = {0, 0})
      : owned(std::make_unique<ScriptedBackend>(rows, columns, start)),
        script(*owned),
        console(std::move(owned)) {}
  std::unique_ptr<ScriptedBackend> owned;
  ScriptedBackend& script;
  Console console;

  // The characters of one row, columns [from, to).
  std::string row_text(int row, int from = 0, int to = -1) const {
    if (to < 0) to = console.columns();
    std::string text;
    for (int col = from; col < to; ++col) text.push_back(static_cast<char>(console.cell(row, col).ch));
    return text;
  }
  bool row_blank(int row) const {
    return row_text(row).find_first_not_of(' ') == std::string::npos;
  }
};

}  // namespace wrdfrq::testing
