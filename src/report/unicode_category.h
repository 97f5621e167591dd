// The Unicode general category of a code point, from a table generated out of
// the Unicode Character Database (tools/gen_unicode_category.py); the version
// it was made from is kUnicodeVersion.
#pragma once

#include <cstdint>

namespace wrdfrq::report {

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

// Punctuation, symbols, separators, control and format characters. Private
// use and unassigned code points count as word characters: they are someone's
// letters.
bool is_non_word(char32_t cp);

// Characters with no visible shape of their own: control and format
// characters, the line and paragraph separators, and every space but U+0020.
bool is_shown_as_code(char32_t cp);

}  // namespace wrdfrq::report
