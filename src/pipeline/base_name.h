// The answer to the prompt as a base name. An answer that names the input
// file itself ("book.txt") or one of the program's own work files would make
// the program erase or overwrite its own input, so such answers are refused
// and the prompt is asked again before anything is touched.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace wrdfrq {

// The base name taken when the answer is empty.
inline constexpr std::string_view kDefaultBaseName = "TEXT";

struct BaseNameRefusal {
  std::string reason;  // one line for the screen
};

// The base name for an answer: the default for the empty answer, a final
// ".txt" (any letter case, with something before it) cut off, otherwise the
// answer as typed; or the refusal of an answer that still carries an
// extension or whose name part is a work file's name as an alias reads it
// (trailing blanks dropped, any letter case).
std::variant<std::string, BaseNameRefusal> base_name_for(std::string_view answer);

}  // namespace wrdfrq
