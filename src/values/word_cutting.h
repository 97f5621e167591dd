// The one rule that cuts a line of text into words, shared by the split
// stage (which writes each word to the words table) and by everything that
// reads the words table back and must know where its words came from.
//
// A line is cut at every blank after its trailing blanks are dropped: each
// blank that follows a blank or begins the line gives an empty word, and the
// cutting goes on while the rest of the line holds any byte other than a
// blank. A word longer than the words table's WORD field is cut to its
// width. A line that is empty or all blanks gives no word at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "values/value.h"

namespace wrdfrq {

// The width of WORD in the words table: the longest word kept.
inline constexpr std::size_t kCutWordWidth = 50;

// Calls on_word(std::string_view) for each word of line, in order.
template <class OnWord>
void cut_words(std::string_view line, OnWord&& on_word) {
  constexpr char kCutBlank = ' ';
  std::string_view rest = trim_trailing_blanks(line);
  // Invariant: rest is empty or ends with a byte other than a blank, so
  // every cut leaves either nothing or a rest with a word in it.
  while (!rest.empty()) {
    std::size_t blank = rest.find(kCutBlank);
    std::string_view found = rest.substr(0, blank).substr(0, kCutWordWidth);
    rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
    on_word(found);
  }
}

// How many words, and how many of them not empty, cut_words gives `line`,
// counted without making them (for readers that only need the numbers):
// past the trailing blanks, a line with anything left gives one word more
// than it has blanks, and a non-empty word for each run of other bytes.
// The tests hold it to cut_words over generated lines.
struct CutWordCount {
  std::uint32_t words = 0, non_empty = 0;
};

inline CutWordCount count_cut_words(std::string_view line) {
  constexpr char kCutBlank = ' ';
  const std::string_view kept = trim_trailing_blanks(line);
  if (kept.empty()) return {};
  const char* at = kept.data();
  std::uint32_t blanks = 0, runs = at[0] != kCutBlank;
  // Over indexes, with no byte carried from one step to the next, so that
  // the compiler can vectorise it.
  for (std::size_t i = 1; i < kept.size(); ++i) {
    blanks += at[i - 1] == kCutBlank;
    runs += (at[i] != kCutBlank) & (at[i - 1] == kCutBlank);
  }
  return {blanks + 1, runs};  // kept's last byte is no blank
}

}  // namespace wrdfrq
