// The word-cutting rule: where a line's words begin and end.
#include <gtest/gtest.h>

#include <random>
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
  for (const Case& c : cases) {
    EXPECT_EQ(words_of(c.line), c.words) << '"' << c.line << '"';
    const CutWordCount counted = count_cut_words(c.line);
    EXPECT_EQ(counted.words, c.words.size()) << '"' << c.line << '"';
  }
}

// The count without the words against the words cut, over generated lines
// of blanks, runs of them, other bytes and long words, at their ends too.
TEST(WordCutting, CountingAgreesWithCutting) {
  std::mt19937 random(27);
  const char bytes[] = {' ', ' ', ' ', 'a', 'b', '\t', '\0', '\xff'};
  for (int n = 0; n < 20000; ++n) {
    std::string line(random() % (n % 100 == 0 ? 3600 : 70), ' ');
    for (char& c : line) c = bytes[random() % sizeof bytes];
    if (n % 7 == 0) line.append(random() % 40, ' ');
    if (n % 11 == 0) line.insert(0, std::string(random() % 90, 'w'));
    std::uint32_t words = 0, non_empty = 0;
    cut_words(line, [&](std::string_view word) {
      ++words;
      non_empty += !word.empty();
    });
    const CutWordCount counted = count_cut_words(line);
    ASSERT_EQ(counted.words, words) << n;
    ASSERT_EQ(counted.non_empty, non_empty) << n;
  }
}

}  // namespace
}  // namespace wrdfrq
