// The real binary in piped mode on bad input, in a write-protected
// directory, with two copies in one directory, and ended by signals while
// each stage works. Keys come from standard input: a blank at the first
// screen, then the answer to the prompt and one line per message box.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files/temp_directory.h"
#include "reliability/child_process.h"
#include "reliability/run_files.h"
#include "missing_package.h"

namespace wrdfrq::reliability {
namespace {

using testing::TempDirectory;

// A blank for the first screen, Enter for the default base name.
const std::string kDefaultName = " \n";

std::string list_line(int count, const std::string& word) {
  std::string line = std::to_string(count);
  line.insert(0, 6 - line.size(), ' ');
  std::string padded = word;
  padded.resize(50, ' ');
  return line + "   " + padded + "\r\n";
}

// The exported list for (count, word) lines in ranked order.
std::string list_of(const std::vector<std::pair<int, std::string>>& ranked) {
  std::string list;
  for (const auto& [count, word] : ranked) list += list_line(count, word);
  if (!list.empty()) list += '\x1a';
  return list;
}

Finished run_in(const TempDirectory& dir, const std::string& keys) {
  ChildProcess child(WRDFRQ_BINARY, dir.path(), keys);
  return child.wait();
}

// Every table and index on disk is whole: what a close leaves.
void expect_files_whole(const TempDirectory& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".dbf") {
      EXPECT_TRUE(table_whole(dir.read(name))) << name << " was left half-written";
    } else if (entry.path().extension() == ".ntx") {
      EXPECT_EQ(entry.file_size() % 1024, 0u) << name << " ends inside a page";
    }
  }
}

// --- Bad input ------------------------------------------------------------------

struct BadText {
  const char* name;
  std::string text;
  std::vector<std::pair<int, std::string>> ranked;
};

class BadInput : public ::testing::TestWithParam<BadText> {};

TEST_P(BadInput, RunsToTheEndWithTheExactList) {
  const BadText& c = GetParam();
  TempDirectory dir;
  dir.put("TEXT.txt", c.text);
  const Finished done = run_in(dir, kDefaultName);
  ASSERT_TRUE(done.exited) << "ended by signal " << done.status;
  EXPECT_EQ(done.status, 0) << done.output;
  EXPECT_EQ(done.errors, "");
  EXPECT_EQ(dir.read("wrdfrq.txt"), list_of(c.ranked));
  EXPECT_EQ(dir.read("TEXT.txt"), c.text) << "the input was modified";
  expect_files_whole(dir);
}

std::string repeated(const std::string& piece, std::size_t total) {
  std::string text;
  while (text.size() + piece.size() <= total) text += piece;
  return text + piece.substr(0, total - text.size());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BadInput,
    ::testing::Values(
        BadText{"NulBytes", std::string("a\0b c\r\nc\r\n", 10), {{2, "c"}, {1, std::string("a\0b", 3)}}},
        BadText{"EndMarkInTheMiddle", "x\x1ay y\r\ny\r\n", {{2, "y"}, {1, "x\x1ay"}}},
        BadText{"LoneCarriageReturn", "p\rq r\r\nr\r\n", {{2, "r"}, {1, "p\rq"}}},
        BadText{"BlankAndTabLines", "   \r\n\t\t\r\n \t \r\n\r\nword\r\n    \t\r\n", {{1, "word"}}},
        BadText{"InvalidUtf8", "\xff\xfe \xc3 \xc3\r\n\xc3\x28 \xed\xa0\x80\r\n",
                {{2, "\xc3"}, {1, "\xc3\x28"}, {1, "\xed\xa0\x80"}, {1, "\xff\xfe"}}},
        BadText{"EmptyFile", "", {}},
        BadText{"OnlyTheEndMark", "\x1a", {}},
        // 1 MB without a line end: the line table keeps its first 3589
        // characters, 1196 times "ab " and one "a".
        BadText{"OneMegabyteLine", repeated("ab ", 1 << 20), {{1196, "ab"}, {1, "a"}}}),
    [](const ::testing::TestParamInfo<BadText>& info) { return std::string(info.param.name); });

// A line feed on its own ends a line as CR LF does (the usual line end on
// this host); a carriage return on its own stays part of the line.
TEST(BadInputFile, LineFeedAloneEndsALine) {
  TempDirectory dir;
  dir.put("TEXT.txt", "a b\nc d\r\ne\rf b\n");
  const Finished done = run_in(dir, kDefaultName);
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(dir.read("wrdfrq.txt"), list_of({{2, "b"}, {1, "a"}, {1, "c"}, {1, "d"}, {1, "e\rf"}}));
}

