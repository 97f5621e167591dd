// The error handler of the store tests: it records each error and answers
// as the test says, and ErrorHandlerGuard installs a handler for a scope.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "values/error.h"

namespace wrdfrq::testing {

// Installs `handler` for as long as the guard lives, then puts back the one
// that was in force.
class ErrorHandlerGuard {
 public:
  explicit ErrorHandlerGuard(ErrorHandler& handler) : previous_(set_error_handler(&handler)) {}
  ~ErrorHandlerGuard() { set_error_handler(previous_); }
  ErrorHandlerGuard(const ErrorHandlerGuard&) = delete;
  ErrorHandlerGuard& operator=(const ErrorHandlerGuard&) = delete;

 private:
  ErrorHandler* previous_;
};

// Records each error. Answers Default when offered, else Retry when offered
// (only while `retries_left` > 0), else ends the program with status 1 as
// the real handler's "Quit" does. `answer` overrides the choice.
class RecordingHandler : public ErrorHandler {
 public:
  Answer handle(ErrorRecord& record) override {
    records.push_back(record);
    if (on_error) on_error(record);
    if (answer) return answer(record);
    if (record.can_retry && retries_left > 0) {
      --retries_left;
      return Answer::Retry;
    }
    if (record.can_default) return Answer::Default;
    if (trace_ends) {
      ADD_FAILURE() << "error ends the program: " << record.subsystem.value_or("?") << "/"
                    << record.sub_code.value_or(0) << " " << record.operation << record.file_name;
    }
    throw ProgramEnd{1, true};
  }

  std::vector<ErrorRecord> records;
  std::function<Answer(ErrorRecord&)> answer;
  std::function<void(ErrorRecord&)> on_error;
  int retries_left = 0;
  bool trace_ends = true;  // an unexpected end of the program fails the test
};

// A recording handler installed from its construction to its end.
class InstalledRecordingHandler : public RecordingHandler {
 private:
  ErrorHandlerGuard guard_{*this};
};

}  // namespace wrdfrq::testing
