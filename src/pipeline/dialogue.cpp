/*
 * Runs the opening conversation on the console, repeating the prompt until base_name_for() accepts
 * an answer or the input gives none.
 */
#include "pipeline/dialogue.h"

#include <variant>

#include "pipeline/base_name.h"

namespace wrdfrq {

namespace {

template <std::size_t N>
void show_screen(Console& console, const std::array<std::string_view, N>& lines) {
  console.clear_screen();
  for (std::string_view line : lines) console.line_output(line);
}

}  // namespace

std::optional<std::string> ask_base_name(Console& console) {
  show_screen(console, kFirstScreen);
  console.key_wait();
  show_screen(console, kSecondScreen);
  for (;;) {
    std::optional<std::string> answer = console.line_input(kPrompt);
    // An empty answer is not this case: it goes on and becomes the default TEXT.
    if (!answer) return std::nullopt;
    auto base = base_name_for(*answer);
    if (auto* name = std::get_if<std::string>(&base)) return std::move(*name);
    // Only the reason is printed before the prompt returns; the second screen is not drawn again.
    console.line_output(std::get<BaseNameRefusal>(base).reason);
  }
}

void show_working_screen(Console& console) {
  console.clear_screen();
  console.line_output();
  console.line_output();
  console.line_output(kWorkingLine);
  console.line_output();
}

}  // namespace wrdfrq
