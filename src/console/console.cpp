/*
 * Keeps a grid of cells and a cursor as the model of the screen, and turns written bytes and
 * incoming keys into changes of it. Output runs through the teletype into the grid and then to the
 * backend, which is handed the whole grid at an update. Keys go from the backend into the
 * typeahead ring and from there to the key reader, on which line input and the message boxes are
 * built. A cancel code takes another path: it marks the console as quitting, uncovers the screen
 * under open boxes and calls the handler.
 */
#include "console/console.h"

#include <algorithm>
#include <utility>

#include "console/message_box_layout.h"
#include "console/typeahead_ring.h"

namespace wrdfrq {

namespace {

// Not owned. The destructor clears it when it points to the console being destroyed, so it does
// not dangle.
Console* g_active_console = nullptr;

constexpr std::string_view kKeyWaitPrompt = "Press any key to continue...";
constexpr std::string_view kNewLine = "\r\n";
constexpr std::size_t kLineInputLimit = 255;
constexpr std::size_t kRunLimit = 512;
constexpr int kIdleSleepMs = 20;
constexpr int kFirstMouseCode = 1001;
constexpr int kFirstCharacter = 32;
constexpr int kLastCharacter = 255;
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;

// Accepted codes fit in one byte, so callers can cast them to char without loss; negative function
// keys and codes from 256 up are refused.
bool is_character(int code) { return code >= kFirstCharacter && code <= kLastCharacter; }

// Codes below 1001 count as keyboard, including the negative function keys. Mask 128 thus refuses
// every mouse code, while 255 takes both kinds.
bool mask_accepts(int mask, int code) {
  if (code >= kFirstMouseCode) {
    if (code == key::kMouseLeftDown) return (mask & event_mask::kLeftPress) != 0;
    return (mask & event_mask::kMouse) != 0;
  }
  return (mask & event_mask::kKeyboard) != 0;
}

}  // namespace

struct Console::Impl {
  std::unique_ptr<ConsoleBackend> backend;
  int rows = 0;
  int columns = 0;
  // Invariant: grid.size() == rows * columns. The cursor may stand anywhere
  // (set cursor checks nothing); console write brings it back first.
  std::vector<Cell> grid;
  int cursor_row = 0;
  int cursor_col = 0;
  bool cursor_visible = true;
  bool hold_display = false;  // the message box composes without updates

  TypeaheadRing typeahead;
  std::function<void()> cancel_handler;
  // Once set it stays set: waits for a key then end without one, and line input stops.
  bool quit_pending = false;
  bool closing_reported = false;  // the end of input gave its break code
  bool restored = false;

  // The screen under a waiting message box and the cursor, put back once,
  // however the box ends. A cancel request puts them back before its report
  // is written, so the report stands on the screen the box found.
  class SavedScreen {
   public:
    // Copies the covered cells row by row and makes this the innermost open box, remembering the
    // one outside it. The layout is held by reference, so it must outlive this object, and its
    // bounds must lie inside the grid.
    SavedScreen(Impl& console, const BoxLayout& box)
        : console_(console), box_(box), row_(console.cursor_row), col_(console.cursor_col),
          visible_(console.cursor_visible), outer_(console.open_box) {
      for (int r = box.top; r <= box.bottom; ++r) {
        for (int c = box.left; c <= box.right; ++c) cells_.push_back(console.at(r, c));
      }
      console.open_box = this;
    }
    // Covers each way out of the box, an exception included; after a cancel request has already
    // put the screen back it does nothing.
    ~SavedScreen() { put_back(); }
    SavedScreen(const SavedScreen&) = delete;
    SavedScreen& operator=(const SavedScreen&) = delete;

    void put_back() {
      if (done_) return;
      done_ = true;
      // Walks the cells in the same order as the constructor, so one running index is enough.
      std::size_t i = 0;
      for (int r = box_.top; r <= box_.bottom; ++r) {
        for (int c = box_.left; c <= box_.right; ++c) console_.at(r, c) = cells_[i++];
      }
      console_.cursor_row = row_;
      console_.cursor_col = col_;
      console_.cursor_visible = visible_;
      // Must come before the update below, which would otherwise be held back and leave the box on
      // the display.
      console_.hold_display = false;
      console_.open_box = outer_;
      // An outer box sets its own again before it next waits.
      console_.backend->set_box_focus(std::nullopt);
      console_.present();
    }

