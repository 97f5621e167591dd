/*
 * Checks how several parsed lists are combined into one corpus list that also keeps each word's
 * count in each text. The first test follows sums, ranking and per-text counts; the second follows
 * words that end up without a usable count.
 */
#include "report/lists/text_corpus.h"

#include <gtest/gtest.h>

#include "report/list_lines.h"

namespace wrdfrq::report {
namespace {

TEST(TextCorpus, CountsAreSummedByWordAndKeptPerText) {
  FrequencyList a = testing::parsed_list(testing::list_file({{10, "the"}, {6, "cat"}, {2, "dog"}}));
  FrequencyList b = testing::parsed_list(testing::list_file({{30, "the"}, {4, "dog"}, {1, "eel"}}));
  FrequencyList c = testing::parsed_list(testing::list_file({{6, "ant"}}));
  // The order of the pointers fixes the order of the per-text counts below: a, b, c.
  TextCorpus corpus = TextCorpus::combine({&a, &b, &c});
  const FrequencyList& list = corpus.list();
  EXPECT_EQ(corpus.texts(), 3u);
  // the 40, then ant, cat and dog at 6 in the words' byte order, eel 1.
  std::vector<std::pair<std::string, std::uint32_t>> words;
  for (const ListEntry& entry : list.entries()) words.emplace_back(list.word(entry), entry.count);
  EXPECT_EQ(words, (std::vector<std::pair<std::string, std::uint32_t>>{
                       {"the", 40}, {"ant", 6}, {"cat", 6}, {"dog", 6}, {"eel", 1}}));
  auto counts = [&](std::size_t rank) {
    const auto span = corpus.counts_of(list.entries()[rank]);
    return std::vector<std::uint32_t>(span.begin(), span.end());
  };
  // A text without the word still has its place, holding 0, so the position in the span identifies
  // the text.
  EXPECT_EQ(counts(0), (std::vector<std::uint32_t>{10, 30, 0}));
  EXPECT_EQ(counts(1), (std::vector<std::uint32_t>{0, 0, 6}));
  EXPECT_EQ(counts(3), (std::vector<std::uint32_t>{2, 4, 0}));
  // The lines of the three inputs, 3 + 3 + 1, not the five distinct words.
  EXPECT_EQ(list.line_count(), 7u);
}

// A word counted ****** in one text has no count in the corpus either; so a
// word whose counts add up beyond 32 bits.
TEST(TextCorpus, AWordCountedAsAsterisksAnywhereIsSoInTheCorpus) {
  FrequencyList a = testing::parsed_list(testing::list_line_with_field("******", "the") + testing::list_line(3, "cat") +
                              testing::list_line(999999, "big") + "\x1a");
  FrequencyList b = testing::parsed_list(testing::list_file({{500, "the"}, {2, "cat"}}));
  std::vector<const FrequencyList*> texts = {&a, &b};
  // The same list counts again each time it is repeated. 4,294 copies would still fit, at
  // 4,293,995,706; the 4,295th passes the limit.
  for (int i = 0; i < 4300; ++i) texts.push_back(&a);  // big: 4,301 x 999,999 > 4,294,967,295
  TextCorpus corpus = TextCorpus::combine(texts);
  ASSERT_EQ(corpus.list().entries().size(), 1u);
  EXPECT_EQ(corpus.list().word(0), "cat");
  // 4,301 copies of a give 3 each and b gives 2, together 12,905.
  EXPECT_EQ(corpus.list().count(0), 3u * 4301 + 2);
  std::vector<std::string> wide;
  for (const ListEntry& entry : corpus.list().wide_count_entries()) wide.emplace_back(corpus.list().word(entry));
  EXPECT_EQ(wide, (std::vector<std::string>{"big", "the"}));
}

}  // namespace
}  // namespace wrdfrq::report
