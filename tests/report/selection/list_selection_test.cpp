#include "report/selection/list_selection.h"

#include <gtest/gtest.h>

#include "report/list_lines.h"
#include "report/render/report_content.h"

namespace wrdfrq::report {
namespace {

using testing::bytes_of;

std::string utf8(std::initializer_list<char32_t> code_points) {
  std::string text;
  for (char32_t cp : code_points) append_utf8(text, cp);
  return text;
}

FrequencyList read_list(const std::string& file) {
  ListReading reading = parse_frequency_list(bytes_of(file));
  EXPECT_TRUE(reading.ok()) << reading.error.detail;
  return std::move(reading.list);
}

TEST(ListSelection, WhichWordsAreNotWords) {
  struct Case {
    std::string word;
    WordEncoding encoding;
    bool non_word;
  };
  const std::vector<Case> cases = {
      {utf8({0xFF0C}), WordEncoding::utf8, true},             // ， fullwidth comma (Po)
      {utf8({0x3002, 0x300C}), WordEncoding::utf8, true},     // 。「 (Po, Ps)
      {"...", WordEncoding::utf8, true},
      {"$+", WordEncoding::utf8, true},                       // Sc, Sm
      {utf8({0x1F600}), WordEncoding::utf8, true},            // an emoji is a symbol (So)
      {utf8({0x3000}), WordEncoding::utf8, true},             // ideographic space (Zs)
      {utf8({0x200B, 0x2028}), WordEncoding::utf8, true},     // Cf, Zl
      {"\t", WordEncoding::utf8, true},                       // Cc
      {utf8({0x4E2D}), WordEncoding::utf8, false},            // 中
      {"a.", WordEncoding::utf8, false},
      {"3", WordEncoding::utf8, false},                       // a digit is a word
      {utf8({0xE000}), WordEncoding::utf8, false},            // private use
      {utf8({0x31350}), WordEncoding::utf8, false},           // an ideograph newer than the table
      {utf8({0xFF0C}) + "\xe4\xb8", WordEncoding::utf8, false},  // a cut character is part of a word
      {"!?", WordEncoding::escaped_bytes, true},
      {"\x7f-", WordEncoding::escaped_bytes, true},
      {"\x80!", WordEncoding::escaped_bytes, false},          // bytes of 128 or more may be letters
      {"a!", WordEncoding::escaped_bytes, false},
      {"\xa3\xac", WordEncoding::gb18030, true},              // ， in GB18030
      {"\xd6\xd0", WordEncoding::gb18030, false},             // 中
  };
  for (const Case& c : cases) {
    WordDecoder decoder(c.encoding);
    EXPECT_EQ(is_non_word_word(decoder.decode(c.word), c.encoding), c.non_word) << word_plain(c.word, c.encoding);
  }
}

TEST(ListSelection, WordsOnlyTakesThemOutAndTheRanksCloseUp) {
  const std::string comma = utf8({0xFF0C}), stop = utf8({0x3002});
  const std::string file = testing::list_file({{10, utf8({0x7684})}, {8, comma}, {5, stop}, {3, utf8({0x732B})}, {1, "!?"}});
  FrequencyList counted = read_list(file);
  ListSelection kept = select_words(counted, WordEncoding::utf8, false);
  EXPECT_FALSE(kept.words_only);
  EXPECT_EQ(kept.non_word_tokens, 14u);
  EXPECT_EQ(kept.non_word_types, 3u);
  EXPECT_EQ(counted.entries().size(), 5u);  // counted, not taken out

  FrequencyList filtered = read_list(file);
  ListSelection left_out = select_words(filtered, WordEncoding::utf8, true);
  EXPECT_TRUE(left_out.words_only);
  EXPECT_EQ(left_out.non_word_tokens, 14u);
  EXPECT_EQ(left_out.non_word_types, 3u);
  ASSERT_EQ(filtered.entries().size(), 2u);
  EXPECT_EQ(filtered.word(1), utf8({0x732B}));  // rank 2 now
  EXPECT_EQ(filtered.ranked_counts(), (std::vector<std::uint32_t>{10, 3}));
  EXPECT_EQ(filtered.line_count(), 5u);
}

// The CJK characters of the tokens, and those standing in words of eight
// or more: seven Han characters x 9 tokens = 63, seven and a kana x 4 = 32
// (long), none in the rest; a word of Latin letters that fills its field is
// no longer counted. In a list shown as bytes no character is CJK.
TEST(ListSelection, CjkCharactersAndThoseInLongWords) {
  std::string seven, eight;
  for (int i = 0; i < 7; ++i) seven += utf8({0x4E00 + static_cast<char32_t>(i)});
  eight = seven + utf8({0x3042});  // a kana counts as CJK
  const std::string full(50, 'x');
  const std::string punctuation_field(50, '-');
  const std::string file =
      testing::list_file({{9, seven}, {4, eight}, {3, punctuation_field}, {2, full}, {1, "abcdefghij"}});
  FrequencyList list = read_list(file);
  ListSelection all = select_words(list, WordEncoding::utf8, false);
  EXPECT_EQ(all.cjk_characters, 95u);
  EXPECT_EQ(all.cjk_in_long_words, 32u);
  FrequencyList words = read_list(file);
  ListSelection kept = select_words(words, WordEncoding::utf8, true);
  EXPECT_EQ(kept.cjk_characters, 95u);
  EXPECT_EQ(kept.cjk_in_long_words, 32u);
  FrequencyList bytes = read_list(file);
  EXPECT_EQ(select_words(bytes, WordEncoding::escaped_bytes, false).cjk_characters, 0u);

  // At least 30% of the CJK characters: 3 of 10 is, 299 of 1,000 is not; a
  // list without CJK characters never is.
  ReportedList at{&list, "l", WordEncoding::utf8, {}, {}};
  at.selection.cjk_characters = 10;
  at.selection.cjk_in_long_words = 3;
  EXPECT_TRUE(looks_unsegmented(at));
  at.selection.cjk_characters = 1000;
  at.selection.cjk_in_long_words = 299;
  EXPECT_FALSE(looks_unsegmented(at));
  at.selection.cjk_characters = 0;
  at.selection.cjk_in_long_words = 0;
  EXPECT_FALSE(looks_unsegmented(at));
}

}  // namespace
}  // namespace wrdfrq::report
