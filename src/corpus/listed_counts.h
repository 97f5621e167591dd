// Whether a words table belongs to a word list, and the true counts of the
// listed words: every listed word is counted in the table, and the counts
// the list shows must agree. A count the list could not show (too wide for
// its six columns, "******") is then known from the table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/corpus.h"

namespace wrdfrq::corpus {

struct ListedWord {
  std::string_view word;                // as the list holds it (at most 50 bytes)
  std::optional<std::uint32_t> count;   // none: the list shows "******"
};

// The first listed word whose shown count differs from `counts` (the
// table's, one per listed word), or none.
std::optional<std::size_t> first_differing(std::span<const ListedWord> words, std::span<const std::uint64_t> counts);

struct ListedCounts {
  std::vector<std::uint64_t> counts;  // per listed word, from the table
  // Why the counts are not known, or the table is not the list's; empty
  // when they are true.
  std::string problem;
  // The listed word that showed the table is not the list's.
  std::optional<std::size_t> differing;
  bool ok() const { return problem.empty(); }
};

// Counts the listed words in the words table of `directory` (the list's).
// The problem names the table, or, for a count that differs, says "the
// listed word" with both counts; a caller that shows words its own way
// builds its message from `differing`.
ListedCounts count_listed_words(const std::string& directory, std::span<const ListedWord> words,
                                FileSystem* files = nullptr);

// The message for a listed word whose count differs, with the word as the
// caller shows it.
std::string differing_count_message(std::string_view shown_word, std::optional<std::uint32_t> listed,
                                    std::uint64_t counted, const std::string& words_table);

}  // namespace wrdfrq::corpus
