#include "console/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>

#include "console/key_decoder.h"
#include "console/screen_renderer.h"
#include "console/terminal_signals.h"
#include "values/bytes.h"

namespace wrdfrq {

namespace {

constexpr int kInputFd = STDIN_FILENO;
constexpr int kOutputFd = STDOUT_FILENO;
constexpr int kErrorFd = STDERR_FILENO;
constexpr int kTranscriptRows = 25;
constexpr int kTranscriptColumns = 80;
constexpr std::int64_t kEscapeQuietMs = 35;    // a lone Esc is Esc after this long
constexpr int kCursorReportTimeoutMs = 300;
constexpr std::size_t kReadBlock = 4096;
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";
constexpr std::string_view kAskCursor = "\x1b[6n";
constexpr std::string_view kLineDrawingOff = "\x1b(B";
// The terminal's title stack: save the title, give it back.
constexpr std::string_view kSaveTitle = "\x1b[22;0t";
constexpr std::string_view kRestoreTitle = "\x1b[23;0t";
constexpr std::string_view kTitleStart = "\x1b]2;";
constexpr char kTitleEnd = '\a';
constexpr std::string_view kResetAtEnd = "\x1b[0m\x1b[?25h";
constexpr std::string_view kFailure = "Can't allocate console";
constexpr std::string_view kFailureOutput = "Can't allocate console (output)";
constexpr std::string_view kFailureInput = "Can't allocate console (input)";

std::int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool fd_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

// Puts the null device on descriptor `fd`, which is closed.
void open_on_null_device(int fd) {
  const int null_device = ::open("/dev/null", O_RDWR);
  if (null_device >= 0 && null_device != fd) {
    ::dup2(null_device, fd);
    ::close(null_device);
  }
}

// Writes everything or gives up quietly: console output never fails visibly.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Waits up to timeout_ms for input; true when some can be read (or the end).
bool input_ready(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  const int n = ::poll(&p, 1, timeout_ms);
  return n > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// "ESC [ row ; col R" in `bytes`: the position (from 0) and the bytes around.
std::optional<std::pair<int, int>> take_cursor_report(std::string& bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t i = at + 2;
    int numbers[2] = {0, 0};
    int which = 0;
    bool digits = false;
    for (; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c >= '0' && c <= '9') {
        numbers[which] = std::min(numbers[which] * 10 + (c - '0'), 100000);
        digits = true;
      } else if (c == ';' && which == 0 && digits) {
        which = 1;
        digits = false;
      } else {
        break;
      }
    }
    if (i < bytes.size() && bytes[i] == 'R' && which == 1 && digits) {
      bytes.erase(at, i + 1 - at);
      return std::pair{numbers[0] - 1, numbers[1] - 1};
    }
  }
  return std::nullopt;
}

class PosixConsoleBackend final : public ConsoleBackend {
 public:
  PosixConsoleBackend(bool input_terminal, bool output_terminal, bool utf8, GlyphSet glyphs,
                      bool title)
      : input_terminal_(input_terminal),
        output_terminal_(output_terminal),
        glyphs_(glyphs),
        title_(output_terminal && title),
        decoder_({utf8, /*line_feed_is_enter=*/!input_terminal}) {
    if (output_terminal_) {
      if (const auto size = terminal_size()) std::tie(rows_, columns_) = *size;
      renderer_ = std::make_unique<ScreenRenderer>(rows_, columns_, glyphs_);
      struct stat out{}, err{};
      errors_on_screen_ = isatty(kErrorFd) && fstat(kOutputFd, &out) == 0 &&
                          fstat(kErrorFd, &err) == 0 && out.st_rdev == err.st_rdev;
    }
    install_terminal_signals();
    if (title_) write_all(kOutputFd, kSaveTitle);
    arm_fatal_restore();
  }

  ~PosixConsoleBackend() override { restore(); }

  // Raw mode; false when the terminal refuses it.
  bool enter_raw_mode() {
    if (!input_terminal_) return true;
    if (tcgetattr(kInputFd, &saved_modes_) != 0) return false;
    termios raw = saved_modes_;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~OPOST;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(kInputFd, TCSAFLUSH, &raw) != 0) return false;
    raw_modes_ = raw;
    modes_changed_ = true;
    arm_fatal_restore();
    return true;
  }