   private:
    Impl& console_;
    const BoxLayout& box_;
    int row_, col_;
    bool visible_;
    SavedScreen* outer_;
    std::vector<Cell> cells_;
    bool done_ = false;
  };
  // Innermost box whose screen is still covered, null when there is none; the boxes form a chain
  // through outer_.
  SavedScreen* open_box = nullptr;

  // Cells lie row after row: with 80 columns, row 2, column 5 is index 165. Nothing is checked, so
  // callers keep both values in range.
  Cell& at(int row, int col) { return grid[static_cast<std::size_t>(row) * columns + col]; }

  void present() {
    if (hold_display) return;
    backend->present(grid, cursor_row, cursor_col, cursor_visible);
  }

  // After a stop the display shows something else: it gets the screen whole.
  void repaint_when_asked() {
    if (backend->take_repaint_request()) backend->present(grid, cursor_row, cursor_col, cursor_visible);
  }

  // --- teletype output ---------------------------------------------------

  void scroll_up(int count) {
    // The limit keeps the shift inside the grid. On 25 rows of 80, a count of 1 moves cells 80 to
    // 1999 down to index 0 and blanks 1920 to 1999.
    count = std::min(count, rows);
    const auto shift = static_cast<std::ptrdiff_t>(count) * columns;
    std::move(grid.begin() + shift, grid.end(), grid.begin());
    std::fill(grid.end() - shift, grid.end(), Cell{});
  }

  void next_row() {
    cursor_col = 0;
    ++cursor_row;
    if (cursor_row > rows - 1) {
      scroll_up(cursor_row - (rows - 1));
      cursor_row = rows - 1;
    }
  }

  // Expects the cursor inside the grid. The wrap comes right after the last column is filled, not
  // before the next byte: 80 bytes from column 0 of an 80-column row 3 leave the cursor at row 4,
  // column 0, and a CR LF after them moves on to row 5.
  void write_run(std::string_view run) {
    for (char byte : run) {
      at(cursor_row, cursor_col) = Cell{static_cast<std::uint8_t>(byte), colour::kStandard};
      if (++cursor_col > columns - 1) next_row();
    }
  }

  // Steps back over a row's start to the end of the row above and blanks the cell it reaches. In
  // the top left corner nothing changes.
  void backspace() {
    if (cursor_col > 0) {
      --cursor_col;
    } else if (cursor_row > 0) {
      --cursor_row;
      cursor_col = columns - 1;
    } else {
      return;
    }
    at(cursor_row, cursor_col) = Cell{};
  }

  // Console write into the grid; `sound` says whether bells reach the backend.
  // Printable bytes are gathered into runs of at most kRunLimit bytes.
  void teletype(std::string_view bytes, bool sound) {
    // The cursor may have been set outside the grid, and the cell writes below do no checking of
    // their own.
    cursor_row = std::clamp(cursor_row, 0, rows - 1);
    cursor_col = std::clamp(cursor_col, 0, columns - 1);
    std::size_t run_start = 0;
    // Writes the bytes from run_start up to but not including `end`; an empty run is harmless.
    auto end_run = [&](std::size_t end) {
      write_run(bytes.substr(run_start, end - run_start));
      run_start = end;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<std::uint8_t>(bytes[i]);
      const bool control = byte == kBell || byte == kBackspace || byte == kLineFeed ||
                           byte == kCarriageReturn;
      if (!control) {
        if (i + 1 - run_start == kRunLimit) end_run(i + 1);
        continue;
      }
      // What was gathered before the control byte has to land first, since the control byte acts
      // on the cursor that this text leaves behind.
      end_run(i);
      if (byte == kBell) {
        if (sound) backend->bell();
      } else if (byte == kBackspace) {
        backspace();
      } else if (byte == kLineFeed) {
        // A line feed alone also returns to column 0, because next_row resets the column.
        next_row();
      } else if (i + 1 < bytes.size() && bytes[i + 1] == static_cast<char>(kLineFeed)) {
        ++i;  // CR LF is one new line
        next_row();
      } else {
        cursor_col = 0;
      }
      // Skips the control byte, and for CR LF both bytes, as i has already moved on to the line
      // feed.
      run_start = i + 1;
    }
    end_run(bytes.size());
  }

