// Several texts' lists described as one corpus: the words of all, counts
// summed by word, and each word's count in each text kept for its range and
// dispersion (report/figures/dispersion.h). Words are one word when their
// bytes are equal: the lists are brought to UTF-8 first when all are text
// (report/lists/list_encoding.h), else compared as they are. A word whose
// count is asterisks in any text, or whose counts sum beyond 32 bits, is
// counted ****** in the corpus and left out of its figures, as in a list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "report/lists/frequency_list.h"

namespace wrdfrq::report {

class TextCorpus {
 public:
  // The lists, each a text, in the order given.
  static TextCorpus combine(const std::vector<const FrequencyList*>& texts);

  FrequencyList& list() { return list_; }
  const FrequencyList& list() const { return list_; }
  std::size_t texts() const { return texts_; }
  // The counts in each text of a readable word of the combined list (found
  // by its word, which the list keeps at one place whatever is set apart).
  std::span<const std::uint32_t> counts_of(const ListEntry& entry) const;

 private:
  FrequencyList list_;
  std::size_t texts_ = 0;
  std::vector<std::uint32_t> offsets_;  // the readable words' offsets, rising
  std::vector<std::uint32_t> counts_;   // texts_ a word, in the order of offsets_
};

}  // namespace wrdfrq::report