  // The terminal's cursor from a cursor position report, else the top left.
  void ask_cursor_position() {
    if (!input_terminal_ || !output_terminal_) return;
    write_all(kOutputFd, kAskCursor);
    std::string received;
    const std::int64_t deadline = monotonic_ms() + kCursorReportTimeoutMs;
    std::optional<std::pair<int, int>> position;
    while (!position) {
      const std::int64_t left = deadline - monotonic_ms();
      if (left <= 0 || !input_ready(kInputFd, static_cast<int>(left))) break;
      char block[256];
      const ssize_t n = ::read(kInputFd, block, sizeof block);
      if (n <= 0) break;
      received.append(block, static_cast<std::size_t>(n));
      position = take_cursor_report(received);
    }
    decoder_.feed(received);  // keys typed meanwhile stay pending
    if (position) {
      initial_cursor_ = {std::clamp(position->first, 0, rows_ - 1),
                         std::clamp(position->second, 0, columns_ - 1)};
    }
  }

  int rows() const override { return rows_; }
  int columns() const override { return columns_; }
  std::pair<int, int> initial_cursor() const override { return initial_cursor_; }

  void present(const std::vector<Cell>& grid, int cursor_row, int cursor_col,
               bool cursor_visible) override {
    if (!renderer_ || !terminal_ours()) return;
    repaint_pending_ = false;
    std::string out = std::move(pending_output_);
    pending_output_.clear();
    out += repaint_after_resize();
    out += renderer_->update(grid, cursor_row, cursor_col, cursor_visible);
    if (!out.empty()) write_all(kOutputFd, out);
  }

  void bell() override {
    if (renderer_) pending_output_ += '\a';
  }

  void set_box_focus(const std::optional<BoxFocus>& box) override {
    if (renderer_) renderer_->set_box_focus(box);
  }

  bool take_repaint_request() override {
    return terminal_ours() && std::exchange(repaint_pending_, false);
  }

  int read_event(bool mouse) override {
    // In the background nothing is read: a read would stop the program.
    if (!terminal_ours()) return take_break() ? key::kBreak : key::kNone;
    if (renderer_) {
      const std::string repaint = repaint_after_resize();
      if (!repaint.empty()) write_all(kOutputFd, repaint);
    }
    set_mouse_reporting(mouse && input_terminal_ && output_terminal_);
    std::optional<KeyEvent> event = decoder_.next();
    if (!event && !at_end_) {
      fill_decoder();
      event = decoder_.next();
    }
    if (!event && decoder_.has_partial() &&
        (at_end_ || monotonic_ms() - last_input_ms_ >= kEscapeQuietMs)) {
      event = decoder_.next(/*resolve_partial=*/true);
    }
    // A hang-up seen by this very read is handed over now, not at the next
    // look at the keyboard, which may never come.
    if (!event) return take_break() ? key::kBreak : key::kNone;
    event_position_ = {event->row, event->col};
    return event->code;
  }

  std::pair<int, int> event_position() const override { return event_position_; }

  bool take_break() override { return take_break_signal(); }

  bool input_closed() const override { return at_end_ && !decoder_.has_partial(); }

  bool transcript() const override { return !output_terminal_; }
  void transcript_write(std::string_view bytes) override {
    if (!output_terminal_) write_all(kOutputFd, bytes);
  }

  void error_write(std::string_view bytes) override {
    if (!pending_output_.empty()) {
      write_all(kOutputFd, pending_output_);
      pending_output_.clear();
    }
    // On the console's own terminal a line feed also returns the carriage,
    // as the screen model takes it. (A terminal given back has its own
    // modes, which do; one in the background is not touched.)
    const bool translate = errors_on_screen_ && modes_changed_ && held_;
    if (translate) set_output_processing(true);
    write_all(kErrorFd, bytes);
    if (translate) set_output_processing(false);
    if (errors_on_screen_ && renderer_) renderer_->invalidate();
  }

  bool error_shows_on_screen() const override { return errors_on_screen_; }