// A directory where the input text should be: the host refuses to open it as
// a file (access denied, OS code 5), which the import shows in the "Open
// error" box of a missing text; after "Default" the run imports nothing and
// ends normally with an empty list.
TEST(BadInputFile, TextIsADirectory) {
  TempDirectory dir;
  std::filesystem::create_directory(dir / "TEXT.txt");
  const Finished done = run_in(dir, kDefaultName + "D\n");
  ASSERT_TRUE(done.exited);
  EXPECT_NE(done.output.find("Error SDF/1001  Open error: TEXT.txt\r\n(DOS Error 5) (Quit, Retry, Default) D"),
            std::string::npos)
      << done.output;
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.errors, "");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "TEXT.txt"));
  EXPECT_EQ(dir.read("wrdfrq.txt"), "");
  expect_files_whole(dir);
}

// The longest base name the prompt takes (255 characters) gives file names
// of 259 characters, longer than the host allows: the host's own code comes
// through in the boxes, nothing of that name is made, and the run ends with
// a report instead of a crash.
TEST(BadInputFile, BaseNameTooLongForTheHost) {
  TempDirectory dir;
  dir.put("TEXT.txt", "a b\r\n");
  const std::string name(255, 'a');
  std::string keys = " " + name + "\n";
  for (int i = 0; i < 10; ++i) keys += "D\n";
  keys += "Q\nQ\n";
  const Finished done = run_in(dir, keys);
  ASSERT_TRUE(done.exited) << "ended by signal " << done.status;
  EXPECT_EQ(done.status, 1);
  EXPECT_NE(done.output.find("Create error: " + name + ".dbf\r\n(DOS Error 36)"), std::string::npos) << done.output;
  EXPECT_TRUE(done.errors.starts_with("\r\nError ")) << done.errors;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_LT(entry.path().filename().string().size(), 255u);
  EXPECT_EQ(dir.read("TEXT.txt"), "a b\r\n");
}

// Garbage left under every name the program works with, by an earlier run
// or anything else: each is erased and made again, and the run gives the
// same files as in a clean directory.
TEST(BadInputFile, CorruptLeftoversAreReplaced) {
  const std::string text = sample_text(300);
  TempDirectory clean, dirty;
  for (TempDirectory* dir : {&clean, &dirty}) {
    dir->put("TEXT.txt", text);
    dir->put("stopword.txt", sample_stopwords());
  }
  const std::vector<std::string> leftovers{"TEXT.dbf", "tempstru.dbf", "records.dbf", "temp1.dbf", "temp2.dbf",
                                           "words.dbf", "stopword.dbf", "wrdfrq.dbf", "temp.dbf", "nr.ntx",
                                           "word.ntx", "wrdfrq.ntx", "freq.ntx", "wrdfrq.txt"};
  std::string garbage = "\x03\x7c\x01\x01\xff\xff\xff\xff\x05\x00\x00\x00";
  garbage += std::string(3000, '\xee');
  for (const std::string& name : leftovers) dirty.put(name, garbage);
  // A truncated table under one name too.
  dirty.put("words.dbf", "\x03\x7c\x01");
  ASSERT_EQ(run_in(clean, kDefaultName).status, 0);
  const Finished done = run_in(dirty, kDefaultName);
  ASSERT_TRUE(done.exited) << "ended by signal " << done.status;
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.errors, "");
  for (const auto& entry : std::filesystem::directory_iterator(clean.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(dirty.read(name), clean.read(name)) << name;
  }
  for (const char* gone : {"tempstru.dbf", "records.dbf", "temp1.dbf", "temp2.dbf"})
    EXPECT_FALSE(dirty.has(gone)) << gone;
}

// --- A write-protected directory ---------------------------------------------

