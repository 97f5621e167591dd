// The Unicode general category of a code point, whether it is a CJK
// character and whether it is East Asian wide, looked up in the table generated out of the Unicode Character
// Database (src/unicode/character_classes.inc, by tools/gen_unicode_tables.py);
// the version it was made from is kUnicodeVersion. wrdfrq-segment reads the
// same table (src/unicode/character_classes.py).
#pragma once

#include <cstdint>

namespace wrdfrq {

enum class GeneralCategory : std::uint8_t {
  Lu, Ll, Lt, Lm, Lo,          // letters
  Mn, Mc, Me,                  // marks
  Nd, Nl, No,                  // numbers
  Pc, Pd, Ps, Pe, Pi, Pf, Po,  // punctuation
  Sm, Sc, Sk, So,              // symbols
  Zs, Zl, Zp,                  // separators
  Cc, Cf, Cs, Co, Cn           // control, format, surrogate, private use, unassigned
};

inline constexpr char32_t kMaxCodePoint = 0x10FFFF;
extern const char* const kUnicodeVersion;

// Cn for a code point the data does not assign and for one beyond U+10FFFF.
GeneralCategory general_category(char32_t code_point);

// Han ideographs and radicals, kana, bopomofo and Hangul syllables: the
// characters a character frequency list counts one by one.
bool is_cjk_character(char32_t code_point);

// East Asian Width W or F: two cells in a terminal.
bool is_east_asian_wide(char32_t code_point);

}  // namespace wrdfrq
