#include "report/word_display.h"

#include <gtest/gtest.h>

#include "report/list_lines.h"

namespace wrdfrq::report {
namespace {

using testing::bytes_of;
using testing::list_line;

FrequencyList list_of(const std::vector<std::string>& words) {
  std::string file;
  for (const std::string& word : words) file += list_line(1, word);
  ListReading reading = parse_frequency_list(bytes_of(file));
  EXPECT_TRUE(reading.ok()) << reading.error.detail;
  return std::move(reading.list);
}

const std::string kZhongUtf8 = "\xe4\xb8\xad";             // 中
const std::string kZhongwenGb = "\xd6\xd0\xce\xc4";        // 中文 in GB18030
const std::string kDaoGb = "\xb5\xc0";                     // 道
const std::string kSmileGb = "\x94\x39\xfc\x36";           // U+1F600, four bytes
std::string span(const std::string& escapes) { return "<span class=\"byte\">" + escapes + "</span>"; }

TEST(WordDisplay, EveryWordIsEscapedForHtml) {
  EXPECT_EQ(escape_html("<script>alert('x') & \"y\"</script>"),
            "&lt;script&gt;alert(&#39;x&#39;) &amp; &quot;y&quot;&lt;/script&gt;");
  for (WordEncoding encoding : {WordEncoding::utf8, WordEncoding::gb18030, WordEncoding::escaped_bytes})
    EXPECT_EQ(word_html("<script>", encoding), "&lt;script&gt;") << encoding_name(encoding);
}

TEST(WordDisplay, Utf8Validity) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"plain", true},          {kZhongUtf8, true},       {"\xf0\x9f\x98\x80", true},
      {"\xc0\x80", false},      {"\xe0\x80\xaf", false},  {"\xed\xa0\x80", false},
      {"\xf4\x90\x80\x80", false}, {"\x80", false},      {"\xe4\xb8" "a", false},
      {kZhongwenGb, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes, false), c.valid) << c.bytes;
  // A character cut by the end counts only when cutting is allowed.
  EXPECT_FALSE(is_valid_utf8("a\xe4\xb8", false));
  EXPECT_TRUE(is_valid_utf8("a\xe4\xb8", true));
  EXPECT_FALSE(is_valid_utf8("\xe4\xb8" "a", true));
}

TEST(WordDisplay, TheListsEncodingIsUtf8ThenGb18030ThenBytes) {
  EXPECT_EQ(choose_encoding(list_of({"the", kZhongUtf8})), WordEncoding::utf8);
  EXPECT_EQ(choose_encoding(list_of({"the", kZhongwenGb, kDaoGb, kSmileGb})), WordEncoding::gb18030);
  // One word that is neither decides for the whole list.
  EXPECT_EQ(choose_encoding(list_of({kZhongwenGb, "\x80" "abc"})), WordEncoding::escaped_bytes);
  // A UTF-8 word in a GB18030 list is read as GB18030 when its bytes pair
  // up (中文 does), and makes the list bytes when they do not (中 alone).
  EXPECT_EQ(choose_encoding(list_of({kZhongUtf8 + "\xe6\x96\x87", kZhongwenGb})), WordEncoding::gb18030);
  EXPECT_EQ(choose_encoding(list_of({kZhongUtf8, kZhongwenGb})), WordEncoding::escaped_bytes);
}

// A word longer than 50 bytes was cut to 50, maybe inside a character: that
// does not make the list undecodable, and the cut bytes show as bytes.
TEST(WordDisplay, AWordCutInsideACharacterAtColumn50) {
  std::string utf8_cut;
  for (int i = 0; i < 16; ++i) utf8_cut += kZhongUtf8;
  utf8_cut += "\xe4\xb8";
  ASSERT_EQ(utf8_cut.size(), 50u);
  FrequencyList utf8_list = list_of({"a", utf8_cut});
  EXPECT_EQ(choose_encoding(utf8_list), WordEncoding::utf8);
  std::string expected;
  for (int i = 0; i < 16; ++i) expected += kZhongUtf8;
  EXPECT_EQ(word_html(utf8_cut, WordEncoding::utf8), expected + span("\\xE4\\xB8"));

  std::string gb_cut;
  for (int i = 0; i < 24; ++i) gb_cut += kDaoGb;
  gb_cut += "a\xd6";
  ASSERT_EQ(gb_cut.size(), 50u);
  EXPECT_EQ(choose_encoding(list_of({kZhongwenGb, gb_cut})), WordEncoding::gb18030);
  std::string dao_utf8 = "\xe9\x81\x93";
  expected.clear();
  for (int i = 0; i < 24; ++i) expected += dao_utf8;
  EXPECT_EQ(word_html(gb_cut, WordEncoding::gb18030), expected + "a" + span("\\xD6"));

  // The same incomplete end in a shorter word was not cut: not UTF-8.
  EXPECT_EQ(choose_encoding(list_of({"a\xe4\xb8"})), WordEncoding::gb18030);
  EXPECT_EQ(choose_encoding(list_of({"a\xe4\xb8", "\x80"})), WordEncoding::escaped_bytes);
}

TEST(WordDisplay, WordsAsTextWithBytesThatAreNotTextEscaped) {
  struct Case {
    std::string word;
    WordEncoding encoding;
    std::string html;
  };
  const std::vector<Case> cases = {
      {kZhongUtf8 + "&", WordEncoding::utf8, kZhongUtf8 + "&amp;"},
      {"a\tb\nc", WordEncoding::utf8, "a" + span("\\x09") + "b" + span("\\x0A") + "c"},
      {"x\x7f", WordEncoding::utf8, "x" + span("\\x7F")},
      {kZhongwenGb + "<", WordEncoding::gb18030, "\xe4\xb8\xad\xe6\x96\x87&lt;"},
      {kSmileGb, WordEncoding::gb18030, "\xf0\x9f\x98\x80"},
      {"\x80" "a\xff\xfe>", WordEncoding::escaped_bytes, span("\\x80") + "a" + span("\\xFF\\xFE") + "&gt;"},
      {"a\x1a", WordEncoding::escaped_bytes, "a" + span("\\x1A")},
  };
  for (const Case& c : cases) EXPECT_EQ(word_html(c.word, c.encoding), c.html) << c.word;
}

}  // namespace
}  // namespace wrdfrq::report