TEST(WriteProtectedDirectory, CreateErrorRetryThenDefaultThenWorkareaNotInUse) {
  TempDirectory dir;
  dir.put("TEXT.txt", "one two two\r\n");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  // Retry at the first box (still refused), Default at every later one
  // that offers it, Quit at the first that does not.
  std::string keys = " \nR\n";
  for (int i = 0; i < 20; ++i) keys += "D\n";
  ChildProcess child(WRDFRQ_BINARY, dir.path(), keys, false, /*as_nobody=*/true);
  const Finished done = child.wait();
  ASSERT_TRUE(done.exited) << "ended by signal " << done.status;
  const std::string first_box = "Error DBFNTX/1004  Create error: tempstru.dbf\r\n(DOS Error 5) (Quit, Retry, Default) ";
  EXPECT_NE(done.output.find(first_box + "R"), std::string::npos) << done.output;
  EXPECT_NE(done.output.find(first_box + "D"), std::string::npos) << done.output;
  // Without its structure table the first stage finds its work area empty,
  // which offers Quit only; the end of the keys answers it.
  EXPECT_NE(done.output.find("Error DBCMD/2001  Workarea not in use: DBAPPEND (Quit) "), std::string::npos)
      << done.output;
  EXPECT_EQ(done.status, 1);
  EXPECT_TRUE(done.errors.starts_with("\r\nError DBCMD/2001  Workarea not in use: DBAPPEND\r\nCalled from "))
      << done.errors;
  // Nothing was made, and the input is as it was.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"TEXT.txt"});
  EXPECT_EQ(dir.read("TEXT.txt"), "one two two\r\n");
  ::chmod(dir.path().c_str(), 0700);
}

// --- Two copies in one directory ------------------------------------------------

// The files the first copy holds are refused to the second ("in use"),
// which leaves them as they are. A file the first copy has closed for the
// moment, its empty line table, the second erases and makes again like any
// leftover; the first copy, coming back to it, finds it is not the file it
// made and stops at an "Open error" (5) rather than take another's file.
// (Where the host keeps no birth time and gives the new file the old one's
// inode number, the first cannot tell and runs to its end.)
TEST(TwoCopies, TheSecondMeetsTheFilesTheFirstHoldsInUse) {
  const std::string text = sample_text(8000, 60000);
  TempDirectory clean, shared;
  clean.put("TEXT.txt", text);
  shared.put("TEXT.txt", text);
  ASSERT_EQ(run_in(clean, kDefaultName).status, 0);

  ChildProcess first(WRDFRQ_BINARY, shared.path(), kDefaultName);
  // The first copy is importing: it holds the base-name table and the
  // words table. It is held still there, so that the second copy meets
  // those files in use however slowly it starts.
  ASSERT_TRUE(wait_until(first, [&] { return size_of(shared / "TEXT.dbf") > (4u << 20); }))
      << "the first copy never reached the import";
  stop_and_wait(first.pid());
  const std::uintmax_t held_size = size_of(shared / "TEXT.dbf");
  const std::string held_words = shared.read("words.dbf");
  ChildProcess second(WRDFRQ_BINARY, shared.path(), " \nQ\nQ\n");
  const Finished second_done = second.wait();
  // Neither removed nor emptied while the second copy ran.
  EXPECT_EQ(size_of(shared / "TEXT.dbf"), held_size);
  EXPECT_EQ(shared.read("words.dbf"), held_words);
  first.signal(SIGCONT);
  const Finished first_done = first.wait();

  EXPECT_TRUE(second_done.exited);
  EXPECT_EQ(second_done.status, 1);
  EXPECT_TRUE(second_done.errors.starts_with("\r\nError DBFNTX/1004  Create error: TEXT.dbf (DOS Error 32)\r\n"))
      << second_done.errors;
  ASSERT_TRUE(first_done.exited);
  if (first_done.status != 0) {
    EXPECT_EQ(first_done.status, 1);
    EXPECT_TRUE(first_done.errors.starts_with("\r\nError DBFNTX/1001  Open error: records.dbf (DOS Error 5)\r\n"))
        << first_done.errors;
    ASSERT_EQ(run_in(shared, kDefaultName).status, 0);  // alone again
  } else {
    EXPECT_EQ(first_done.errors, "");
  }
  for (const char* name : {"wrdfrq.txt", "TEXT.dbf", "words.dbf", "wrdfrq.dbf", "temp.dbf", "nr.ntx", "word.ntx",
                           "wrdfrq.ntx", "freq.ntx"})
    EXPECT_EQ(shared.read(name), clean.read(name)) << name << " differs from a run alone";
}

// --- Cancelling during each stage ------------------------------------------------

