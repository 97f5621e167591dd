// Which characters a word is not made of, which have no visible shape, and
// how many cells a character takes in a terminal: rules over the general
// categories and widths of src/unicode/unicode_category.h.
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

// The cells a character takes in a terminal: none for a mark that joins the
// character before it (Mn, Me), a control or a format character (but the
// soft hyphen, which terminals show); two for an East Asian wide or
// fullwidth character; one for every other.
int terminal_cells(char32_t cp);

}  // namespace wrdfrq
