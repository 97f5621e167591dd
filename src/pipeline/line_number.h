// The line number the import writes into NR: the number right-aligned in
// four characters, "****" from line 10000 on (the number does not fit).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace wrdfrq {

inline constexpr int kLineNumberWidth = 4;

// Lays the text into `out` and returns it. Lines are counted from 1; other
// numbers go through the general number formatting.
std::string_view line_number_text(std::int64_t line, std::array<char, kLineNumberWidth>& out);

}  // namespace wrdfrq
