// The word-cutting rule: where a line's words begin and end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "values/word_cutting.h"

namespace wrdfrq {
namespace {

std::vector<std::string> words_of(std::string_view line) {
  std::vector<std::string> words;
  cut_words(line, [&](std::string_view word) { words.emplace_back(word); });
  return words;
}

TEST(WordCutting, TableOfLines) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  const std::string long_word(60, 'x');
  const Case cases[] = {
      {"", {}},
      {"     ", {}},
      {"a", {"a"}},
      {"a b  c", {"a", "b", "", "c"}},       // two blanks give an empty word
      {"  a", {"", "", "a"}},                // leading blanks each give one
      {"a b   ", {"a", "b"}},                // trailing blanks give none
      {"\t\x01 x", {"\t\x01", "x"}},         // only the blank cuts
      {long_word + " y", {std::string(50, 'x'), "y"}},  // cut to the field's width
  };
  for (const Case& c : cases) EXPECT_EQ(words_of(c.line), c.words) << '"' << c.line << '"';
}

}  // namespace
}  // namespace wrdfrq
