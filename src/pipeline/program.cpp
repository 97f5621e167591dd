#include "pipeline/program.h"

#include <memory>
#include <new>
#include <string>

#include "console/terminal_backend.h"
#include "pipeline/error_handler.h"
#include "pipeline/progress.h"
#include "pipeline/reports.h"
#include "pipeline/stages.h"
#include "tables/commands.h"
#include "values/call_chain.h"
#include "values/error.h"
#include "values/work_poll.h"

namespace wrdfrq {

namespace {

// Run by work_tick() at regular intervals while the stages work, so that a
// cancel key, a closed terminal or a termination signal is honoured, and
// the progress in the title kept up to date.
void poll_keyboard() {
  if (Console* console = active_console()) {
    update_progress_title(*console);
    console->key_poll();
  }
}

// How the program ended.
struct Ending {
  int exit_status = 0;
  bool run_closing = true;
  bool closing = false;  // the tables are being closed
};

// Runs one phase of the program; the end of the program, wherever it was
// decided, is taken here and nowhere else. Memory running out anywhere ends
// it too: one line naming what was being done, status 1, and the closing
// and the console's restore as after "Quit" (the memory held by what was
// unwound is free again by then).
template <typename Phase>
void run_phase(Console& console, Ending& ending, Phase&& phase) {
  try {
    phase();
  } catch (const ProgramEnd& end) {
    if (end.exit_status != 0) ending.exit_status = end.exit_status;
    if (!end.run_closing) ending.run_closing = false;
  } catch (const std::bad_alloc&) {
    ending.exit_status = 1;
    console.error_output(out_of_memory_report(ending.closing ? "the closing" : working_stage()));
  }
}

}  // namespace

void cancel_program(Console& console) {
  console.error_output(cancel_report(call_chain()));
  throw ProgramEnd{0, true};
}

int run_program() {
  // The settings are constants (settings.h); the console comes first.
  int failure_code = 0;
  std::string failure_text;
  std::unique_ptr<ConsoleBackend> backend = open_console_backend(&failure_code, &failure_text);
  if (!backend) {
    write_error_output(unrecoverable_report(failure_code, failure_text, {}));
    return 1;
  }
  Console console(std::move(backend));
  return run_program_on(console);
}

int run_program_on(Console& console) {
  Console* previous_console = active_console();
  set_active_console(&console);
  DefaultErrorHandler handler(console);
  ErrorHandler* previous_handler = set_error_handler(&handler);
  console.set_cancel_handler([&console] { cancel_program(console); });
  set_work_poll(&poll_keyboard);

  Ending ending;
  run_phase(console, ending, [&console] { run_main(console); });
  set_work_poll(nullptr);
  // Every table and index still open is closed: pending changes written and
  // committed. An unrecoverable failure skips this and ends at once.
  ending.closing = true;
  if (ending.run_closing) run_phase(console, ending, [] { close_all_areas(); });
  // The terminal is given back in every case, so no way out leaves it raw.
  console.restore();

  console.set_cancel_handler({});
  set_error_handler(previous_handler);
  set_active_console(previous_console);
  return ending.exit_status;
}

}  // namespace wrdfrq
