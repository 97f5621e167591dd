// The default error handler: the one place where an error record meets the
// user. Silent answers first (see silent_answer), then the message box with
// "Quit", "Retry" and "Default" as the record allows, and on "Quit" the
// error report and the end of the program with exit status 1.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "values/error.h"

namespace wrdfrq {

// What a choice of the message box stands for.
enum class Choice { Quit, Retry, Default };

// The choices the record allows, in the order of the box: "Quit" always,
// then "Retry" when it can retry, then "Default" when it can default.
std::vector<Choice> offered_choices(const ErrorRecord& record);
const char* choice_text(Choice choice);

// The answers given without a box, or nullopt: a zero divisor is
// substituted, a failed lock retried, and a file in use or an append lock
// that timed out passed over (Default) where the record allows it.
std::optional<Answer> silent_answer(const ErrorRecord& record);

// The box text: the message text, and the OS line as a second line.
std::string box_message(const ErrorRecord& record);

// Writes the unrecoverable failure's text to the error output (through the
// console when there is one, straight to standard error otherwise) and ends
// the program at once with exit status 1, without closing tables.
[[noreturn]] void end_unrecoverable(int number, const std::string& text);

// Writes the error output: through the active console, or straight to
// standard error when none is open.
void write_error_output(const std::string& bytes);

class DefaultErrorHandler : public ErrorHandler {
 public:
  // More active handlers than this is unrecoverable (9003).
  static constexpr int kMaxNestedHandlers = 8;

  explicit DefaultErrorHandler(Console& console);
  Answer handle(ErrorRecord& record) override;

 private:
  Choice ask(const ErrorRecord& record, const std::vector<Choice>& choices);

  Console& console_;
  int active_handlers_ = 0;  // handlers running right now, this one included
};

}  // namespace wrdfrq
