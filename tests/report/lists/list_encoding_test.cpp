/*
 * Checks how the encoding of a parsed list is settled, either detected from its words or given by
 * name. settle_encoding works on the list itself: it may replace the words by their UTF-8 form,
 * and it fills in the name of the encoding and the one the words are now shown in. It returns
 * false with a message when the name is unknown. UTF-8 and GB18030 words stay as they are, while
 * Big5 and Shift_JIS words are converted.
 */
#include "report/lists/list_encoding.h"

#include <gtest/gtest.h>

#include "report/list_lines.h"

namespace wrdfrq::report {
namespace {

// Takes the words counted ****** as well, after the ranked ones, so a conversion that skipped them
// would show.
std::vector<std::string> words_of(const FrequencyList& list) {
  std::vector<std::string> words;
  for (const ListEntry& entry : list.entries()) words.emplace_back(list.word(entry));
  for (const ListEntry& entry : list.wide_count_entries()) words.emplace_back(list.word(entry));
  return words;
}

// Big5: 房屋 A9D0 ABCE, 學校 BEC7 AED5, 中文 A4A4 A4E5, 詞頻 B5FC C057.
const std::string kHouseBig5 = "\xa9\xd0\xab\xce", kSchoolBig5 = "\xbe\xc7\xae\xd5",
                  kChineseBig5 = "\xa4\xa4\xa4\xe5", kFrequencyBig5 = "\xb5\xfc\xc0\x57";
// The same four words in UTF-8. Each takes 6 bytes against 4 in Big5, so a converted word does not
// fit in the place of the old one.
const std::string kHouse = "\xe6\x88\xbf\xe5\xb1\x8b", kSchool = "\xe5\xad\xb8\xe6\xa0\xa1",
                  kChinese = "\xe4\xb8\xad\xe6\x96\x87", kFrequency = "\xe8\xa9\x9e\xe9\xa0\xbb";

// GB18030 decodes 屋 and 校 to private-use characters: not GB18030, so
// Big5, and the words become UTF-8 (a word counted ****** too).
TEST(ListEncoding, ABig5ListIsDetectedAndReadAsUtf8) {
  FrequencyList list = testing::parsed_list(testing::list_line(5, kHouseBig5) + testing::list_line(3, kSchoolBig5) +
                                 testing::list_line(2, kChineseBig5) +
                                 testing::list_line_with_field("******", kFrequencyBig5) + "\x1a");
  ListEncoding encoding;
  std::string error;
  ASSERT_TRUE(settle_encoding(list, std::nullopt, encoding, error)) << error;
  EXPECT_EQ(encoding.name, "Big5");
  // The name tells what the list was written in, shown what its words hold after the conversion.
  EXPECT_EQ(encoding.shown, WordEncoding::utf8);
  EXPECT_EQ(words_of(list), (std::vector<std::string>{kHouse, kSchool, kChinese, kFrequency}));
  // Only the words change: counts, ranking and the number of lines stay as parsed.
  EXPECT_EQ(list.ranked_counts(), (std::vector<std::uint32_t>{5, 3, 2}));
  EXPECT_EQ(list.line_count(), 4u);
}

// Without such characters GB18030 decodes the bytes, and the list is taken
// for GB18030; --encoding says what it is.
TEST(ListEncoding, AGivenEncodingIsReadInWhateverTheBytesLookLike) {
  // Only the two words that GB18030 can decode as well. The file is parsed twice below because
  // settle_encoding may rewrite the words of the list it gets, and each call has to start from the
  // original bytes.
  const std::string file = testing::list_file({{4, kChineseBig5}, {1, kFrequencyBig5}});
  FrequencyList detected = testing::parsed_list(file);
  ListEncoding encoding;
  std::string error;
  ASSERT_TRUE(settle_encoding(detected, std::nullopt, encoding, error));
  EXPECT_EQ(encoding.name, "GB18030");
  EXPECT_EQ(encoding.shown, WordEncoding::gb18030);

  FrequencyList given = testing::parsed_list(file);
  ASSERT_TRUE(settle_encoding(given, std::string("BIG5"), encoding, error)) << error;
  // A given name is kept as the caller spelled it, here BIG5, where detection reports Big5.
  EXPECT_EQ(encoding.name, "BIG5");
  EXPECT_EQ(encoding.shown, WordEncoding::utf8);
  EXPECT_EQ(words_of(given), (std::vector<std::string>{kChinese, kFrequency}));
}

// Shift_JIS: 日本語 93FA 967B 8CEA, テキスト 8365 834C 8358 8367; a byte that
// does not decode (FF) is kept as it is.
TEST(ListEncoding, AShiftJisListWithTheEncodingGiven) {
  FrequencyList list = testing::parsed_list(testing::list_file(
      {{7, "\x93\xfa\x96\x7b\x8c\xea"}, {2, "\x83\x65\x83\x4c\x83\x58\x83\x67"}, {1, "a\xff"}}));
  ListEncoding encoding;
  std::string error;
  ASSERT_TRUE(settle_encoding(list, std::string("SHIFT_JIS"), encoding, error)) << error;
  EXPECT_EQ(encoding.name, "SHIFT_JIS");
  EXPECT_EQ(words_of(list), (std::vector<std::string>{"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
                                                      "\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88", "a\xff"}));
  // FF never occurs in UTF-8, so the byte that was kept is written as the four characters \xFF
  // when the word is shown as text.
  EXPECT_EQ(word_plain(list.word(2), WordEncoding::utf8), "a\\xFF");
}

TEST(ListEncoding, UtfEightAndGb18030AreTakenAsTheyAreAndAnUnknownNameIsRefused) {
  struct Case {
    const char* given;
    WordEncoding shown;
  };
  // These names are accepted in lower case, and UTF8 without its hyphen. The words are the same
  // UTF-8 bytes in each round, even under gb18030, which shows that neither encoding leads to a
  // conversion.
  for (Case c : {Case{"utf-8", WordEncoding::utf8}, Case{"UTF8", WordEncoding::utf8},
                 Case{"gb18030", WordEncoding::gb18030}}) {
    FrequencyList list = testing::parsed_list(testing::list_file({{2, kChinese}}));
    ListEncoding encoding;
    std::string error;
    ASSERT_TRUE(settle_encoding(list, std::string(c.given), encoding, error)) << c.given;
    EXPECT_EQ(encoding.shown, c.shown) << c.given;
    EXPECT_EQ(encoding.name, c.given);
    EXPECT_EQ(words_of(list), (std::vector<std::string>{kChinese})) << c.given;
  }
  // A plain ASCII word, so that nothing but the name can make the call fail.
  FrequencyList list = testing::parsed_list(testing::list_file({{2, "a"}}));
  ListEncoding encoding;
  std::string error;
  EXPECT_FALSE(settle_encoding(list, std::string("NO-SUCH-CODE"), encoding, error));
  EXPECT_EQ(error, "unknown encoding \"NO-SUCH-CODE\" (iconv -l lists the names known)");
}

}  // namespace
}  // namespace wrdfrq::report
