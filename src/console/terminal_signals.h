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
#pragma once

#include <termios.h>

#include <string_view>

namespace wrdfrq {

void install_terminal_signals();
void remove_terminal_signals();  // the dispositions found at install

bool take_break_signal();  // consumes the flag
void raise_break_flag();
bool take_resize_signal();  // consumes the flag

// What a fatal signal gives back: `bytes` written to `output_fd` (-1: none)
// and `modes` set on `modes_fd` (-1: none). At most kMaxRestoreBytes bytes.
inline constexpr std::size_t kMaxRestoreBytes = 128;
void arm_terminal_restore(int output_fd, std::string_view bytes, int modes_fd,
                          const termios& modes);
void disarm_terminal_restore();

}  // namespace wrdfrq