// Big enough that every stage takes a moment: the base-name table grows to
// about 30 MB, and some 40000 distinct words are counted and ranked.
const std::string& big_text() {
  static const std::string text = sample_text(8000, 60000);
  return text;
}
// Stop words enough for the stop-word stage to take a moment too.
const std::string& many_stopwords() {
  static const std::string text = [] {
    std::string words;
    for (int i = 0; i < 30000; i += 2) words += "w" + std::to_string(i) + "\r\n";
    return words;
  }();
  return text;
}

// The list of an undisturbed run, made once per input.
const std::string& clean_list(bool with_stopwords) {
  static std::map<bool, std::string> lists;
  if (!lists.count(with_stopwords)) {
    TempDirectory clean;
    clean.put("TEXT.txt", big_text());
    if (with_stopwords) clean.put("stopword.txt", many_stopwords());
    EXPECT_EQ(run_in(clean, kDefaultName).status, 0);
    lists[with_stopwords] = clean.read("wrdfrq.txt");
  }
  return lists[with_stopwords];
}

struct StageCase {
  const char* name;
  bool stopwords;  // the run has a "stopword.txt"
  // True once the run is inside the stage, judged by the files on disk.
  std::function<bool(const TempDirectory&)> inside;
};

const std::vector<StageCase>& stages() {
  static const std::vector<StageCase> all{
      {"Import", false, [](const TempDirectory& d) { return size_of(d / "TEXT.dbf") > (4u << 20); }},
      {"CopyIntoLineTable", false, [](const TempDirectory& d) { return size_of(d / "records.dbf") > (4u << 20); }},
      {"Splitting", false, [](const TempDirectory& d) { return size_of(d / "words.dbf") > (1u << 20); }},
      {"Counting", false, [](const TempDirectory& d) { return size_of(d / "wrdfrq.ntx") > 2048; }},
      {"StopWords", true, [](const TempDirectory& d) { return size_of(d / "stopword.dbf") > 100000; }},
      {"Ranking", false, [](const TempDirectory& d) { return d.has("freq.ntx"); }},
  };
  return all;
}

// After a cancel: the input untouched, every file closed whole, and a rerun
// in the same directory giving the list of an undisturbed run.
void expect_cancelled_run_recovers(const TempDirectory& dir, bool stopwords) {
  EXPECT_EQ(dir.read("TEXT.txt"), big_text());
  expect_files_whole(dir);
  const Finished rerun = run_in(dir, kDefaultName);
  EXPECT_EQ(rerun.status, 0);
  EXPECT_EQ(rerun.errors, "");
  EXPECT_EQ(dir.read("wrdfrq.txt"), clean_list(stopwords));
}

// Stops the process, does `what`, lets more than the key poll's interval
// pass and lets it go on: the cancel is then seen at the program's next look
// at the clock, however little of the stage was left, so a busy machine
// cannot let the stage slip by before the cancel arrives.
void hold_still_while(pid_t pid, const std::function<void()>& what) {
  stop_and_wait(pid);
  what();
  ::usleep(100000);
  ::kill(pid, SIGCONT);
}

// The cancel report: a line end, "Cancelled at: ", then one line per step,
// the last one MAIN with its position.
bool is_cancel_report(const std::string& errors) {
  const std::string start = "\r\nCancelled at: ";
  if (!errors.starts_with(start) || !errors.ends_with(")\r\n")) return false;
  const std::size_t last = errors.rfind("\r\n", errors.size() - 3);
  const std::string last_step = errors.substr(last == 0 ? start.size() : last + 2);
  if (!last_step.starts_with("MAIN (")) return false;
  const std::string digits = last_step.substr(6, last_step.size() - 6 - 3);
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
}

struct CancelCase {
  int signal_number;
  std::size_t stage;
};

class CancelBySignal : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelBySignal, CancelReportExitZeroFilesClosedAndARerunCompletes) {
  const StageCase& stage = stages()[GetParam().stage];
  TempDirectory dir;
  dir.put("TEXT.txt", big_text());
  if (stage.stopwords) dir.put("stopword.txt", many_stopwords());
  ChildProcess child(WRDFRQ_BINARY, dir.path(), kDefaultName, /*keep_input_open=*/true);
  ASSERT_TRUE(wait_until(child, [&] { return stage.inside(dir); })) << "the run never reached " << stage.name;
  hold_still_while(child.pid(), [&] { child.signal(GetParam().signal_number); });
  const Finished done = child.wait();
  ASSERT_TRUE(done.exited) << "ended by signal " << done.status;
  EXPECT_EQ(done.status, 0);
  EXPECT_TRUE(is_cancel_report(done.errors)) << done.errors;
  expect_cancelled_run_recovers(dir, stage.stopwords);
}

