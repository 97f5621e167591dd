// Progress over whole runs in process, on a scripted console with a title:
// the sequence of titles a run shows, and a cancel in the middle of an index
// build. The work clock is moved on at every look, so the work poll runs at
// every look at the clock (every 256 work ticks) and what is seen depends
// on the work done, not on the machine's speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "files/temp_directory.h"
#include "pipeline/program.h"
#include "console/scripted_backend.h"
#include "values/work_meter.h"
#include "values/work_poll.h"

namespace wrdfrq {
namespace {

using testing::typed;
using testing::operator+;

std::chrono::steady_clock::time_point g_fake_now{};
std::chrono::steady_clock::time_point fake_clock() { return g_fake_now += std::chrono::milliseconds(50); }

// 400000 words in 4000 lines of 100, some 20000 distinct: the word index is
// laid from 400000 pairs.
std::string large_text() {
  std::mt19937 random(11);
  std::string text;
  for (int line = 0; line < 4000; ++line) {
    for (int word = 0; word < 100; ++word) {
      if (word > 0) text += ' ';
      text += "w" + std::to_string(random() % 20000);
    }
    text += "\r\n";
  }
  return text;
}
constexpr std::uint64_t kWords = 400000;

std::string stop_words() {
  std::string text;
  for (int word = 0; word < 20000; word += 3) text += "w" + std::to_string(word) + "\r\n";
  return text;
}

struct Title {
  std::string text;
  bool in_build;  // an index build was under way when it was set
};

// Answers the dialogue, then records the titles; its clock moves on a
// quarter second at every look, so that every poll may bring the title up
// to date. `cancel_when`, asked at every poll, sends Alt+C when it says so.
class TitleRecorder : public testing::KeyScriptBackend {
 public:
  TitleRecorder() : KeyScriptBackend(std::vector<int>{' '} + typed("")) {}
  bool has_title() const override { return true; }
  void set_title(std::string_view text) override {
    titles.push_back({std::string(text), work_meter().done() < work_meter().expected()});
  }
  std::int64_t now_ms() override { return ScriptedBackend::now_ms() + 250 * ++looks_; }
  int read_event(bool mouse) override {
    if (!script_done()) return KeyScriptBackend::read_event(mouse);
    return cancel_when && cancel_when() ? key::kAltC : key::kNone;
  }
  void error_write(std::string_view bytes) override {
    ScriptedBackend::error_write(bytes);
    done_at_report = work_meter().done();
  }

  std::vector<Title> titles;
  std::function<bool()> cancel_when;
  std::uint64_t done_at_report = 0;

 private:
  std::int64_t looks_ = 0;
};

class ProgressRun : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_dir_ = std::filesystem::current_path();
    previous_clock_ = set_work_clock(&fake_clock);
  }
  void TearDown() override {
    set_work_clock(previous_clock_);
    std::filesystem::current_path(previous_dir_);
  }

  // Runs the program in `dir` with the default base name.
  int run_in(const testing::TempDirectory& dir, TitleRecorder*& backend) {
    std::filesystem::current_path(dir.path());
    auto owned = std::make_unique<TitleRecorder>();
    backend = owned.get();
    console_ = std::make_unique<Console>(std::move(owned));
    const int status = run_program_on(*console_);
    std::filesystem::current_path(previous_dir_);
    return status;
  }

  std::unique_ptr<Console> console_;

 private:
  std::filesystem::path previous_dir_;
  WorkClock previous_clock_ = nullptr;
};

// "wrdfrq: <place>/5 <stage> <percent>%", taken apart; nothing when the
// title has another form.
struct TitleParts {
  int place = 0;
  std::string stage;
  int percent = 0;
};