  void restore() override {
    if (restored_) return;
    // Taken back first when the program came to the foreground since a
    // stop; in the background the terminal is left as it is.
    const bool ours = terminal_ours();
    // In the background after a stop that could not be caught (SIGSTOP,
    // then `bg` or a continue from outside), the terminal still shows the
    // run's title, mouse reporting and character set.
    const bool left_showing_ours = !ours && terminal_restore_armed();
    restored_ = true;
    disarm_terminal_restore();
    if (output_terminal_ && ours) {
      std::string out = std::move(pending_output_);
      if (mouse_on_) out += kMouseOff;
      out += kResetAtEnd;
      if (title_) out += kRestoreTitle;
      write_all(kOutputFd, out);
    } else if (output_terminal_ && left_showing_ours) {
      // Given back all the same, with SIGTTOU held off: a terminal that
      // stops background writers (tostop) lets the write through then, and
      // the program is not stopped at its very end. The modes are the
      // foreground's now and are left alone.
      sigset_t ttou, before;
      sigemptyset(&ttou);
      sigaddset(&ttou, SIGTTOU);
      sigprocmask(SIG_BLOCK, &ttou, &before);
      write_all(kOutputFd, restore_bytes());
      sigprocmask(SIG_SETMASK, &before, nullptr);
    }
    mouse_on_ = false;
    if (modes_changed_ && ours) tcsetattr(kInputFd, TCSADRAIN, &saved_modes_);
    modes_changed_ = false;
    remove_terminal_signals();
  }

  bool has_title() const override { return title_ && !restored_; }

  void set_title(std::string_view text) override {
    if (!has_title()) return;
    title_text_ = text;  // set again when the terminal is taken back
    if (terminal_ours()) write_all(kOutputFd, title_sequence());
  }

  void sleep_ms(int ms) override {
    timespec pause{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
  }

  std::int64_t now_ms() override { return monotonic_ms(); }

 private:
  std::string title_sequence() const {
    std::string out(kTitleStart);
    for (char c : title_text_) out.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
    out += kTitleEnd;
    return out;
  }

  // Whether the program is the terminal's foreground process group (a
  // terminal that cannot tell counts as ours).
  bool in_foreground() const {
    if (!input_terminal_ && !output_terminal_) return true;
    const pid_t group = tcgetpgrp(input_terminal_ ? kInputFd : kOutputFd);
    return group < 0 || group == getpgrp();
  }

  // Whether the terminal may be touched now. A stop (by the stop signal,
  // which gives the terminal back, or by one that cannot be caught) and the
  // continue after it leave the terminal in someone else's state: in the
  // foreground it is taken back at once, in the background it is left
  // alone, and looked at again at every call, until it comes to the
  // foreground.
  bool terminal_ours() {
    if (restored_) return false;
    if (take_continue_signal()) held_ = false;
    if (held_) return true;
    if (!in_foreground()) return false;
    take_back();
    return true;
  }

  // The terminal as the screen had it: raw mode, the title stack and the
  // progress title, mouse reporting; then the whole screen, repainted from
  // the model by the next update, on the terminal's size of now.
  void take_back() {
    const bool given_back = !terminal_restore_armed();
    held_ = true;
    if (modes_changed_) tcsetattr(kInputFd, TCSADRAIN, &raw_modes_);
    if (output_terminal_) {
      std::string out;
      if (title_ && given_back) out += kSaveTitle;
      if (title_ && !title_text_.empty()) out += title_sequence();
      if (mouse_on_) out += kMouseOn;
      write_all(kOutputFd, out);
    }
    if (renderer_) {
      take_resize_signal();  // the size is taken now
      const auto size = terminal_size();
      renderer_->repaint(size ? size->first : rows_, size ? size->second : columns_);
      repaint_pending_ = true;
    }
    arm_fatal_restore();
  }

  static std::optional<std::pair<int, int>> terminal_size() {
    winsize size{};
    if (ioctl(kOutputFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
      return std::nullopt;
    }
    return std::pair<int, int>{size.ws_row, size.ws_col};
  }

  // After a resize: the whole terminal repainted from what the grid shows.
  std::string repaint_after_resize() {
    if (!take_resize_signal()) return {};
    const auto size = terminal_size();
    return size ? renderer_->resize(size->first, size->second) : std::string();
  }

  // What a crash or a stop gives back to the terminal, prepared now: a
  // handler can only write bytes and set modes. The bytes begin with an
  // escape, which ends any sequence the handler cut into.
  void arm_fatal_restore() {
    if (!output_terminal_ && !modes_changed_) return;
    arm_terminal_restore(output_terminal_ ? kOutputFd : -1, output_terminal_ ? restore_bytes() : std::string(),
                         modes_changed_ ? kInputFd : -1, saved_modes_);
  }

  std::string restore_bytes() const {
    std::string bytes(kMouseOff);
    if (glyphs_ == GlyphSet::kLineDrawing) bytes += kLineDrawingOff;
    bytes += kResetAtEnd;
    if (title_) bytes += kRestoreTitle;
    return bytes;
  }

  void fill_decoder() {
    if (!input_ready(kInputFd, 0)) return;
    char block[kReadBlock];
    const ssize_t n = ::read(kInputFd, block, sizeof block);
    if (n > 0) {
      decoder_.feed(std::string_view(block, static_cast<std::size_t>(n)));
      last_input_ms_ = monotonic_ms();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // End of the pipe; or the terminal hung up, which is the console
      // window closing: a break like the hang-up signal, which a process
      // that is not the session leader never gets.
      if (input_terminal_ && !at_end_) raise_break_flag();
      at_end_ = true;
    }
  }

  void set_mouse_reporting(bool on) {
    if (on == mouse_on_) return;
    mouse_on_ = on;
    write_all(kOutputFd, on ? kMouseOn : kMouseOff);
  }

  void set_output_processing(bool on) {
    termios modes{};
    if (tcgetattr(kInputFd, &modes) != 0) return;
    if (on) {
      modes.c_oflag |= OPOST | ONLCR;
    } else {
      modes.c_oflag &= ~OPOST;
    }
    tcsetattr(kInputFd, TCSADRAIN, &modes);
  }

  bool input_terminal_;
  bool output_terminal_;
  GlyphSet glyphs_;
  bool title_;
  int rows_ = kTranscriptRows;
  int columns_ = kTranscriptColumns;
  std::pair<int, int> initial_cursor_{0, 0};
  KeyDecoder decoder_;
  std::unique_ptr<ScreenRenderer> renderer_;
  std::string pending_output_;  // the bell, sent with the next update
  bool errors_on_screen_ = false;
  bool at_end_ = false;
  std::int64_t last_input_ms_ = 0;
  std::pair<int, int> event_position_{-1, -1};
  bool mouse_on_ = false;
  termios saved_modes_{};
  termios raw_modes_{};
  bool modes_changed_ = false;
  bool restored_ = false;
  bool held_ = true;              // the terminal is in the program's state
  bool repaint_pending_ = false;  // taken back, the screen not yet repainted
  std::string title_text_;        // the title last set
};

}  // namespace

bool environment_uses_utf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string lower = ascii_lower(value);
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
  }
  return true;  // no locale chosen at all: today's terminals speak UTF-8
}