  void console_write(std::string_view bytes) {
    teletype(bytes, /*sound=*/true);
    // The transcript gets the bytes as they came, control bytes included; the grid is kept up to
    // date all the same.
    if (backend->transcript()) backend->transcript_write(bytes);
    present();
  }

  // --- keys ---------------------------------------------------------------

  void cancel_request() {
    // Set before the handler runs, so that if the handler returns, or none is set, the key reader
    // still sees it and stops waiting.
    quit_pending = true;
    while (open_box) open_box->put_back();
    if (cancel_handler) cancel_handler();
  }

  KeyEvent read_event(bool mouse) {
    repaint_when_asked();
    // A pending break goes ahead of ordinary keys.
    if (backend->take_break()) return KeyEvent{key::kBreak};
    const int code = backend->read_event(mouse);
    if (code == key::kNone) return KeyEvent{};
    // Has to follow the read directly, as the backend reports the position of the event it
    // returned last.
    const auto [row, col] = backend->event_position();
    return KeyEvent{code, row, col};
  }

  // Where the key reader and the key poll take in a key: the cancel codes raise
  // the cancel request and are not stored; other keys join the typeahead.
  void take_in(const KeyEvent& event) {
    if (event.code == key::kBreak || event.code == key::kAltC) {
      cancel_request();
    } else if (event.code != key::kNone) {
      typeahead.push(event);
    }
  }

  // The key reader. `for_box`: the end of input answers (code 0) instead of
  // raising the cancel request.
  KeyEvent read_key(bool wait, double seconds, int mask, bool for_box) {
    std::optional<std::int64_t> deadline;
    // Limits under a hundredth of a second, 0 included, mean waiting without a deadline; 2.5 gives
    // one 2500 ms from now.
    if (wait && seconds * 100 >= 1) {
      deadline = backend->now_ms() + static_cast<std::int64_t>(seconds * 1000);
    }
    const bool mouse = (mask & event_mask::kMouse) != 0;
    for (;;) {
      KeyEvent event = read_event(mouse);
      // The end of input counts only once the stored keys are used up, so keys typed ahead are
      // still delivered. Outside a box it becomes a break code a single time.
      if (wait && event.code == key::kNone && typeahead.empty() && backend->input_closed()) {
        if (for_box) return KeyEvent{};
        if (!closing_reported) {
          closing_reported = true;
          event = KeyEvent{key::kBreak};
        }
      }
      take_in(event);
      // Each pass takes one key from the ring. A key that the mask refuses is dropped, not kept
      // for a later read.
      if (!typeahead.empty()) {
        const KeyEvent head = typeahead.front();
        typeahead.pop();
        if (mask_accepts(mask, head.code)) return head;
      }
      // Without waiting there is just this one pass. A quit ends even an unlimited wait, though a
      // stored key the mask accepts has been returned before this point.
      if (!wait || quit_pending) return KeyEvent{};
      // Sleep only when idle: pending keys are taken without delay.
      if (event.code == key::kNone && typeahead.empty()) backend->sleep_ms(kIdleSleepMs);
      if (deadline && backend->now_ms() > *deadline) return KeyEvent{};
    }
  }

  // --- message box --------------------------------------------------------

