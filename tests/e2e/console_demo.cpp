// A small program on the real console: a cleared screen, the missing-input
// error box, the answer, then a line input. Used by the end-to-end tests.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/terminal_backend.h"

namespace {
struct Cancelled {};
}  // namespace

int main() {
  int code = 0;
  std::string text;
  auto backend = wrdfrq::open_console_backend(&code, &text);
  if (!backend) {
    std::fprintf(stderr, "\r\nUnrecoverable error %d: %s\r\n", code, text.c_str());
    return 1;
  }
  wrdfrq::Console console(std::move(backend));
  wrdfrq::set_active_console(&console);
  console.set_cancel_handler([] { throw Cancelled{}; });
  int status = 0;
  try {
    console.clear_screen();
    console.line_output("Console demo");
    const int choice = console.message_box("Error SDF/1001  Open error: TEXT.txt;(DOS Error 2)",
                                           {"Quit", "Retry", "Default"});
    console.line_output("Chosen: " + std::to_string(choice));
    const auto name = console.line_input("Name: ");
    console.line_output(name ? "Typed: [" + *name + "]" : std::string("Left with Esc Esc"));
    console.line_output();
  } catch (const Cancelled&) {
    console.error_output("\r\nCancelled\r\n");
    status = 2;
  }
  console.restore();
  return status;
}
