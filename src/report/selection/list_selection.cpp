/*
 * Tells words from non-words and totals the CJK characters of the entries that go into the
 * figures. One pass decodes each entry, notes the verdict and adds to the totals; with
 * `words_only` the list is then cut down by those verdicts.
 */
#include "report/selection/list_selection.h"

#include <algorithm>

#include "unicode/character_rules.h"

namespace wrdfrq::report {

namespace {

// ASCII punctuation and symbols: the printable characters that are neither
// letters nor digits; and the controls.
bool is_ascii_non_word(char32_t c) {
  const bool letter_or_digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return c < 0x80 && !letter_or_digit;
}

}  // namespace

bool is_non_word_word(const std::vector<WordUnit>& units, WordEncoding encoding) {
  // all_of is true for an empty range, so without this an empty word would be a non-word.
  if (units.empty()) return false;
  return std::all_of(units.begin(), units.end(), [&](const WordUnit& unit) {
    if (unit.is_byte) return false;
    return encoding == WordEncoding::escaped_bytes ? is_ascii_non_word(unit.value) : is_non_word(unit.value);
  });
}

namespace {

std::uint64_t cjk_characters_of(const std::vector<WordUnit>& units) {
  std::uint64_t cjk = 0;
  for (const WordUnit& unit : units)
    if (!unit.is_byte && is_cjk_character(unit.value)) ++cjk;
  return cjk;
}

}  // namespace

ListSelection select_words(FrequencyList& list, WordEncoding encoding, bool words_only) {
  ListSelection selection;
  selection.words_only = words_only;
  WordDecoder decoder(encoding);
  // Indexed like entries(), so the list must not change before retain() gets these flags.
  std::vector<bool> word(list.entries().size());
  for (std::size_t i = 0; i < word.size(); ++i) {
    const ListEntry& entry = list.entries()[i];
    const std::vector<WordUnit>& units = decoder.decode(list.word(entry));
    word[i] = !is_non_word_word(units, encoding);
    if (!word[i]) {
      selection.non_word_tokens += entry.count;
      ++selection.non_word_types;
    }
    if (word[i] || !words_only) {
      const std::uint64_t cjk = cjk_characters_of(units) * entry.count;
      selection.cjk_characters += cjk;
      // Both sides carry the count, so the test is on the word's own characters: 9 of them counted
      // 3 times give 27 against 8 * 3 = 24.
      if (cjk >= kLongWordCharacters * std::uint64_t{entry.count}) selection.cjk_in_long_words += cjk;
    }
  }
  if (words_only)
    list.retain(word, [&](const ListEntry& entry) { return !is_non_word_word(decoder.decode(list.word(entry)), encoding); });
  return selection;
}

}  // namespace wrdfrq::report
