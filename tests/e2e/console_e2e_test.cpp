// The console on real terminals: the demo program run in tmux (the box with
// its glyphs in place, keys through the terminal) and with piped input and
// output (transcript, line form, end of input).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "missing_package.h"
#include "e2e/tmux_session.h"

namespace {

// Runs the demo through the shell and judges it by the text it leaves behind and its exit status.
// The tmux tests start it in a detached 80 by 25 session, poll screen captures for a known text,
// then send keys or compare rows. The piped and signal tests send its output to a file in the
// temporary directory and read that back. The demo is a separate process drawing at its own pace,
// so the tmux and signal tests wait for an expected text before acting on it.
const std::string kDemo = CONSOLE_DEMO_PATH;

// A file that doesn't exist yet reads as empty, so callers can poll for it. Binary mode keeps the
// \r\n pairs that the transcript test compares.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using wrdfrq::testing::code_points;
using wrdfrq::testing::Tmux;

TEST(ConsoleInTmux, ShowsTheBoxWithItsGlyphsInPlaceAndTakesKeys) {
  if (!Tmux::available()) WRDFRQ_SKIP_WITHOUT_PACKAGE("tmux", "tmux is not installed");
  Tmux tmux("console-e2e");
  ASSERT_TRUE(tmux.start(kDemo));
  ASSERT_TRUE(tmux.wait_for_text("Default")) << "the box never showed";

  const std::vector<std::string> rows = tmux.screen();
  const std::u32string top = code_points(rows[9]);
  const std::u32string first = code_points(rows[10]);
  const std::u32string second = code_points(rows[11]);
  const std::u32string choices = code_points(rows[13]);
  const std::u32string bottom = code_points(rows[14]);
  ASSERT_GE(top.size(), 60u);
  EXPECT_EQ(top.substr(20, 40), U"┌" + std::u32string(38, U'─') + U"┐");
  EXPECT_EQ(first.substr(20, 40), U"│ Error SDF/1001  Open error: TEXT.txt │");
  EXPECT_EQ(second.substr(20, 40), U"│" + std::u32string(13, U' ') + U"(DOS Error 2)" +
                                       std::u32string(12, U' ') + U"│");
  EXPECT_EQ(code_points(rows[12]).substr(20, 40), U"│" + std::u32string(38, U' ') + U"│");
  EXPECT_EQ(choices.substr(20, 40), U"│       Quit    Retry    Default       │");
  EXPECT_EQ(bottom.substr(20, 40), U"└" + std::u32string(38, U'─') + U"┘");
  EXPECT_EQ(rows[1], "Console demo");

  // Bright white on red for the box, on blue for the current choice.
  const std::string coloured = tmux.coloured_screen();
  EXPECT_NE(coloured.find("41m"), std::string::npos);
  EXPECT_NE(coloured.find("44m"), std::string::npos);

  tmux.keys("Right Enter");
  ASSERT_TRUE(tmux.wait_for_text("Chosen: 2"));
  const std::vector<std::string> after = tmux.screen();
  // The cells under the box are put back.
  EXPECT_EQ(after[10].find("│"), std::string::npos);
  EXPECT_EQ(after[14].find("┘"), std::string::npos);

  // Esc, a letter, Esc keeps the letter. Esc and the next key are sent
  // apart: an Esc directly followed by a letter is Alt with that letter.
  tmux.keys("h i BSpace e");
  ASSERT_TRUE(tmux.wait_for_text("Name: he"));
  for (const char* key : {"Escape", "x", "Escape", "Enter"}) {
    tmux.keys(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  ASSERT_TRUE(tmux.wait_for_text("PROGRAM-EXIT=0"));
  const std::vector<std::string> last = tmux.screen();
  EXPECT_EQ(last[3], "Name: hex");
  EXPECT_EQ(last[4], "Typed: [hex]");
}

TEST(ConsoleInTmux, MouseClickOnAChoiceAndTwoEscLeave) {
  if (!Tmux::available()) WRDFRQ_SKIP_WITHOUT_PACKAGE("tmux", "tmux is not installed");
  Tmux tmux("console-e2e");
  ASSERT_TRUE(tmux.start(kDemo));
  ASSERT_TRUE(tmux.wait_for_text("Default"));
  // An SGR mouse report as the terminal sends it: left press on "Default".
  tmux.keys("-H 1b 5b 3c 30 3b 34 37 3b 31 34 4d");  // ESC [ < 0 ; 47 ; 14 M
  ASSERT_TRUE(tmux.wait_for_text("Chosen: 3"));
  tmux.keys("Escape Escape");
  ASSERT_TRUE(tmux.wait_for_text("Left with Esc Esc"));
  ASSERT_TRUE(tmux.wait_for_text("PROGRAM-EXIT=0"));
}

// The input is printf's format string, so \n in it becomes a line break and a % would be read as a
// directive. The pipeline's status is that of the demo, its last command.
std::string run_piped(const std::string& input, const std::string& name, int* status) {
  const std::string out = ::testing::TempDir() + "console_e2e_" + name + ".out";
  const std::string command =
      "printf '" + input + "' | env LANG=C.UTF-8 " + kDemo + " > " + out + " 2>&1";
  const int raw = std::system(command.c_str());
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return read_file(out);
}

TEST(ConsolePiped, TranscriptLineFormAndLinesOfInput) {
  int status = 0;
  // No choice starts with x, so it is passed over; r answers Retry without Enter, and "base" is
  // left for the name.
  const std::string out = run_piped("xrbase\\n", "answer", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out,
            "\r\nConsole demo"
            "Error SDF/1001  Open error: TEXT.txt\r\n(DOS Error 2) (Quit, Retry, Default) r\r\n"
            "\r\nChosen: 2"
            "\r\nName: base"
            "\r\nTyped: [base]\r\n");
}

TEST(ConsolePiped, EndOfInputAnswersTheBoxThenCancelsAWaitingRead) {
  int status = 0;
  const std::string out = run_piped("", "closed", &status);
  // The closed input answers the box with choice 1, but the name read cancels, and the demo's
  // catch block returns 2.
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("(Quit, Retry, Default) \r\n\r\nChosen: 1\r\nName: "), std::string::npos);
  EXPECT_NE(out.find("Cancelled"), std::string::npos);
}

TEST(ConsoleSignals, TerminationOnlySetsTheBreakFlagWhichCancels) {
  const std::string dir = ::testing::TempDir();
  const std::string out = dir + "console_e2e_term.out";
  const std::string pid_file = dir + "console_e2e_term.pid";
  // Files left from an earlier run could satisfy the waits below before the new demo has written
  // anything.
  std::remove(out.c_str());
  std::remove(pid_file.c_str());
  // Input stays open, so the box waits.
  // The pipe goes through fd 3: a background command's standard input is
  // /dev/null unless redirected explicitly.
  std::system(("(sleep 20 | { " + kDemo + " <&3 > " + out + " 2>&1 & echo $! > " + pid_file +
               "; wait $!; echo \"EXIT=$?\" >> " + out + "; } 3<&0) >/dev/null 2>&1 &")
                  .c_str());
  auto wait_for = [&](const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (read_file(out).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  ASSERT_TRUE(wait_for("(Quit, Retry, Default) "));
  std::string pid;
  // The shell creates the file before it writes the number, so the line break is what shows that
  // the pid is complete. 400 rounds of 50 ms make 20 seconds.
  for (int i = 0; i < 400 && pid.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pid = read_file(pid_file);
  }
  ASSERT_FALSE(pid.empty());
  EXPECT_EQ(read_file(out).find("Chosen"), std::string::npos) << "the box did not wait";
  std::system(("kill -TERM " + pid).c_str());
  // The shell appends EXIT= after the demo has ended, so the output read next is complete.
  ASSERT_TRUE(wait_for("EXIT="));
  const std::string text = read_file(out);
  // The break code reaches the waiting box as the cancel request.
  EXPECT_EQ(text.find("Chosen"), std::string::npos) << text;
  EXPECT_NE(text.find("Cancelled"), std::string::npos) << text;
  // 2 is the demo's own status after a cancel; a process ended by SIGTERM itself would show 143
  // (128 + 15).
  EXPECT_NE(text.find("EXIT=2"), std::string::npos) << text;
}

}  // namespace
