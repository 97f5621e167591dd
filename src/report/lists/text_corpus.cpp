/*
 * Merges several word lists into one corpus list and keeps, beside it, a table of each readable
 * word's count per text. combine first gathers totals by word in a map, then writes the words out
 * in byte order, building the list's entries and the table in the same pass. counts_of later finds
 * a word's row through its offset in the combined bytes, which links the two.
 */
#include "report/lists/text_corpus.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace wrdfrq::report {

namespace {

struct CorpusWord {
  // 64 bits, so that the sum can pass the 32-bit limit and be noticed.
  std::uint64_t total = 0;
  bool wide = false;
  std::vector<std::uint32_t> counts;
};

}  // namespace

TextCorpus TextCorpus::combine(const std::vector<const FrequencyList*>& texts) {
  // The keys are views into the input lists' bytes, so those lists must stay alive and unchanged
  // until combine returns.
  std::unordered_map<std::string_view, CorpusWord> words;
  std::vector<std::string_view> order;
  std::size_t lines = 0;
  // Finds or adds a word. A new one gets a zero for every text, so texts without it need no
  // further step. The reference stays good as the map grows, because unordered_map does not move
  // its elements.
  auto word_of = [&](std::string_view word) -> CorpusWord& {
    auto [at, added] = words.try_emplace(word);
    if (added) {
      at->second.counts.assign(texts.size(), 0);
      order.push_back(word);
    }
    return at->second;
  };
  for (std::size_t j = 0; j < texts.size(); ++j) {
    const FrequencyList& text = *texts[j];
    lines += text.line_count();
    for (const ListEntry& entry : text.entries()) {
      CorpusWord& word = word_of(text.word(entry));
      word.total += entry.count;
      // Adds up, since a word may occur more than once in one text. The cap never reaches the
      // table: a text's sum above the limit puts the total above it too, and the word is then set
      // apart as wide.
      word.counts[j] = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(std::uint64_t{word.counts[j]} + entry.count, std::numeric_limits<std::uint32_t>::max()));
    }
    for (const ListEntry& entry : text.wide_count_entries()) word_of(text.word(entry)).wide = true;
  }

  // Equal counts in the byte order of their words, as the program ranks a
  // list.
  std::sort(order.begin(), order.end());
  TextCorpus corpus;
  corpus.texts_ = texts.size();
  ListBytes bytes;
  std::vector<ListEntry> entries, wide;
  for (std::string_view word : order) {
    const CorpusWord& counted = words[word];
    // For example, 3,000,000,000 and 2,000,000,000 make 5,000,000,000, beyond 4,294,967,295. One
    // unreadable count is enough as well, whatever the other texts hold.
    const bool too_wide = counted.wide || counted.total > std::numeric_limits<std::uint32_t>::max();
    assert(bytes.size() + word.size() <= std::numeric_limits<std::uint32_t>::max());
    const ListEntry entry{static_cast<std::uint32_t>(bytes.size()),
                          too_wide ? 0 : static_cast<std::uint32_t>(counted.total),
                          static_cast<std::uint8_t>(word.size())};
    // Wide words store their bytes too, as both kinds of entry point into the same storage.
    bytes.insert(bytes.end(), word.begin(), word.end());
    if (too_wide) {
      wide.push_back(entry);
      continue;
    }
    entries.push_back(entry);
    // Offset and row are added together, so row n of counts_ belongs to offsets_[n]; the offsets
    // rise because the bytes only grow.
    corpus.offsets_.push_back(entry.word_offset);
    corpus.counts_.insert(corpus.counts_.end(), counted.counts.begin(), counted.counts.end());
  }
  corpus.list_ = FrequencyList::assemble(std::move(bytes), std::move(entries), lines, std::move(wide));
  return corpus;
}

std::span<const std::uint32_t> TextCorpus::counts_of(const ListEntry& entry) const {
  // Searched by offset and not by the entry's place in the list, so the list's order does not
  // matter. With 3 texts, the word at index 2 has its counts at 6, 7 and 8.
  const auto at = std::lower_bound(offsets_.begin(), offsets_.end(), entry.word_offset);
  assert(at != offsets_.end() && *at == entry.word_offset);
  return std::span<const std::uint32_t>(counts_).subspan(static_cast<std::size_t>(at - offsets_.begin()) * texts_,
                                                         texts_);
}

}  // namespace wrdfrq::report
