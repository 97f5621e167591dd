// The signals the console answers while it holds the terminal.
// - A request to end (SIGHUP, SIGTERM, SIGINT, SIGQUIT) only sets the break
//   flag: the key reader turns it into the cancel request, so the run ends
//   through its own frame (report, tables closed, terminal given back).
//   SIGINT and SIGQUIT found ignored at start stay ignored, as a job started
//   in the background expects.
// - A resize (SIGWINCH) sets the resize flag.
// - Every other signal that ends the process (a crash, an alarm) first gives
//   the terminal back with bytes and modes prepared beforehand, since
//   nothing else may run in a handler, then ends the process by that same
//   signal.
// - The stop signal (SIGTSTP) gives the terminal back the same way, then
//   stops the process by its default action, right in the handler: a stop
//   is honoured at once, also in a long stretch of work between two looks at
//   the keyboard. The continue signal (SIGCONT, also after a stop that
//   cannot be caught) sets the continue flag; the console takes the
//   terminal again when it is the foreground. A program in the background
//   touching the terminal (SIGTTIN, SIGTTOU) is stopped by the default
//   action, which touches nothing. A terminal in the background is never
//   given back from a handler.
#pragma once

#include <termios.h>

#include <string_view>

namespace wrdfrq {

void install_terminal_signals();
void remove_terminal_signals();  // the dispositions found at install

bool take_break_signal();  // consumes the flag
void raise_break_flag();
bool take_resize_signal();  // consumes the flag
bool take_continue_signal();  // consumes the flag

// What a fatal or stop signal gives back: `bytes` written to `output_fd`
// (-1: none) and `modes` set on `modes_fd` (-1: none). At most
// kMaxRestoreBytes bytes. Given back once: the handler disarms it, and the
// console arms it again when it takes the terminal back.
inline constexpr std::size_t kMaxRestoreBytes = 128;
void arm_terminal_restore(int output_fd, std::string_view bytes, int modes_fd,
                          const termios& modes);
void disarm_terminal_restore();
// False once a handler gave the terminal back (or before it was armed).
bool terminal_restore_armed();

}  // namespace wrdfrq
