// What is set apart in a list before its figures: the words that are not
// words (punctuation, symbols, spaces, controls), and the tokens that tell
// of a text never segmented into words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "report/lists/frequency_list.h"
#include "report/lists/word_display.h"

namespace wrdfrq::report {

// What was set apart from a list before its figures.
struct ListSelection {
  bool words_only = false;
  // With --words-only: what was left out; without: what would be.
  std::uint64_t non_word_tokens = 0, non_word_types = 0;
  // The CJK characters of the tokens of the figures (each word's times its
  // count), and those of them that stand in words of kLongWordCharacters
  // or more CJK characters.
  std::uint64_t cjk_characters = 0, cjk_in_long_words = 0;
};

// A word of this many CJK characters or more is one of an unsegmented text.
inline constexpr std::size_t kLongWordCharacters = 8;

// A word all of whose characters are of the general categories P*, S*, Zs,
// Zl, Zp, Cc or Cf; private-use and unassigned characters, and bytes that
// did not decode, are word characters. In a list shown as bytes: a word made
// only of ASCII punctuation, symbols and controls.
bool is_non_word_word(const std::vector<WordUnit>& units, WordEncoding encoding);

// Counts the non-word words; with `words_only` also takes them out of the
// list, so that every figure, plot, table and export goes without them.
// Counts too the CJK characters of the words kept, and those in words of
// kLongWordCharacters or more of them. One decoding of each word.
ListSelection select_words(FrequencyList& list, WordEncoding encoding, bool words_only);

}  // namespace wrdfrq::report
