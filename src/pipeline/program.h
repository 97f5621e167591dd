// The program: start-up, MAIN, and Ending. "The program ends" (Quit, a
// cancel request, two Esc keys, an unrecoverable failure) is caught in one
// place here, so that closing every table and index and restoring the
// console run on every way out.
#pragma once

#include "console/console.h"

namespace wrdfrq {

// The whole process: opens the console (an unrecoverable failure 10001 when
// it cannot be had), then runs the program on it. Returns the exit status.
int run_program();

// Start-up on an open console (the default error handler, the cancel
// request, the key poll while working), MAIN, then Ending. Returns the exit
// status: 0 after a normal end or a cancel, 1 after "Quit" or an
// unrecoverable failure.
int run_program_on(Console& console);

// The cancel request: writes the cancel report and ends the program with
// exit status 0.
[[noreturn]] void cancel_program(Console& console);

}  // namespace wrdfrq
