// Aliases: the names under which work areas are known. An open table gets
// the upper-case name part of its file name.
#pragma once

#include <string>
#include <string_view>

namespace wrdfrq {

inline constexpr std::size_t kMaxAliasLength = 63;

// The name part (no directory, no extension), upper case, trailing blanks
// cut, at most 63 characters.
std::string alias_from_file_name(std::string_view file_name);
// A letter or "_" first, then letters, digits and "_" only.
bool alias_is_legal(std::string_view alias);
// The one-letter names "A".."K" and "M" always name work areas.
bool alias_is_reserved(std::string_view alias);
// "A".."K" in either case select work areas 1..11; 0 for any other text.
int area_letter_number(std::string_view text);

}  // namespace wrdfrq
