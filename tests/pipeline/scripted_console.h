// The console backends of the frame's tests: a fixed screen they keep as it
// was last shown, a clock moved only by the program's sleeps, and what
// reaches standard error. KeyScriptBackend types a script of keys;
// reliability/box_answering_backend.h answers message boxes.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"

namespace wrdfrq::testing {

class ScreenBackend : public ConsoleBackend {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  int rows() const override { return kRows; }
  int columns() const override { return kColumns; }
  std::pair<int, int> initial_cursor() const override { return {0, 0}; }
  void present(const std::vector<Cell>& grid, int, int, bool) override { grid_ = grid; }
  void bell() override {}
  void error_write(std::string_view bytes) override { error_bytes.append(bytes); }
  void restore() override { ++restores; }
  void sleep_ms(int ms) override {
    now_ += ms;
    ++idle_sleeps_;
  }
  std::int64_t now_ms() override { return now_; }

  // The screen as rows of text (trailing blanks kept).
  std::vector<std::string> screen_text() const {
    std::vector<std::string> rows(kRows, std::string(kColumns, ' '));
    for (int r = 0; r < kRows && !grid_.empty(); ++r)
      for (int c = 0; c < kColumns; ++c)
        rows[r][c] = static_cast<char>(grid_[static_cast<std::size_t>(r * kColumns + c)].ch);
    return rows;
  }

  std::string error_bytes;
  int restores = 0;
  int breaks_sent = 0;

 protected:
  const std::vector<Cell>& grid() const { return grid_; }
  // A break is sent once the program has waited idly a while with nothing
  // left to give it, so that a test missing a key ends instead of hanging.
  bool time_for_break() {
    if (idle_sleeps_ < kIdleSleepsBeforeBreak) return false;
    idle_sleeps_ = 0;
    ++breaks_sent;
    return true;
  }

 private:
  static constexpr int kIdleSleepsBeforeBreak = 50;
  std::vector<Cell> grid_;
  std::int64_t now_ = 0;
  int idle_sleeps_ = 0;
};

// Types a script of key codes, keeping the screen as it stood each time a
// key was read; a break follows once the script has run dry.
class KeyScriptBackend : public ScreenBackend {
 public:
  explicit KeyScriptBackend(std::vector<int> keys) : keys_(keys.begin(), keys.end()) {}

  int read_event(bool) override {
    if (keys_.empty()) return 0;
    int key = keys_.front();
    keys_.pop_front();
    screens_at_key.push_back(screen_text());
    if (on_key) on_key(key);
    return key;
  }
  bool take_break() override { return keys_.empty() && time_for_break(); }
  bool script_done() const { return keys_.empty(); }

  std::vector<std::vector<std::string>> screens_at_key;
  std::function<void(int)> on_key;  // run as each key is taken

 private:
  std::deque<int> keys_;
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

}  // namespace wrdfrq::testing