std::optional<TitleParts> parse_title(const std::string& title) {
  const std::string prefix = "wrdfrq: ";
  if (!title.starts_with(prefix) || title.size() < prefix.size() + 4 || !title.ends_with("%")) return std::nullopt;
  const char place = title[prefix.size()];
  if (place < '1' || place > '5' || title.compare(prefix.size() + 1, 3, "/5 ") != 0) return std::nullopt;
  const std::string rest = title.substr(prefix.size() + 4, title.size() - prefix.size() - 5);
  const std::size_t blank = rest.rfind(' ');
  if (blank == std::string::npos || blank + 1 == rest.size()) return std::nullopt;
  const std::string digits = rest.substr(blank + 1);
  if (digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  TitleParts parts{place - '0', rest.substr(0, blank), std::stoi(digits)};
  static const std::vector<std::string> known = {"importing", "splitting", "counting", "stop words", "ranking"};
  if (std::find(known.begin(), known.end(), parts.stage) == known.end()) return std::nullopt;
  return parts;
}

TEST_F(ProgressRun, EachStageInItsPlaceGoesUpToAllDoneAndTheWordIndexMovesTheTitle) {
  testing::TempDirectory dir;
  dir.put("TEXT.txt", large_text());
  dir.put("stopword.txt", stop_words());
  TitleRecorder* backend = nullptr;
  ASSERT_EQ(run_in(dir, backend), 0);

  const std::vector<std::string> stages = {"importing", "splitting", "counting", "stop words", "ranking"};
  int place = 0;
  int percent = 0;
  int updates_in_word_build = 0;
  for (const Title& title : backend->titles) {
    SCOPED_TRACE(title.text);
    const std::optional<TitleParts> parts = parse_title(title.text);
    ASSERT_TRUE(parts.has_value());
    const int now_place = parts->place;
    const int now_percent = parts->percent;
    if (now_place != place) {
      EXPECT_EQ(now_place, place + 1) << "a stage left out or out of order";
      EXPECT_TRUE(place == 0 || percent == 100) << "stage " << place << " ended short of 100%";
      place = now_place;
      percent = 0;
    }
    EXPECT_EQ(parts->stage, stages[static_cast<std::size_t>(place - 1)]);
    EXPECT_GE(now_percent, percent) << "the title went back within the stage";
    EXPECT_LE(now_percent, 100);
    percent = now_percent;
    if (place == 2 && title.in_build) ++updates_in_word_build;
  }
  EXPECT_EQ(place, 5);
  EXPECT_EQ(percent, 100);
  EXPECT_GE(updates_in_word_build, 3) << "the title stood still while the word index was built";
}

TEST_F(ProgressRun, NoPlaceWithoutStopWordsTakesTheFifth) {
  testing::TempDirectory dir;
  dir.put("TEXT.txt", "alpha beta\r\ngamma alpha\r\n");
  TitleRecorder* backend = nullptr;
  ASSERT_EQ(run_in(dir, backend), 0);
  std::vector<std::string> ends;
  for (const Title& title : backend->titles)
    if (title.text.ends_with(" 100%")) ends.push_back(title.text);
  EXPECT_EQ(ends, (std::vector<std::string>{"wrdfrq: 1/4 importing 100%", "wrdfrq: 2/4 splitting 100%",
                                           "wrdfrq: 3/4 counting 100%", "wrdfrq: 4/4 ranking 100%"}));
}

// Alt+C while the word index is being laid: the program ends at that very
// look at the keyboard, with the cancel report, the index left as far as it
// was written; the looks come every few ten thousand pairs; and a run again
// in the same directory gives the list of a run left alone.
TEST_F(ProgressRun, CancelDuringAnIndexBuildIsHonouredAtOnceAndARerunGivesTheList) {
  const std::string text = large_text();
  testing::TempDirectory clean;
  clean.put("TEXT.txt", text);
  TitleRecorder* backend = nullptr;
  ASSERT_EQ(run_in(clean, backend), 0);

  testing::TempDirectory dir;
  dir.put("TEXT.txt", text);
  const std::uint64_t expected_before = work_meter().expected();
  std::vector<std::uint64_t> done_at_looks;  // while the word index is built
  std::uint64_t done_at_cancel = 0;
  auto word_build = [&] {
    return work_meter().expected() - expected_before >= kWords && work_meter().done() < work_meter().expected();
  };
  int status = -1;
  {
    std::filesystem::current_path(dir.path());
    auto owned = std::make_unique<TitleRecorder>();
    owned->cancel_when = [&] {
      if (!word_build()) return false;
      done_at_looks.push_back(work_meter().done());
      if (done_at_looks.size() < 3) return false;
      done_at_cancel = work_meter().done();
      return true;
    };
    backend = owned.get();
    console_ = std::make_unique<Console>(std::move(owned));
    status = run_program_on(*console_);
  }
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(backend->error_bytes.starts_with("\r\nCancelled at: INDEXBUILD")) << backend->error_bytes;
  ASSERT_EQ(done_at_looks.size(), 3u) << "no third look while the word index was built";
  EXPECT_EQ(backend->done_at_report, done_at_cancel) << "work went on after the cancel";
  EXPECT_LT(done_at_cancel, work_meter().expected()) << "the build was over";
  for (std::size_t i = 1; i < done_at_looks.size(); ++i)
    EXPECT_LE(done_at_looks[i] - done_at_looks[i - 1], std::uint64_t{1} << 17) << "looks too far apart";
  EXPECT_TRUE(dir.has("word.ntx"));

  ASSERT_EQ(run_in(dir, backend), 0);
  EXPECT_EQ(backend->error_bytes, "");
  EXPECT_EQ(dir.read("wrdfrq.txt"), clean.read("wrdfrq.txt"));
}

}  // namespace
}  // namespace wrdfrq
