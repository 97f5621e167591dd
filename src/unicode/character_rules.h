// Which characters a word is not made of, and which have no visible shape:
// rules over the general categories of src/unicode/unicode_category.h.
#pragma once

#include "unicode/unicode_category.h"

namespace wrdfrq {

// Punctuation, symbols, separators, control and format characters. Private
// use and unassigned code points count as word characters: they are someone's
// letters.
bool is_non_word(char32_t cp);

// Characters with no visible shape of their own: control and format
// characters, the line and paragraph separators, and every space but U+0020.
bool is_shown_as_code(char32_t cp);

}  // namespace wrdfrq
