// A console backend for whole runs under faults: it types the dialogue keys,
// then answers each message box with the next of its answers, and only when
// a box is on the screen. (A plain script would have its answers swallowed
// by the key poll while the stages work.) Every box is kept as the screen
// text it showed when it was answered; what reaches standard error is kept
// too.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"

namespace wrdfrq::reliability {

class BoxAnsweringBackend : public ConsoleBackend {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  BoxAnsweringBackend(std::vector<int> dialogue, std::vector<int> answers)
      : dialogue_(dialogue.begin(), dialogue.end()), answers_(answers.begin(), answers.end()) {}

  int rows() const override { return kRows; }
  int columns() const override { return kColumns; }
  std::pair<int, int> initial_cursor() const override { return {0, 0}; }
  void present(const std::vector<Cell>& grid, int, int, bool) override { grid_ = grid; }
  void bell() override {}
  int read_event(bool) override {
    if (!dialogue_.empty()) {
      const int key = dialogue_.front();
      dialogue_.pop_front();
      return key;
    }
    if (!box_shown() || answers_.empty()) return 0;
    boxes.push_back(screen_text());
    const int key = answers_.front();
    answers_.pop_front();
    return key;
  }
  // A box left without an answer ends the run as a break would, instead of
  // waiting for ever.
  bool take_break() override {
    if (!box_shown() || !answers_.empty() || idle_sleeps_ < kIdleSleepsBeforeBreak) return false;
    idle_sleeps_ = 0;
    ++breaks_sent;
    return true;
  }
  void error_write(std::string_view bytes) override { error_bytes.append(bytes); }
  void restore() override {}
  void sleep_ms(int ms) override {
    now_ += ms;
    ++idle_sleeps_;
  }
  std::int64_t now_ms() override { return now_; }

  std::string screen_text() const {
    std::string text;
    for (std::size_t i = 0; i < grid_.size(); ++i) {
      text += static_cast<char>(grid_[i].ch);
      if ((i + 1) % kColumns == 0) text += '\n';
    }
    return text;
  }

  std::vector<std::string> boxes;  // each box as shown when answered
  std::string error_bytes;
  int breaks_sent = 0;

 private:
  static constexpr int kIdleSleepsBeforeBreak = 50;
  bool box_shown() const {
    return std::any_of(grid_.begin(), grid_.end(), [](const Cell& c) { return c.attr == colour::kBox; });
  }

  std::deque<int> dialogue_;
  std::deque<int> answers_;
  std::vector<Cell> grid_;
  std::int64_t now_ = 0;
  int idle_sleeps_ = 0;
};

}  // namespace wrdfrq::reliability
