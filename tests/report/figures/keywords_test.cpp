#include "report/figures/keywords.h"

#include <gtest/gtest.h>

#include <cmath>

#include "report/figures/number_format.h"
#include "report/list_lines.h"
#include "report/render/keyword_table.h"

namespace wrdfrq::report {
namespace {

using testing::bytes_of;

FrequencyList read_list(const std::string& file) {
  ListReading reading = parse_frequency_list(bytes_of(file));
  EXPECT_TRUE(reading.ok()) << reading.error.detail;
  return std::move(reading.list);
}

KeywordComparison compare(const FrequencyList& here, const FrequencyList& reference,
                          KeywordTesting testing = {}) {
  std::string error;
  std::optional<KeywordComparison> comparison = KeywordComparison::compare(
      {here, choose_encoding(here)}, {reference, choose_encoding(reference)}, testing, error);
  EXPECT_TRUE(comparison) << error;
  return std::move(*comparison);
}

std::string table_of(const KeywordComparison& comparison) {
  StringSink sink;
  TsvTable table(sink, kKeywordTable);
  write_keyword_table(table, comparison);
  return sink.text();
}

// Here: the 50, cat 30, dog 20 (c = 100); reference: the 100, cat 10,
// fish 90 (d = 200). By hand:
//   cat: E1 = 100 x 40 / 300 = 13.3333, E2 = 26.6667;
//        G2 = 2 [30 ln(30/13.3333) + 10 ln(10/26.6667)]
//           = 2 [30 x 0.810930 - 10 x 0.980829] = 29.0392;
//        log ratio log2((30/100) / (10/200)) = log2 6 = 2.5850.
//   dog: G2 = 2 x 20 ln(20/6.6667) = 40 ln 3 = 43.9445, the reference term
//        0; log ratio log2((20/100) / (0.5/200)) = log2 80 = 6.3219.
//   fish: G2 = 2 x 90 ln(90/60) = 72.9837; log2((0.5/100) / (90/200)) =
//        -6.4919.
//   the: 50/100 = 100/200: G2 0, log ratio 0, "=".
// The four sum to 3 or more: m = 4, significant when p < 0.05 / 4 = 0.0125;
// p = erfc(sqrt(G2 / 2)): fish 1.307e-17, dog 3.378e-11, cat 7.093e-08,
// the 1. The log ratio's interval LR +- 1.96 sqrt(1/a' + 1/b') / ln 2:
// fish -6.4919 +- 1.96 sqrt(1/0.5 + 1/90) / ln 2 = -6.4919 +- 4.0100; the
// +- 1.96 sqrt(1/50 + 1/100) / ln 2 = +- 0.4898. %DIFF: fish
// 100 (0 - 0.45) / 0.45 = -100, dog 100 x 0.2 / 1e-18 = 2e19, cat
// 100 (0.3 - 0.05) / 0.05 = 500. BIC = G2 - ln 300 = G2 - 5.7038.
TEST(Keywords, TwoListsComputedByHand) {
  FrequencyList here = read_list(testing::list_file({{50, "the"}, {30, "cat"}, {20, "dog"}}));
  FrequencyList reference = read_list(testing::list_file({{100, "the"}, {90, "fish"}, {10, "cat"}}));
  KeywordComparison comparison = compare(here, reference);
  EXPECT_EQ(comparison.here_tokens(), 100u);
  EXPECT_EQ(comparison.reference_tokens(), 200u);
  EXPECT_FALSE(comparison.by_bytes());
  EXPECT_EQ(table_of(comparison),
            "word\tcount\tper_million\tref_count\tref_per_million\tlog_likelihood\tlog_ratio\tdirection"
            "\tp_value\tsignificant\tlog_ratio_low\tlog_ratio_high\tpercent_diff\tbic\n"
            "fish\t0\t0.00\t90\t450000.00\t72.9837\t-6.4919\t-\t1.307e-17\tyes\t-10.5019\t-2.4818\t-100.0000\t67.2799\n"
            "dog\t20\t200000.00\t0\t0.00\t43.9445\t6.3219\t+\t3.378e-11\tyes\t2.2733\t10.3706"
            "\t20000000000000000000.0000\t38.2407\n"
            "cat\t30\t300000.00\t10\t50000.00\t29.0392\t2.5850\t+\t7.093e-08\tyes\t1.5524\t3.6175\t500.0000\t23.3354\n"
            "the\t50\t500000.00\t100\t500000.00\t0.0000\t0.0000\t=\t1.000e+00\tno\t-0.4898\t0.4898\t0.0000\t-5.7038\n");
  EXPECT_EQ(comparison.testing().tested, 4u);
  ASSERT_EQ(comparison.rows().size(), 4u);
  EXPECT_NEAR(comparison.rows()[2].g2, 2 * (30 * std::log(2.25) + 10 * std::log(0.375)), 1e-9);
  EXPECT_EQ(comparison.rows()[3].g2, 0.0);
}

TEST(Keywords, TheStatisticsAtTheirEdges) {
  // G2 is never below zero, even where the logarithms round.
  for (std::uint64_t a : {1u, 3u, 7u, 1000u})
    EXPECT_GE(log_likelihood(a, 3 * a, 1000003, 3000009), 0.0) << a;
  EXPECT_EQ(log_likelihood(5, 0, 0, 100), 0.0);  // no tokens on one side: nothing to compare
  // Direction in whole numbers: 1/3 against 333,333,333/999,999,999.
  EXPECT_EQ(direction(1, 333333333, 3, 999999999), '=');
  EXPECT_EQ(direction(1, 333333333, 3, 999999998), '-');
  EXPECT_EQ(direction(1, 333333332, 3, 999999999), '+');
  // Only a zero count is taken as 0.5: a count of 1 stays 1.
  EXPECT_DOUBLE_EQ(log_ratio(1, 0, 10, 10), 1.0);
  EXPECT_DOUBLE_EQ(log_ratio(0, 1, 10, 10), -1.0);
  EXPECT_DOUBLE_EQ(log_ratio(1, 2, 10, 10), -1.0);
  EXPECT_EQ(log_ratio(1, 333333333, 3, 999999999), 0.0);
  EXPECT_EQ(format_rounded(log_ratio(7, 14, 100, 200), 4), "0.0000");
}

// Equal G2 in the words' byte order: b and c both have 1 here and 0 in
// the reference.
TEST(Keywords, EqualStatisticsInByteOrder) {
  FrequencyList here = read_list(testing::list_file({{5, "z"}, {1, "c"}, {1, "b"}}));
  FrequencyList reference = read_list(testing::list_file({{7, "z"}}));
  KeywordComparison comparison = compare(here, reference);
  ASSERT_EQ(comparison.rows().size(), 3u);
  EXPECT_EQ(comparison.key(comparison.rows()[0]), "b");
  EXPECT_EQ(comparison.key(comparison.rows()[1]), "c");
  EXPECT_EQ(comparison.rows()[0].g2, comparison.rows()[1].g2);
}

const std::string kZhongwenUtf8 = "\xe4\xb8\xad\xe6\x96\x87";  // 中文
const std::string kZhongwenGb = "\xd6\xd0\xce\xc4";

// A GB18030 list against a UTF-8 one: each decoded on its own, 中文 is one
// word; words that coincide are summed.
TEST(Keywords, TextListsAreComparedAsCodePoints) {
  FrequencyList gb = read_list(testing::list_file({{6, kZhongwenGb}, {2, "\xb5\xc0"}}));
  FrequencyList utf8 = read_list(testing::list_file({{4, kZhongwenUtf8}, {3, "x"}, {1, kZhongwenUtf8}}));
  ASSERT_EQ(choose_encoding(gb), WordEncoding::gb18030);
  KeywordComparison comparison = compare(gb, utf8);
  EXPECT_FALSE(comparison.by_bytes());
  std::string table = table_of(comparison);
  // 中文: 6 of 8 here, 4 + 1 of 8 there.
  EXPECT_NE(table.find(kZhongwenUtf8 + "\t6\t750000.00\t5\t625000.00\t"), std::string::npos) << table;
  EXPECT_NE(table.find("\xe9\x81\x93\t2\t250000.00\t0\t0.00\t"), std::string::npos) << table;  // 道
  EXPECT_EQ(comparison.rows().size(), 3u);
}

// When only one list is text, words are compared as bytes, and each is
// shown as its own list shows it.
TEST(Keywords, WhenOnlyOneListIsTextTheComparisonIsByBytes) {
  FrequencyList bytes = read_list(testing::list_file({{3, kZhongwenGb}, {1, "\x80" "a"}}));
  FrequencyList utf8 = read_list(testing::list_file({{2, kZhongwenUtf8}, {2, "a"}}));
  ASSERT_EQ(choose_encoding(bytes), WordEncoding::escaped_bytes);
  ASSERT_EQ(choose_encoding(utf8), WordEncoding::utf8);
  KeywordComparison comparison = compare(bytes, utf8);
  EXPECT_TRUE(comparison.by_bytes());
  EXPECT_EQ(comparison.rows().size(), 4u);  // 中文 in two encodings is two words
  std::string table = table_of(comparison);
  EXPECT_NE(table.find("\\xD6\\xD0\\xCE\\xC4\t3\t"), std::string::npos) << table;
  EXPECT_NE(table.find(kZhongwenUtf8 + "\t0\t0.00\t2\t"), std::string::npos) << table;
}

// A count of 1,000,000 or more is asterisks, not a number. Here: the
// ******, cat 30, of 20 (50 readable); reference: the 60000, dog 40, cat 10,
// of ****** (60050 readable). Taken as 0, "the" would be the strongest
// keyword "less frequent here". Both words are left out on both sides:
// c = 50 - 20 (of) = 30, d = 60050 - 60000 (the) = 50. Then cat: a = 30,
// b = 10, E1 = 30 x 40 / 80 = 15, E2 = 25, G2 = 2 [30 ln 2 + 10 ln 0.4]
// = 23.2630; dog: a = 0, b = 40, G2 = 2 x 40 ln(40 / 25) = 37.6003.
TEST(Keywords, WordsCountedAsAsterisksAreLeftOutOnBothSides) {
  const std::string wide_the = testing::list_line_with_field("******", "the");
  const std::string wide_of = testing::list_line_with_field("******", "of");
  FrequencyList here = read_list(wide_the + testing::list_line(30, "cat") + testing::list_line(20, "of") + "\x1a");
  FrequencyList reference = read_list(testing::list_line(60000, "the") + testing::list_line(40, "dog") +
                                      testing::list_line(10, "cat") + wide_of + "\x1a");
  KeywordComparison comparison = compare(here, reference);
  EXPECT_EQ(comparison.left_out(), (std::vector<std::string>{"the", "of"}));
  EXPECT_EQ(comparison.here_tokens(), 30u);
  EXPECT_EQ(comparison.reference_tokens(), 50u);
  ASSERT_EQ(comparison.rows().size(), 2u);
  EXPECT_EQ(comparison.plain(comparison.rows()[0]), "dog");
  EXPECT_NEAR(comparison.rows()[0].g2, 37.6003, 1e-4);
  EXPECT_EQ(comparison.plain(comparison.rows()[1]), "cat");
  EXPECT_NEAR(comparison.rows()[1].g2, 23.2630, 1e-4);
  EXPECT_EQ(comparison.testing().tested, 2u);
  const std::string table = table_of(comparison);
  EXPECT_EQ(table.find("the\t"), std::string::npos) << table;
  EXPECT_EQ(table.find("\nof\t"), std::string::npos) << table;

  // Without asterisks nothing is left out, and the sums are the lists'.
  FrequencyList plain_reference = read_list(testing::list_file({{40, "dog"}, {10, "cat"}}));
  KeywordComparison plain = compare(here, plain_reference);
  EXPECT_EQ(plain.left_out(), (std::vector<std::string>{"the"}));
  EXPECT_EQ(plain.here_tokens(), 50u);
  KeywordComparison none = compare(plain_reference, plain_reference);
  EXPECT_TRUE(none.left_out().empty());
  EXPECT_EQ(none.here_tokens(), 50u);
}

}  // namespace
}  // namespace wrdfrq::report