std::string signal_name(int number) {
  switch (number) {
    case SIGTERM: return "Term";
    case SIGHUP: return "Hangup";
    case SIGINT: return "Interrupt";
    default: return "Quit";
  }
}

std::vector<CancelCase> cancel_cases() {
  std::vector<CancelCase> cases;
  for (std::size_t s = 0; s < stages().size(); ++s) cases.push_back({SIGTERM, s});
  cases.push_back({SIGHUP, 0});
  cases.push_back({SIGHUP, 3});
  cases.push_back({SIGINT, 1});
  cases.push_back({SIGQUIT, 2});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Stages, CancelBySignal, ::testing::ValuesIn(cancel_cases()),
                         [](const ::testing::TestParamInfo<CancelCase>& info) {
                           return signal_name(info.param.signal_number) + stages()[info.param.stage].name;
                         });

// In a real terminal (tmux): Alt+C, and the terminal going away.
class CancelInTerminal : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux > /dev/null 2>&1") != 0)
      WRDFRQ_SKIP_WITHOUT_PACKAGE("tmux", "tmux is not installed");
    socket_ = "wrdfrq_reliability_" + std::to_string(::getpid());
  }
  void TearDown() override { tmux("kill-server 2> /dev/null"); }

  int tmux(const std::string& arguments) { return std::system(("tmux -L " + socket_ + " " + arguments).c_str()); }
  std::string screen() {
    const std::string file = std::string(dir_ / ".screen");
    tmux("capture-pane -p -t run > '" + file + "'");
    return dir_.read(".screen");
  }
  bool wait_for_screen(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      ::usleep(50000);
    }
    return false;
  }
  // Starts the program in a terminal; the shell around it ignores the
  // hang-up (the program sets its own handler) so that it can note the
  // exit status after the terminal is gone.
  void start(const StageCase& stage) {
    dir_.put("TEXT.txt", big_text());
    if (stage.stopwords) dir_.put("stopword.txt", many_stopwords());
    // The inner shell notes its process number, then becomes the program.
    // (Written for the shell of std::system first, hence the escaped "$".)
    const std::string command = "trap '' HUP; sh -c 'echo \\$\\$ > .pid; exec " + std::string(WRDFRQ_BINARY) +
                                " 2> .errors'; echo \\$? > .status";
    ASSERT_EQ(tmux("new-session -d -s run -x 80 -y 25 -c '" + dir_.path() + "' \"" + command + "\""), 0);
    ASSERT_TRUE(wait_for_screen("Press any key to continue...")) << screen();
    tmux("send-keys -t run ' '");
    ASSERT_TRUE(wait_for_screen("Type filename without extension :")) << screen();
    tmux("send-keys -t run Enter");
    for (int i = 0; i < 60000 && !stage.inside(dir_); ++i) ::usleep(1000);
    ASSERT_TRUE(stage.inside(dir_)) << "the run never reached " << stage.name;
    program_ = std::stoi(dir_.read(".pid"));
  }
  void expect_cancelled() {
    for (int i = 0; i < 600 && dir_.read(".status").empty(); ++i) ::usleep(50000);
    EXPECT_EQ(dir_.read(".status"), "0\n");
    EXPECT_TRUE(is_cancel_report(dir_.read(".errors"))) << dir_.read(".errors");
    std::filesystem::remove(dir_ / ".status");
    std::filesystem::remove(dir_ / ".errors");
    std::filesystem::remove(dir_ / ".screen");
    std::filesystem::remove(dir_ / ".pid");
    expect_cancelled_run_recovers(dir_, stages()[GetParam()].stopwords);
  }

  TempDirectory dir_;
  std::string socket_;
  pid_t program_ = 0;
};

TEST_P(CancelInTerminal, AltC) {
  start(stages()[GetParam()]);
  hold_still_while(program_, [&] { tmux("send-keys -t run M-c"); });
  expect_cancelled();
}

TEST_P(CancelInTerminal, TerminalClosed) {
  start(stages()[GetParam()]);
  hold_still_while(program_, [&] { tmux("kill-session -t run"); });
  expect_cancelled();
}

INSTANTIATE_TEST_SUITE_P(Stages, CancelInTerminal, ::testing::Range<std::size_t>(0, 6),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(stages()[info.param].name);
                         });

}  // namespace
}  // namespace wrdfrq::reliability
