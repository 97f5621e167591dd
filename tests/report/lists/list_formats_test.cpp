/*
 * Checks that list text in several formats is detected, read into ranked words and counts, or
 * refused with a line number and a message. Texts go through one small helper that hands over only
 * bytes, so the reader has to recognise the format from the content. A second helper flattens the
 * list into word and count pairs, which makes the expected values plain literals. The middle test
 * closes a circle: a parsed list is written as the report's table, and that table is parsed again.
 */
#include "report/lists/list_formats.h"

#include <gtest/gtest.h>

#include "report/list_lines.h"
#include "report/lists/word_display.h"
#include "report/render/word_table.h"

namespace wrdfrq::report {
namespace {

using testing::bytes_of;

ListReading parse(const std::string& text) { return parse_any_list(ListBytes(text.begin(), text.end())); }

// The words and counts, in rank order.
std::vector<std::pair<std::string, std::uint32_t>> words_of(const FrequencyList& list) {
  std::vector<std::pair<std::string, std::uint32_t>> words;
  // The order of entries() is kept, so comparing two results checks the ranking as well as the
  // words and counts.
  for (const ListEntry& entry : list.entries()) words.emplace_back(list.word(entry), entry.count);
  return words;
}

using Words = std::vector<std::pair<std::string, std::uint32_t>>;

TEST(ListFormats, EachFormatIsDetectedNamedAndRead) {
  struct Case {
    const char* what;
    std::string text;
    std::string format;
    Words words;
  };
  // Some texts are not in order of count, so the reader has to rank them: the quoted CSV gives 3,
  // 7, 1 and is expected back as 7, 3, 1.
  const std::vector<Case> cases = {
      {"the fixed-width list", testing::list_file({{5, "cat"}, {2, "dog"}}), "fixed-width list",
       {{"cat", 5}, {"dog", 2}}},
      {"a TSV whose header names the columns in any case, among others",
       "rank\tWord\tFreq\tnote\n1\tcat\t5\tx\n2\tdog\t2\t\n",
       "TSV with a header (word column \"Word\", count column \"Freq\")", {{"cat", 5}, {"dog", 2}}},
      {"a CSV with quoted fields", "item,f\r\n\"a,b\",3\r\n\"say \"\"hi\"\"\",7\r\nplain,1\r\n",
       "CSV with a header (word column \"item\", count column \"f\")",
       {{"say \"hi\"", 7}, {"a,b", 3}, {"plain", 1}}},
      {"a CSV with the count first", "frequency,type\n4,\xe4\xb8\xad\xe6\x96\x87\n9,of\n",
       "CSV with a header (word column \"type\", count column \"frequency\")",
       {{"of", 9}, {"\xe4\xb8\xad\xe6\x96\x87", 4}}},
      {"word, tab, count lines after a byte-order mark, CR LF, an end-of-file mark",
       "\xEF\xBB\xBFthe\t60000\r\nof\t2000000\r\n\x1a", "lines of a word, a tab and a count",
       {{"of", 2000000}, {"the", 60000}}},
      {"word, tab, count lines without a last line end", "x\t1\ny\t3", "lines of a word, a tab and a count",
       {{"y", 3}, {"x", 1}}},
  };
  for (const Case& c : cases) {
    ListReading reading = parse(c.text);
    ASSERT_TRUE(reading.ok()) << c.what << ": " << reading.error.detail;
    EXPECT_EQ(reading.format, c.format) << c.what;
    EXPECT_EQ(words_of(reading.list), c.words) << c.what;
    // The count 2000000 has seven digits, one more than the six-character count field of the
    // fixed-width list, yet it must arrive as an ordinary count.
    EXPECT_TRUE(reading.list.wide_count_entries().empty()) << c.what;
  }
}

// The report's own table read back: every escape is the byte or the
// character it stands for, so the list read is the list written.
TEST(ListFormats, TheReportsOwnTableReadsBackToTheWordsItShows) {
  const std::vector<std::string> words = {
      "cat", "\xe3\x80\x80" "a",            // U+3000, shown as U+3000
      "back\\slash",                        // \x5C
      "U+2",                                // a literal U+ is U\x2B
      "tab\there",                          // \x09
      "\xf0\x9d\x85\xb3" "3",               // U+1D173 (a format character) then "3"
      "\xe1\xbd\xa0" "0",                   // U+1F60, a letter shown as itself, then "0"
      "\xe8\xaf\x8d\xe9\xa2\x91",            // 词频
  };
  std::string file;
  // Counts fall by one from 100 to 93 over the eight words, so there are no ties and rank order is
  // the order of the vector.
  std::uint32_t count = 100;
  for (const std::string& word : words) file += testing::list_line(count--, word);
  file += '\x1a';
  ListReading original = parse_frequency_list(bytes_of(file));
  ASSERT_TRUE(original.ok());
  WordDecoder decoder(choose_encoding(original.list));
  StringSink sink;
  TsvTable table(sink, kWordTable);
  write_word_table(table, original.list, 1000, decoder);
  // The escape runs straight into the word's own next character. Taking as many hex digits as
  // possible would read U+3000a as the single code point 3000A, and the word would not come back.
  EXPECT_NE(sink.text().find("\tU+3000a\t"), std::string::npos) << sink.text();
  EXPECT_NE(sink.text().find("\tU+1D1733\t"), std::string::npos) << sink.text();

  // The same table with the dispersion columns a words table adds (some
  // figures empty, as where there are none).
  std::string dispersed;
  // Appends the extra cells before each line end. The line at offset 0 is the header and gets the
  // column names; the others get a range of 1, a DP of 0.5000 and two empty cells.
  for (std::size_t start = 0, end; (end = sink.text().find('\n', start)) != std::string::npos; start = end + 1)
    dispersed += sink.text().substr(start, end - start) + (start == 0 ? kDispersionColumns : "\t1\t0.5000\t\t") + "\n";
  for (const std::string& text : {sink.text(), dispersed}) {
    ListReading read_back = parse(text);
    ASSERT_TRUE(read_back.ok()) << read_back.error.detail;
    // The header also names a word and a count column, so it could pass for a general TSV; the
    // format name shows that it was not taken for one.
    EXPECT_EQ(read_back.format, "the report's table wrdfrq-report.tsv");
    EXPECT_EQ(words_of(read_back.list), words_of(original.list));
  }
}

TEST(ListFormats, ALineThatFitsNoneIsNamed) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t line;
    std::string detail;
  };
  // Limits are tried one step past the edge: 4294967296 is one more than 32 bits hold, and 256
  // bytes is one more than the longest word allowed.
  const std::vector<Case> cases = {
      {"a line without its count", "x\t3\ny\n", 2,
       "1 tab-separated fields where 2 are wanted (lines of a word, a tab and a count)"},
      {"a count of 0", "word,count\na,0\n", 2, "the count is 0"},
      {"a count beyond 32 bits", "a\t4294967296\n", 1, "the count is beyond 4,294,967,295"},
      {"a count that is not whole", "word\tcount\na\t3.5\n", 2, "the count \"3.5\" is not a whole number"},
      {"a missing word", "word\tcount\na\t1\n\t2\n", 3, "the word is missing"},
      {"a word too long", "word,count\n" + std::string(256, 'w') + ",1\n", 2, "the word is longer than 255 bytes"},
      {"an open quote", "word,count\n\"a,1\n", 2, "a quote is left open or stands inside a field"},
      {"a bad escape in the report's table",
       "rank\tword\tcount\tper_million\tpercent\tcumulative_percent\n1\ta\\q\t1\t1.00\t1.0000\t1.0000\n", 2,
       "the word holds an escape that is not \\xNN or U+XXXX"},
      {"a first line of no format", "hello\n", 1,
       "the line is cut short (a list line is 59 characters and CR LF); nor is it a header naming a word and a"
       " count column, or a word, a tab and a count"},
  };
  for (const Case& c : cases) {
    ListReading reading = parse(c.text);
    ASSERT_FALSE(reading.ok()) << c.what;
    EXPECT_EQ(reading.error.problem, ListProblem::bad_line) << c.what;
    EXPECT_EQ(reading.error.line, c.line) << c.what;
    // The whole message is compared, so any rewording in the reader has to be repeated in the
    // cases above.
    EXPECT_EQ(reading.error.detail, c.detail) << c.what;
  }
}

}  // namespace
}  // namespace wrdfrq::report
