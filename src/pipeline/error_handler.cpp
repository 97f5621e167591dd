#include "pipeline/error_handler.h"

#include <unistd.h>

#include "files/host_files.h"
#include "pipeline/reports.h"
#include "values/call_chain.h"

namespace wrdfrq {

namespace {

constexpr char kBoxLineBreak = ';';

constexpr const char* kTooManyHandlersText = "Too many recursive error handler calls";
constexpr const char* kRecoveryFailureText = "Error recovery failure";

// Counts one active handler for the lifetime of the scope, also when the
// program ends by ProgramEnd from inside the box.
class ActiveHandler {
 public:
  explicit ActiveHandler(int& count) : count_(count) { ++count_; }
  ~ActiveHandler() { --count_; }
  ActiveHandler(const ActiveHandler&) = delete;
  ActiveHandler& operator=(const ActiveHandler&) = delete;

 private:
  int& count_;
};

}  // namespace

std::vector<Choice> offered_choices(const ErrorRecord& record) {
  std::vector<Choice> choices{Choice::Quit};
  if (record.can_retry) choices.push_back(Choice::Retry);
  if (record.can_default) choices.push_back(Choice::Default);
  return choices;
}

const char* choice_text(Choice choice) {
  switch (choice) {
    case Choice::Quit: return "Quit";
    case Choice::Retry: return "Retry";
    case Choice::Default: return "Default";
  }
  return "Quit";
}

std::optional<Answer> silent_answer(const ErrorRecord& record) {
  // Division by zero: the raiser substitutes 0 when told to carry on.
  if (record.generic_code == generic::kDivisionByZero && record.can_substitute)
    return Answer::Default;
  // A failed lock is simply tried again.
  if (record.generic_code == generic::kLockFailure && record.can_retry) return Answer::Retry;
  // A file held by another process (or read-only) is passed over quietly;
  // the next command on the empty work area reports instead.
  if (record.generic_code == generic::kOpen && record.os_code == os_code::kInUse && record.can_default)
    return Answer::Default;
  if (record.generic_code == generic::kLockTimeout && record.can_default) return Answer::Default;
  return std::nullopt;
}

std::string box_message(const ErrorRecord& record) {
  std::string message = message_text(record);
  if (std::string os = os_line(record); !os.empty()) {
    message += kBoxLineBreak;
    message += os;
  }
  return message;
}

void write_error_output(const std::string& bytes) {
  if (Console* console = active_console()) {
    console->error_output(bytes);
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;  // nowhere left to report to
    done += static_cast<std::size_t>(n);
  }
}

void end_unrecoverable(int number, const std::string& text) {
  write_error_output(unrecoverable_report(number, text, call_chain()));
  throw ProgramEnd{1, false};
}

DefaultErrorHandler::DefaultErrorHandler(Console& console) : console_(console) {}

Answer DefaultErrorHandler::handle(ErrorRecord& record) {
  if (active_handlers_ >= kMaxNestedHandlers)
    end_unrecoverable(unrecoverable::kTooManyHandlers, kTooManyHandlersText);
  ActiveHandler active(active_handlers_);

  if (std::optional<Answer> answer = silent_answer(record)) return *answer;

  switch (ask(record, offered_choices(record))) {
    case Choice::Retry: return Answer::Retry;
    case Choice::Default: return Answer::Default;
    case Choice::Quit: break;
  }
  console_.error_output(error_report(record, call_chain()));
  throw ProgramEnd{1, true};
}

Choice DefaultErrorHandler::ask(const ErrorRecord& record, const std::vector<Choice>& choices) {
  const std::string message = box_message(record);
  std::vector<std::string> texts;
  for (Choice choice : choices) texts.emplace_back(choice_text(choice));

  // Leaving the box without a choice (Esc) shows it again. When the keys
  // come from a pipe that has ended, no choice can ever come: that is "Quit".
  int chosen = 0;
  while (chosen == 0) {
    chosen = console_.message_box(message, texts);
    if (chosen == 0 && console_.backend().input_closed()) chosen = 1;
  }
  if (chosen < 1 || chosen > static_cast<int>(choices.size()))
    end_unrecoverable(unrecoverable::kRecoveryFailure, kRecoveryFailureText);
  return choices[static_cast<std::size_t>(chosen - 1)];
}

}  // namespace wrdfrq
