// The parts of the terminal backend that do not need a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string>

#include "console/terminal_backend.h"

namespace wrdfrq {
namespace {

class LocaleVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleVariables, TheFirstSetVariableDecides) {
  EXPECT_TRUE(environment_uses_utf8());
  setenv("LANG", "de_DE.ISO-8859-1", 1);
  EXPECT_FALSE(environment_uses_utf8());
  setenv("LC_CTYPE", "en_US.utf8", 1);
  EXPECT_TRUE(environment_uses_utf8());
  setenv("LC_ALL", "C", 1);
  EXPECT_FALSE(environment_uses_utf8());
  setenv("LC_ALL", "", 1);  // empty counts as unset
  EXPECT_TRUE(environment_uses_utf8());
}

TEST(GlyphSetOfTheEnvironment, LineDrawingUnlessUtf8OrDumb) {
  const char* saved = getenv("TERM");
  const std::string term = saved ? saved : "";
  setenv("TERM", "xterm", 1);
  EXPECT_EQ(environment_glyph_set(true), GlyphSet::kUtf8);
  EXPECT_EQ(environment_glyph_set(false), GlyphSet::kLineDrawing);
  setenv("TERM", "dumb", 1);
  EXPECT_EQ(environment_glyph_set(true), GlyphSet::kUtf8);
  EXPECT_EQ(environment_glyph_set(false), GlyphSet::kBytes);
  if (saved) {
    setenv("TERM", term.c_str(), 1);
  } else {
    unsetenv("TERM");
  }
}

TEST(OpenConsoleBackend, PipedInputAndOutputGiveAn80By25Transcript) {
  // Under ctest neither standard input nor output is a terminal.
  if (isatty(0) || isatty(1)) GTEST_SKIP() << "runs with a terminal attached";
  int code = 0;
  std::string text;
  auto backend = open_console_backend(&code, &text);
  ASSERT_TRUE(backend) << text;
  EXPECT_EQ(backend->rows(), 25);
  EXPECT_EQ(backend->columns(), 80);
  EXPECT_TRUE(backend->transcript());
  EXPECT_EQ(backend->initial_cursor(), (std::pair<int, int>{0, 0}));
  backend->restore();
  backend->restore();
}

// The terminal going away (a pseudo-terminal whose other side closes) is
// the console window closing: a break, also for a process that is not the
// session leader and so never gets the hang-up signal.
TEST(OpenConsoleBackend, TerminalHangUpIsABreak) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slave_name = ::ptsname(master);
  const pid_t leader = ::fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    // The session leader takes the hang-up signal and ignores it; the
    // console runs in its child.
    ::close(master);  // only the test's own copy may keep the terminal up
    ::setsid();
    ::signal(SIGHUP, SIG_IGN);
    const int slave = ::open(slave_name.c_str(), O_RDWR);
    if (slave < 0 || ::dup2(slave, 0) < 0 || ::dup2(slave, 1) < 0) _exit(10);
    const pid_t console = ::fork();
    if (console == 0) {
      int code = 0;
      std::string text;
      auto backend = open_console_backend(&code, &text);
      if (!backend) _exit(11);
      for (int i = 0; i < 500; ++i) {
        // Either the read hands the break over itself, or the flag waits.
        if (backend->read_event(false) == key::kBreak || backend->take_break()) _exit(0);
        ::usleep(10000);
      }
      _exit(12);
    }
    int status = 0;
    ::waitpid(console, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 13);
  }
  // Takes what the console writes for a moment, then hangs up.
  char buffer[4096];
  for (int i = 0; i < 30; ++i) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 10) > 0 && ::read(master, buffer, sizeof buffer) <= 0) break;
  }
  ::close(master);
  int status = 0;
  ASSERT_EQ(::waitpid(leader, &status, 0), leader);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "no break after the terminal hung up (status " << WEXITSTATUS(status) << ")";
}

// Runs `body` in a child process and returns its wait status.
template <typename Body>
int in_child(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

bool handled(int number) {
  struct sigaction now{};
  ::sigaction(number, nullptr, &now);
  return now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
}

// The handler in force for a signal (a sanitizer may have its own for the
// crash signals before the console opens).
void* handler_of(int number) {
  struct sigaction now{};
  ::sigaction(number, nullptr, &now);
  return reinterpret_cast<void*>(now.sa_handler);
}

// Requests to end are caught while the console is open and given back at
// the end; a keyboard signal a background job found ignored stays ignored.
TEST(OpenConsoleBackend, CatchesTheRequestsToEndAndGivesThemBack) {
  const int status = in_child([] {
    ::signal(SIGQUIT, SIG_IGN);
    const std::array given = {SIGINT, SIGTERM, SIGSEGV, SIGTSTP, SIGCONT};
    std::array<void*, given.size()> before{};
    for (std::size_t i = 0; i < given.size(); ++i) before[i] = handler_of(given[i]);
    int code = 0;
    std::string text;
    auto backend = open_console_backend(&code, &text);
    if (!backend) _exit(10);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT, SIGTSTP, SIGCONT}) {
      if (!handled(number)) _exit(20 + number);
    }
    for (std::size_t i = 0; i < given.size(); ++i) {
      if (handler_of(given[i]) == before[i]) _exit(60 + given[i]);
    }
    struct sigaction quit{};
    ::sigaction(SIGQUIT, nullptr, &quit);
    if (quit.sa_handler != SIG_IGN) _exit(11);
    ::raise(SIGINT);
    if (!backend->take_break()) _exit(12);
    backend->restore();
    for (std::size_t i = 0; i < given.size(); ++i) {
      if (handler_of(given[i]) != before[i]) _exit(40 + given[i]);
    }
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A crash goes on to end the process by the same signal.
TEST(OpenConsoleBackend, ACrashStillEndsTheProcessByItsSignal) {
  for (int number : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
    const int status = in_child([number] {
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      int code = 0;
      std::string text;
      auto backend = open_console_backend(&code, &text);
      if (!backend) _exit(10);
      ::raise(number);
      _exit(11);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << number << ", status " << status;
    EXPECT_EQ(WTERMSIG(status), number);
  }
}

}  // namespace
}  // namespace wrdfrq