  int box_line_form(const std::string& prepared, const std::vector<std::string>& choices);
  int box_drawn(const std::string& prepared, const std::vector<std::string>& choices);
};

// Rows and columns are at least 1, so the grid is never empty and the teletype's clamps have valid
// bounds. The starting cursor is taken as the backend gives it.
Console::Console(std::unique_ptr<ConsoleBackend> backend) : impl_(std::make_unique<Impl>()) {
  Impl& c = *impl_;
  c.backend = std::move(backend);
  c.rows = std::max(1, c.backend->rows());
  c.columns = std::max(1, c.backend->columns());
  c.grid.assign(static_cast<std::size_t>(c.rows) * c.columns, Cell{});
  const auto [row, col] = c.backend->initial_cursor();
  c.cursor_row = row;
  c.cursor_col = col;
}

Console::~Console() {
  restore();
  if (g_active_console == this) g_active_console = nullptr;
}

int Console::rows() const { return impl_->rows; }
int Console::columns() const { return impl_->columns; }
int Console::cursor_row() const { return impl_->cursor_row; }
int Console::cursor_col() const { return impl_->cursor_col; }
const Cell& Console::cell(int row, int col) const {
  return impl_->grid[static_cast<std::size_t>(row) * impl_->columns + col];
}
const std::vector<Cell>& Console::grid() const { return impl_->grid; }
ConsoleBackend& Console::backend() { return *impl_->backend; }

void Console::clear_screen() {
  std::fill(impl_->grid.begin(), impl_->grid.end(), Cell{});
  impl_->cursor_row = 0;
  impl_->cursor_col = 0;
  impl_->present();
}

void Console::set_cursor(int row, int col) {
  impl_->cursor_row = row;
  impl_->cursor_col = col;
  impl_->present();
}

void Console::write(std::string_view bytes) { impl_->console_write(bytes); }

void Console::line_output(std::string_view text) {
  // Joined into one string so that the line break and the text reach the display in a single
  // update.
  std::string line(kNewLine);
  line += text;
  impl_->console_write(line);
}

void Console::line_output() { impl_->console_write(kNewLine); }

void Console::plain_output(std::string_view text) {
  if (!text.empty()) impl_->console_write(text);
}

// Brings the display up to date first, even while a box holds updates back. If the error text
// shows on the screen, the grid takes in the same bytes, and a cursor position reported by the
// backend replaces the one computed here. The bytes do not go through console write, so they stay
// out of the transcript.
void Console::error_output(std::string_view bytes) {
  Impl& c = *impl_;
  c.backend->present(c.grid, c.cursor_row, c.cursor_col, c.cursor_visible);
  c.backend->error_write(bytes);
  if (c.backend->error_shows_on_screen()) {
    c.teletype(bytes, /*sound=*/false);  // the terminal has already rung
    if (auto position = c.backend->cursor_after_error_write()) {
      c.cursor_row = position->first;
      c.cursor_col = position->second;
    }
  }
}

int Console::key_reader(bool wait, double seconds, int mask) {
  return impl_->read_key(wait, seconds, mask, /*for_box=*/false).code;
}

// Takes in at most one event and returns at once. A cancel code takes effect here; another key
// waits in the ring for the next read.
void Console::key_poll() { impl_->take_in(impl_->read_event(/*mouse=*/false)); }

// The result is always one byte long: a character key is echoed and returned, while any other key,
// or none, gives a zero byte rather than an empty string.
std::string Console::key_wait(std::optional<std::string_view> prompt) {
  line_output(prompt.value_or(kKeyWaitPrompt));
  int code = key_reader(true, 0, event_mask::kKeyboard);
  if (is_character(code)) {
    plain_output(std::string(1, static_cast<char>(code)));
  } else {
    code = key::kNone;
  }
  return std::string(1, static_cast<char>(code));
}

// Leaves with nullopt only on two Esc in a row, as any key between them resets the count. When a
// quit is pending it returns what was typed so far.
std::optional<std::string> Console::line_input(std::string_view prompt) {
  // An empty prompt counts as none: nothing is written before the input.
  if (!prompt.empty()) line_output(prompt);
  std::string buffer;
  bool after_esc = false;
  while (!impl_->quit_pending) {
    const int code = key_reader(true, 0, event_mask::kKeyboard);
    const bool esc = code == key::kEsc;
    if (esc && after_esc) return std::nullopt;
    after_esc = esc;
    // Left works like Backspace. Nothing is echoed for an empty buffer, so the prompt cannot be
    // rubbed out.
    if (code == key::kBackspace || code == key::kLeft) {
      if (!buffer.empty()) {
        buffer.pop_back();
        write(std::string(1, static_cast<char>(kBackspace)));
      }
    } else if (code == key::kEnter) {
      break;
    } else if (is_character(code) && buffer.size() < kLineInputLimit) {
      buffer.push_back(static_cast<char>(code));
      write(buffer.substr(buffer.size() - 1));
    }
  }
  return buffer;
}

int Console::message_box(std::string_view message, const std::vector<std::string>& choices) {
  const std::string prepared = prepare_box_message(message);
  const std::vector<std::string> usable = usable_box_choices(choices);
  constexpr int kSmallestBoxScreen = 4;
  // Needs at least 5 rows and 5 columns to draw a box; a 25 by 4 screen, or a transcript of any
  // size, gets the question as a line of text.
  if (impl_->rows <= kSmallestBoxScreen || impl_->columns <= kSmallestBoxScreen ||
      impl_->backend->transcript()) {
    return impl_->box_line_form(prepared, usable);
  }
  return impl_->box_drawn(prepared, usable);
}

int Console::Impl::box_line_form(const std::string& prepared,
                                 const std::vector<std::string>& choices) {
  console_write(box_line_text(prepared, choices));
  // In the plain transcript the answered question ends its line, so that
  // whatever follows, a repeated box above all, starts on a line of its own.
  // A real screen too small for the box keeps the cursor after the answer.
  auto answered = [this](int choice) {
    if (backend->transcript()) console_write(kNewLine);
    return choice;
  };
  for (;;) {
    const int code = read_key(true, 0, event_mask::kAll, /*for_box=*/true).code;
    // No key comes back when the input has ended or a quit is pending; the first choice is then
    // the answer, so the loop cannot run forever.
    if (code == key::kNone) return answered(1);
    if (code == key::kEsc) return answered(0);
    if (is_character(code)) {
      // Zero means that the letter matches no choice; such keys are ignored without an echo.
      if (const int choice = box_choice_by_letter(choices, code)) {
        console_write(std::string(1, static_cast<char>(code)));
        return answered(choice);
      }
    }
  }
}

int Console::Impl::box_drawn(const std::string& prepared, const std::vector<std::string>& choices) {
  const BoxLayout box = layout_box(break_box_message(prepared, columns), choices, rows, columns);

  // Declared after the layout it refers to, so it is destroyed first, and before any drawing, so
  // it copies the untouched screen.
  SavedScreen saved(*this, box);
  // Keeps the half-drawn box off the display until the choices are in place.
  hold_display = true;
  cursor_visible = false;
  ScreenCells screen{grid, columns};
  draw_box(box, screen);
  int current = 1;
  for (;;) {
    draw_box_choices(box, choices, current, screen);
    hold_display = false;
    backend->set_box_focus(box_focus(box, choices, current));
    present();
    const KeyEvent event = read_key(true, 0, event_mask::kAll, /*for_box=*/true);
    const BoxKeyOutcome outcome = box_key_outcome(box, choices, current, event);
    // The answer is taken before the saved screen goes back as the function is left. Without an
    // answer, the loop redraws with the possibly changed selection.
    if (outcome.answer) return *outcome.answer;
    current = outcome.current;
  }
}

void Console::set_cancel_handler(std::function<void()> handler) {
  impl_->cancel_handler = std::move(handler);
}

bool Console::quit_pending() const { return impl_->quit_pending; }

// Works once, so an explicit call followed by the destructor is fine. A pending repaint is served
// first, while the backend has not yet been restored.
void Console::restore() {
  if (impl_->restored) return;
  impl_->restored = true;
  impl_->repaint_when_asked();
  impl_->backend->restore();
}

Console* active_console() { return g_active_console; }
void set_active_console(Console* console) { g_active_console = console; }

}  // namespace wrdfrq
