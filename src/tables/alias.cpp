/*
 * Makes aliases from file names and tests alias text by ASCII rules; making one does not test it,
 * so the result can be empty or illegal.
 */
#include "tables/alias.h"

#include "files/file_name.h"
#include "values/bytes.h"

namespace wrdfrq {

namespace {
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string alias_from_file_name(std::string_view file_name) {
  std::string alias = ascii_upper(split_name(file_name).base);
  while (!alias.empty() && alias.back() == ' ') alias.pop_back();
  // Blanks were cut before the length, so a shortened name can still end in one.
  if (alias.size() > kMaxAliasLength) alias.resize(kMaxAliasLength);
  return alias;
}

bool alias_is_legal(std::string_view alias) {
  if (alias.empty() || !(is_letter(alias[0]) || alias[0] == '_')) return false;
  for (char c : alias.substr(1))
    if (!(is_letter(c) || is_digit(c) || c == '_')) return false;
  return true;
}

bool alias_is_reserved(std::string_view alias) {
  // "M" needs its own test because the area letters stop at K.
  return area_letter_number(alias) != 0 || alias == "M" || alias == "m";
}

int area_letter_number(std::string_view text) {
  if (text.size() != 1) return 0;
  const char c = ascii_upper(text[0]);
  return (c >= 'A' && c <= 'K') ? c - 'A' + 1 : 0;
}

}  // namespace wrdfrq
