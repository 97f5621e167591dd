/*
 * Judges decoded words by their characters, to count or take out non-words and to measure text
 * that was not split into words. select_words and unsegmented_tokens each make their own
 * WordDecoder and go through the list's entries, adding up token counts. Both depend on the
 * encoding, because in a list shown as bytes only ASCII characters can be judged.
 */
#include "report/list_selection.h"

#include <algorithm>

#include "report/unicode_category.h"

namespace wrdfrq::report {

namespace {

// ASCII punctuation and symbols: the printable characters that are neither
// letters nor digits; and the controls.
bool is_ascii_non_word(char32_t c) {
  // Values from 0x80 up give false, so one such value makes the whole word count as a word.
  const bool letter_or_digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return c < 0x80 && !letter_or_digit;
}

}  // namespace

bool is_non_word_word(const std::vector<WordUnit>& units, WordEncoding encoding) {
  // all_of is true for an empty range, so without this line a word of no units would count as a
  // non-word.
  if (units.empty()) return false;
  return std::all_of(units.begin(), units.end(), [&](const WordUnit& unit) {
    if (unit.is_byte) return false;
    return encoding == WordEncoding::escaped_bytes ? is_ascii_non_word(unit.value) : is_non_word(unit.value);
  });
}

bool is_cjk_character(char32_t cp) {
  return (cp >= 0x3040 && cp <= 0x30FF) ||    // hiragana, katakana
         (cp >= 0x3400 && cp <= 0x4DBF) ||    // extension A
         (cp >= 0x4E00 && cp <= 0x9FFF) ||    // unified ideographs
         (cp >= 0xAC00 && cp <= 0xD7AF) ||    // Hangul syllables
         (cp >= 0xF900 && cp <= 0xFAFF) ||    // compatibility ideographs
         (cp >= 0x20000 && cp <= 0x3FFFF);    // the supplementary ideographic planes
}

ListSelection select_words(FrequencyList& list, WordEncoding encoding, bool words_only) {
  ListSelection selection;
  selection.words_only = words_only;
  WordDecoder decoder(encoding);
  auto non_word = [&](const ListEntry& entry) {
    return is_non_word_word(decoder.decode(list.word(entry)), encoding);
  };
  for (const ListEntry& entry : list.entries())
    if (non_word(entry)) {
      selection.non_word_tokens += entry.count;
      ++selection.non_word_types;
    }
  // Removal comes after the counting, so the non-word figures are the same whether or not the
  // words stay.
  if (words_only) list.retain([&](const ListEntry& entry) { return !non_word(entry); });
  return selection;
}

std::uint64_t unsegmented_tokens(const FrequencyList& list, WordEncoding encoding) {
  WordDecoder decoder(encoding);
  std::uint64_t tokens = 0;
  for (const ListEntry& entry : list.entries()) {
    bool unsegmented = entry.word_length == kWordColumns;
    // A CJK character takes at least two bytes in GB18030 and three in UTF-8, so a shorter word
    // cannot hold kLongWordCharacters of them and need not be decoded.
    if (!unsegmented && encoding != WordEncoding::escaped_bytes && entry.word_length >= kLongWordCharacters * 2) {
      std::size_t cjk = 0;
      for (const WordUnit& unit : decoder.decode(list.word(entry)))
        if (!unit.is_byte && is_cjk_character(unit.value)) ++cjk;
      unsegmented = cjk >= kLongWordCharacters;
    }
    if (unsegmented) tokens += entry.count;
  }
  return tokens;
}

}  // namespace wrdfrq::report
