// The texts the program writes when something goes wrong: the message text
// and OS line of an error record, the error report written on "Quit", the
// cancel report, and the short text of an unrecoverable failure. Pure
// functions of their inputs; writing them out is the error handler's job.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "values/call_chain.h"
#include "values/error.h"

namespace wrdfrq {

// "Error DBFNTX/1001  Open error: words.dbf", built piece by piece.
std::string message_text(const ErrorRecord& record);
// "(DOS Error 2)", or empty when the host reported nothing (OS code 0).
std::string os_line(const ErrorRecord& record);

// Line end, message text, blank and OS line, then one "Called from
// NAME(N)  " line per step, innermost first; no line end at the end.
std::string error_report(const ErrorRecord& record, const std::vector<CallStep>& chain);

// Line end, "Cancelled at: " and one "NAME (N)" line per step, each followed
// by a line end; the first step continues the "Cancelled at: " line.
std::string cancel_report(const std::vector<CallStep>& chain);

// Failures the program cannot handle.
namespace unrecoverable {
inline constexpr int kRecoveryFailure = 9001;
inline constexpr int kTooManyHandlers = 9003;
// The console that cannot be had is kConsoleFailureCode, where it is opened.
}  // namespace unrecoverable

// Line end, "Unrecoverable error N: TEXT", line end, then one "Called from
// NAME(N)" line per step (each ended by a line end); the chain is empty
// before MAIN runs.
std::string unrecoverable_report(int number, const std::string& text,
                                 const std::vector<CallStep>& chain);

// Line end, "out of memory in " and what was being done (the stage), line
// end: the whole report when memory runs out.
std::string out_of_memory_report(std::string_view doing);

}  // namespace wrdfrq
