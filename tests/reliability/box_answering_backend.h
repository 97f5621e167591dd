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
#include "console/scripted_backend.h"

namespace wrdfrq::reliability {

class BoxAnsweringBackend : public testing::ScriptedBackend {
 public:
  BoxAnsweringBackend(std::vector<int> dialogue, std::vector<int> answers)
      : dialogue_(dialogue.begin(), dialogue.end()), answers_(answers.begin(), answers.end()) {}

  int read_event(bool) override {
    if (!dialogue_.empty()) {
      const int key = dialogue_.front();
      dialogue_.pop_front();
      return key;
    }
    if (!box_shown() || answers_.empty()) return 0;
    std::string box;
    for (const std::string& row : screen_text()) box += row + '\n';
    boxes.push_back(box);
    const int key = answers_.front();
    answers_.pop_front();
    return key;
  }
  // A box left without an answer ends the run as a break would, instead of
  // waiting for ever.
  bool take_break() override { return box_shown() && answers_.empty() && time_for_break(); }

  std::vector<std::string> boxes;  // each box as shown when answered

 private:
  bool box_shown() const {
    return std::any_of(shown.begin(), shown.end(), [](const Cell& c) { return c.attr == colour::kBox; });
  }

  std::deque<int> dialogue_;
  std::deque<int> answers_;
};

}  // namespace wrdfrq::reliability
