#include "pipeline/line_number.h"

#include <algorithm>

#include "values/value.h"

namespace wrdfrq {

std::string_view line_number_text(std::int64_t line, std::array<char, kLineNumberWidth>& out) {
  constexpr std::int64_t kFirstTooWide = 10000;
  if (line < 1) {
    // Never a line: the general formatting, whatever it gives.
    const std::string text = number_to_text(Number::whole_number(line), kLineNumberWidth).text;
    std::copy_n(text.begin(), out.size(), out.begin());
  } else if (line >= kFirstTooWide) {
    out.fill('*');
  } else {
    // Digits from the right, blanks before the first.
    out.fill(' ');
    for (std::size_t at = out.size(); line > 0; line /= 10) out[--at] = static_cast<char>('0' + line % 10);
  }
  return std::string_view(out.data(), out.size());
}

}  // namespace wrdfrq
