#include "console/terminal_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace wrdfrq {

namespace {

// Requests to end: answered by the cancel request.
constexpr std::array kBreakSignals = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
// Of these, the ones a background job finds ignored and must leave so.
constexpr std::array kKeyboardSignals = {SIGINT, SIGQUIT};
// Signals whose default ends the process at once.
constexpr std::array kFatalSignals = {SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,  SIGILL,    SIGTRAP, SIGSYS,
                                      SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGPROF, SIGVTALRM};
constexpr int kLastSignal = 64;

volatile sig_atomic_t g_break_flag = 0;
volatile sig_atomic_t g_resize_flag = 0;
volatile sig_atomic_t g_continue_flag = 0;

// Read by the fatal and stop handlers; changed only while `armed` is 0.
struct TerminalRestore {
  volatile sig_atomic_t armed = 0;
  int output_fd = -1;
  std::array<char, kMaxRestoreBytes> bytes{};
  std::size_t length = 0;
  int modes_fd = -1;
  termios modes{};
};
TerminalRestore g_restore;

struct sigaction g_previous[kLastSignal + 1];
bool g_installed[kLastSignal + 1] = {};

extern "C" void on_break_signal(int) { g_break_flag = 1; }
extern "C" void on_resize_signal(int) { g_resize_flag = 1; }
extern "C" void on_continue_signal(int) { g_continue_flag = 1; }

// Only what is async-signal-safe: write, tcgetpgrp, getpgrp, tcsetattr.
void give_terminal_back() {
  if (!g_restore.armed) return;
  const int terminal = g_restore.modes_fd >= 0 ? g_restore.modes_fd : g_restore.output_fd;
  const pid_t foreground = terminal >= 0 ? tcgetpgrp(terminal) : -1;
  if (foreground >= 0 && foreground != getpgrp()) return;  // in the background: not ours to touch
  g_restore.armed = 0;
  const char* at = g_restore.bytes.data();
  std::size_t left = g_restore.length;
  for (int tries = 0; left > 0 && tries < 100; ++tries) {
    const ssize_t n = ::write(g_restore.output_fd, at, left);
    if (n > 0) {
      at += n;
      left -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      break;
    }
  }
  if (g_restore.modes_fd >= 0) tcsetattr(g_restore.modes_fd, TCSADRAIN, &g_restore.modes);
}

extern "C" void on_fatal_signal(int number) {
  const int saved_errno = errno;
  give_terminal_back();
  // Ends by the same signal: with the default disposition it is delivered
  // again as soon as this handler returns (a fault simply recurs).
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(number, &fallback, nullptr);
  raise(number);
  errno = saved_errno;
}

// Stops by the default action here, with the signal let through for the
// moment; on continue the handler is put back for the next stop.
extern "C" void on_stop_signal(int number) {
  const int saved_errno = errno;
  give_terminal_back();
  struct sigaction stop{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction caught{};
  sigaction(number, &stop, &caught);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(number);
  // (The mask in force before the handler comes back when it returns.)
  sigaction(number, &caught, nullptr);
  errno = saved_errno;
}

void install(int number, void (*handler)(int), int flags, bool keep_ignored) {
  struct sigaction found{};
  sigaction(number, nullptr, &found);
  if (keep_ignored && found.sa_handler == SIG_IGN) return;
  struct sigaction wanted{};
  wanted.sa_handler = handler;
  wanted.sa_flags = flags;
  sigemptyset(&wanted.sa_mask);
  sigaction(number, &wanted, &g_previous[number]);
  g_installed[number] = true;
}

bool contains(const auto& list, int number) {
  return std::find(list.begin(), list.end(), number) != list.end();
}

}  // namespace

void install_terminal_signals() {
  for (int number : kBreakSignals) {
    install(number, on_break_signal, 0, contains(kKeyboardSignals, number));
  }
  install(SIGWINCH, on_resize_signal, SA_RESTART, false);
  // A stop signal found ignored (no job control) stays ignored.
  install(SIGTSTP, on_stop_signal, SA_RESTART, true);
  install(SIGCONT, on_continue_signal, SA_RESTART, false);
  for (int number : kFatalSignals) install(number, on_fatal_signal, 0, true);
  // A reader of the transcript that goes away must not kill the program
  // in the middle of writing its tables; the output is simply lost.
  install(SIGPIPE, SIG_IGN, 0, false);
  // A write past the file-size limit then fails as a write to a full disk
  // does (EFBIG), with its box and report, every other table closed whole.
  install(SIGXFSZ, SIG_IGN, 0, false);
}

void remove_terminal_signals() {
  for (int number = 1; number <= kLastSignal; ++number) {
    if (!g_installed[number]) continue;
    sigaction(number, &g_previous[number], nullptr);
    g_installed[number] = false;
  }
}

bool take_break_signal() {
  if (!g_break_flag) return false;
  g_break_flag = 0;
  return true;
}

void raise_break_flag() { g_break_flag = 1; }

bool take_resize_signal() {
  if (!g_resize_flag) return false;
  g_resize_flag = 0;
  return true;
}

bool take_continue_signal() {
  if (!g_continue_flag) return false;
  g_continue_flag = 0;
  return true;
}

void arm_terminal_restore(int output_fd, std::string_view bytes, int modes_fd,
                          const termios& modes) {
  g_restore.armed = 0;
  g_restore.output_fd = output_fd;
  g_restore.length = std::min(bytes.size(), g_restore.bytes.size());
  std::memcpy(g_restore.bytes.data(), bytes.data(), g_restore.length);
  if (output_fd < 0) g_restore.length = 0;
  g_restore.modes_fd = modes_fd;
  g_restore.modes = modes;
  g_restore.armed = 1;
}

void disarm_terminal_restore() { g_restore.armed = 0; }

bool terminal_restore_armed() { return g_restore.armed != 0; }

}  // namespace wrdfrq
