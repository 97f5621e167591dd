#include "report/render/word_table.h"

#include <gtest/gtest.h>

#include "report/list_lines.h"

namespace wrdfrq::report {
namespace {

using testing::bytes_of;

// The tab-separated rendering of the word table.
std::string table_text(const FrequencyList& list, std::uint64_t tokens) {
  StringSink sink;
  TsvTable table(sink, kWordTable);
  WordDecoder words(WordEncoding::utf8);
  write_word_table(table, list, tokens, words);
  return sink.text();
}

// Counts 8 4 2 1 1 of 16 tokens: per million 500,000, 250,000, 125,000,
// 62,500 twice; percent 50, 25, 12.5, 6.25; cumulative 50, 75, 87.5,
// 93.75, 100.
TEST(WordTable, OneLinePerWordInListOrderWithHandComputedFigures) {
  ListReading reading = parse_frequency_list(
      bytes_of(testing::list_file({{8, "the"}, {4, "a\tb"}, {2, "\\"}, {1, "say\"hi"}, {1, "NA"}})));
  ASSERT_TRUE(reading.ok());
  EXPECT_EQ(table_text(reading.list, 16),
            "rank\tword\tcount\tper_million\tpercent\tcumulative_percent\n"
            "1\tthe\t8\t500000.00\t50.0000\t50.0000\n"
            "2\ta\\x09b\t4\t250000.00\t25.0000\t75.0000\n"
            "3\t\\x5C\t2\t125000.00\t12.5000\t87.5000\n"
            "4\tsay\"hi\t1\t62500.00\t6.2500\t93.7500\n"
            "5\tNA\t1\t62500.00\t6.2500\t100.0000\n");
}

// 1 of 3 tokens: 333,333.33 per million, 33.3333%; 2 of 3: 666,666.67 and
// 66.6667%; and a half at the last decimal: 1 of 32,000,000 is 0.03125 per
// million, written 0.03.
TEST(WordTable, FiguresRoundedExactlyWithPlainDigits) {
  ListReading reading = parse_frequency_list(bytes_of(testing::list_file({{2, "x"}, {1, "y"}})));
  ASSERT_TRUE(reading.ok());
  const std::string text = table_text(reading.list, 3);
  EXPECT_NE(text.find("1\tx\t2\t666666.67\t66.6667\t66.6667\n"), std::string::npos);
  EXPECT_NE(text.find("2\ty\t1\t333333.33\t33.3333\t100.0000\n"), std::string::npos);

  const std::string tiny = table_text(reading.list, 32000000);
  EXPECT_NE(tiny.find("2\ty\t1\t0.03\t0.0000\t0.0000\n"), std::string::npos) << tiny;
  // 1 of 16: 6.25% at the page's two decimals is a half: 6.25 exactly;
  // 1 of 160,000 is 0.000625%, written 0.0006 at four.
  const std::string half = table_text(reading.list, 160000);
  EXPECT_NE(half.find("2\ty\t1\t6.25\t0.0006\t0.0019\n"), std::string::npos) << half;
}

}  // namespace
}  // namespace wrdfrq::report