namespace {
bool dumb_terminal() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term) == "dumb";
}
}  // namespace

GlyphSet environment_glyph_set(bool utf8) {
  if (utf8) return GlyphSet::kUtf8;
  return dumb_terminal() ? GlyphSet::kBytes : GlyphSet::kLineDrawing;
}

std::unique_ptr<ConsoleBackend> open_console_backend(int* failure_code,
                                                     std::string* failure_text) {
  auto fail = [&](std::string_view text) -> std::unique_ptr<ConsoleBackend> {
    if (failure_code) *failure_code = kConsoleFailureCode;
    if (failure_text) *failure_text = text;
    return nullptr;
  };
  const bool input_open = fd_open(kInputFd);
  const bool output_open = fd_open(kOutputFd);
  // A standard descriptor left closed would be taken by the next file
  // opened, a table, and every report meant for standard error would be
  // written into it: each closed one is opened on /dev/null before anything
  // else is opened. Input and output are still needed as the console.
  for (int fd : {kInputFd, kOutputFd, kErrorFd}) {
    if (!fd_open(fd)) open_on_null_device(fd);
  }
  if (!input_open && !output_open) return fail(kFailure);
  if (!output_open) return fail(kFailureOutput);
  if (!input_open) return fail(kFailureInput);

  const bool utf8 = environment_uses_utf8();
  auto backend = std::make_unique<PosixConsoleBackend>(isatty(kInputFd) != 0,
                                                       isatty(kOutputFd) != 0, utf8,
                                                       environment_glyph_set(utf8),
                                                       /*title=*/!dumb_terminal());
  if (!backend->enter_raw_mode()) return fail(kFailureInput);
  backend->ask_cursor_position();
  return backend;
}

}  // namespace wrdfrq
