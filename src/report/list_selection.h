// What is set apart in a list before its figures: the words that are not
// words (punctuation, symbols, spaces, controls), and the tokens that tell
// of a text never segmented into words.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "report/frequency_list.h"
#include "report/report_content.h"
#include "report/word_display.h"

namespace wrdfrq::report {

// A word all of whose characters are of the general categories P*, S*, Zs,
// Zl, Zp, Cc or Cf; private-use and unassigned characters, and bytes that
// did not decode, are word characters. In a list shown as bytes: a word made
// only of ASCII punctuation, symbols and controls.
bool is_non_word_word(const std::vector<WordUnit>& units, WordEncoding encoding);

// Counts the non-word words; with `words_only` also takes them out of the
// list, so that every figure, plot, table and export goes without them.
// Counts too the tokens of the words kept that have kLongWordCharacters or
// more CJK characters or fill the 50-byte field. One decoding of each word.
ListSelection select_words(FrequencyList& list, WordEncoding encoding, bool words_only);

}  // namespace wrdfrq::report
