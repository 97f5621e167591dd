#include "report/lists/word_display.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "report/list_lines.h"
#include "unicode/character_rules.h"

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
std::string span(const std::string& escapes) { return "<span class=\"escape\">" + escapes + "</span>"; }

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
  // A UTF-8 word in a GB18030 list makes the list bytes when its bytes do
  // not pair up (中 alone), and when they pair up into a private-use
  // character (中文 reads as U+6D93 U+E15F U+6783): a decoding with
  // private-use characters is no decoding.
  EXPECT_EQ(choose_encoding(list_of({kZhongUtf8 + "\xe6\x96\x87", kZhongwenGb})), WordEncoding::escaped_bytes);
  EXPECT_EQ(choose_encoding(list_of({kZhongUtf8, kZhongwenGb})), WordEncoding::escaped_bytes);
  // Big5's 房屋 (A9 D0 AB CE) decodes as GB18030 to U+252C U+E08B.
  EXPECT_EQ(choose_encoding(list_of({"\xa9\xd0\xab\xce"})), WordEncoding::escaped_bytes);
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

// What a reader does not see, shown as a code point wherever it stands in a
// decoded word, alike on the page and in the exported files; C0 controls as
// bytes. A backslash is \x5C and a "+" after a literal "U" \x2B, so that no
// word reads as an escape it is not.
TEST(WordDisplay, InvisibleCharactersAreShownAsCodePoints) {
  struct Case {
    std::string word;
    std::string shown;
  };
  auto u8 = [](char32_t cp) {
    std::string text;
    append_utf8(text, cp);
    return text;
  };
  std::vector<Case> cases = {
      {"a" + u8(0x85) + "b", "aU+0085b"},      // next line, a C1 control
      {"a" + u8(0xA0) + "b", "aU+00A0b"},      // no-break space
      {"co" + u8(0xAD) + "op", "coU+00ADop"},  // soft hyphen
      {u8(0x200B), "U+200B"},                  // zero width space: no empty cell
      {"x" + u8(0x2028) + "y", "xU+2028y"},    // line separator
      {"x" + u8(0x2029), "xU+2029"},           // paragraph separator
      {u8(0x3000) + "\xe4\xb8\xad", "U+3000\xe4\xb8\xad"},  // ideographic space
      {u8(0xFEFF) + "a", "U+FEFFa"},           // byte order mark
      {"a\tb\x1f", "a\\x09b\\x1F"},           // C0 controls keep \xNN
      {"del\x7f", "del\\x7F"},
      {"back\\slash", "back\\x5Cslash"},
      {"U+200B", "U\\x2B200B"},               // the letters, not the escape
      {"u+1 +U", "u+1 +U"},
      {"\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87"},  // 中文 as it is
      {u8(0xE000) + u8(0x30000), u8(0xE000) + u8(0x30000)},  // private use, a newer ideograph
  };
  // The bidirectional embeddings, overrides and isolates that would reorder
  // a word's neighbours.
  for (char32_t cp : {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069}) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(cp));
    cases.push_back({"ab" + u8(cp) + "cd", "abU+" + std::string(hex) + "cd"});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(word_plain(c.word, WordEncoding::utf8), c.shown) << c.shown;
    // The page: the same escapes, set apart in a span.
    std::string html = word_html(c.word, WordEncoding::utf8);
    std::string without_spans;
    for (std::size_t pos = 0; pos < html.size();) {
      if (html.compare(pos, 6, "<span ") == 0) {
        pos = html.find('>', pos) + 1;
      } else if (html.compare(pos, 7, "</span>") == 0) {
        pos += 7;
      } else {
        without_spans += html[pos++];
      }
    }
    EXPECT_EQ(without_spans, escape_html(c.shown)) << c.shown;
  }
  EXPECT_EQ(word_html("a" + u8(0x200B) + u8(0x202E) + "b", WordEncoding::utf8), "a" + span("U+200BU+202E") + "b");
  // Decoded from GB18030 alike: A1A1 is U+3000.
  EXPECT_EQ(word_plain("\xa1\xa1" + kDaoGb, WordEncoding::gb18030), "U+3000\xe9\x81\x93");
  // A list of bytes decodes nothing: only ASCII controls and bytes of 128
  // or more are escaped.
  EXPECT_EQ(word_plain("\xc2\xa0\\a\t", WordEncoding::escaped_bytes), "\\xC2\\xA0\\x5Ca\\x09");
}

TEST(WordDisplay, TheTableOfTheFirstPlaneAnswersAsTheCategoriesDo) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp)
    ASSERT_EQ(is_shown_as_code_memo(cp), is_shown_as_code(cp)) << static_cast<unsigned>(cp);
}

TEST(WordDisplay, ComparisonKeysAreUtf8) {
  WordDecoder gb(WordEncoding::gb18030);
  std::string key;
  gb.comparison_key(kZhongwenGb, key);
  EXPECT_EQ(key, "\xe4\xb8\xad\xe6\x96\x87");
  gb.comparison_key("a\xd6", key);  // cut: the byte as itself
  EXPECT_EQ(key, "a\xd6");
  WordDecoder utf8(WordEncoding::utf8);
  utf8.comparison_key(kZhongUtf8, key);
  EXPECT_EQ(key, kZhongUtf8);
}

}  // namespace
}  // namespace wrdfrq::report
