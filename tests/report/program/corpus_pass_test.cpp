// The plain report's pass over the words table: walked in ranges side by
// side, it gives what the stream read in order gives, to the byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "corpus/run_tables.h"
#include "files/temp_directory.h"
#include "report/list_lines.h"
#include "report/program/corpus_pass.h"
#include "report/render/word_table.h"

namespace wrdfrq::report {
namespace {

struct Rows : TableSink {
  std::string text;
  void add_row(std::string_view cells) override {
    text += cells;
    text += '\n';
  }
};

// What a pass gives, as text: the word table's rows (every dispersion
// figure), MATTR, the tokens, the strips of the plotted words, or why not.
std::string pass_outcome(const std::string& list_text, const std::string& directory, unsigned ranges) {
  FrequencyList list = testing::parsed_list(list_text);
  CorpusRequest request;
  request.directory = directory;
  request.ranges = ranges;
  const CorpusReading reading = read_corpus_figures(list, request);
  if (!reading.figures) return "refused: " + reading.problem;
  const CorpusFigures& figures = *reading.figures;
  Rows rows;
  WordDecoder words(WordEncoding::utf8);
  write_word_table(rows, list, figures.tokens(), words, &figures, nullptr);
  std::string outcome = rows.text + "tokens " + std::to_string(figures.tokens()) + "\nmattr ";
  outcome += figures.mattr() ? std::to_string(*figures.mattr()) : "none";
  for (const ListEntry& entry : list.entries())
    if (const std::vector<bool>* strip = figures.strip_of(list.word(entry))) {
      outcome += "\nstrip " + std::string(list.word(entry)) + " ";
      for (bool tick : *strip) outcome += tick ? '|' : '.';
    }
  return outcome;
}

class CorpusPassTest : public ::testing::Test {
 protected:
  // A generated text: words of a skewed vocabulary, empty words, lines
  // without words; the list leaves out the words beginning with "s" (as
  // stop words), which stay tokens of the text.
  void put_text(std::size_t line_count, std::uint32_t seed) {
    std::mt19937 random(seed);
    lines_.assign(line_count, "");
    for (std::string& line : lines_) {
      const int length = static_cast<int>(random() % 16);
      for (int w = 0; w < length; ++w) {
        if (!line.empty()) line += random() % 12 == 0 ? "  " : " ";
        const std::uint32_t rank = static_cast<std::uint32_t>(random() % 64) * (random() % 64) / 64;
        line += (rank % 7 == 3 ? "s" : "w") + std::to_string(rank);
      }
    }
    const corpus::testing::RunTables tables = corpus::testing::run_tables(lines_);
    corpus::testing::write_file(dir_ / "TEXT.dbf", tables.base);
    corpus::testing::write_file(dir_ / "words.dbf", tables.words);
    words_ = tables.words;
    std::map<std::string, std::uint32_t> counts;
    for (const std::string& line : lines_)
      cut_words(line, [&](std::string_view word) {
        if (!word.empty() && word[0] != 's') ++counts[std::string(word)];
      });
    std::vector<std::pair<std::uint32_t, std::string>> ranked;
    for (const auto& [word, count] : counts) ranked.emplace_back(count, word);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    list_.clear();
    for (const auto& [count, word] : ranked) list_ += testing::list_line(count, word);
    list_ += '\x1a';
  }
  std::vector<std::string> lines_;
  std::string list_, words_;
  wrdfrq::testing::TempDirectory dir_;
};

// One range, a few, many, a line each, more ranges than lines: the same
// rows, MATTR and strips as the stream read in order, whichever line lies
// at a range's edge (five texts of different cuts).
TEST_F(CorpusPassTest, RangesGiveWhatTheStreamInOrderGives) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    put_text(240 + seed * 7, seed);
    const std::string in_order = pass_outcome(list_, dir_.path(), 1);
    ASSERT_EQ(in_order.find("refused"), std::string::npos) << in_order;
    ASSERT_NE(in_order.find("\nstrip "), std::string::npos);
    for (unsigned ranges : {2u, 3u, 4u, 9u, 240u, 1000u}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(ranges) + " ranges");
      EXPECT_EQ(pass_outcome(list_, dir_.path(), ranges), in_order);
    }
  }
}

// A list of another count and a record of another line: refused with the
// same words either way.
TEST_F(CorpusPassTest, RangesRefuseWithTheWordsOfTheStreamInOrder) {
  put_text(300, 9);
  std::string other_list = list_;
  other_list.replace(0, 6, "     1");  // the first word's count
  const std::string refused = pass_outcome(other_list, dir_.path(), 1);
  EXPECT_NE(refused.find("refused: the list gives"), std::string::npos) << refused;
  EXPECT_EQ(pass_outcome(other_list, dir_.path(), 4), refused);

  std::string words = words_;
  const std::size_t record = words.size() - 1 - 60 * 30;  // a record near the end
  words.replace(record + 1, 6, "9999  ");
  corpus::testing::write_file(dir_ / "words.dbf", words);
  const std::string misnumbered = pass_outcome(list_, dir_.path(), 1);
  EXPECT_NE(misnumbered.find("has NR \"9999  \""), std::string::npos) << misnumbered;
  for (unsigned ranges : {2u, 4u, 300u}) EXPECT_EQ(pass_outcome(list_, dir_.path(), ranges), misnumbered) << ranges;
}

}  // namespace
}  // namespace wrdfrq::report
