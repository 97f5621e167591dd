/*
 * Checks how the bytes of a word list become ranked entries, and which error comes back when they
 * do not. Most tests build lines with the helpers of list_lines.h and hand the bytes to
 * parse_frequency_list; one goes through read_frequency_list and real files. Either way the result
 * is a ListReading, whose list is used once ok() holds and whose error otherwise gives the
 * problem, the line and a detail. describe_list_error turns such an error into the message for the
 * user.
 */
#include "report/lists/frequency_list.h"

#include <gtest/gtest.h>

#include "files/temp_directory.h"
#include "report/list_lines.h"

namespace wrdfrq::report {
namespace {

using testing::bytes_of;
using testing::list_file;
using testing::list_line;
using testing::list_line_with_field;

// Copies the words in ranked order. Words whose count is ****** are not among entries() and so do
// not show up here.
std::vector<std::string> words_of(const FrequencyList& list) {
  std::vector<std::string> words;
  for (const ListEntry& entry : list.entries()) words.emplace_back(list.word(entry));
  return words;
}

TEST(FrequencyList, ReadsCountsAndTrimmedWordsInListOrder) {
  // The third word is three bytes in UTF-8. The helper pads by bytes, so the 50 columns of a word
  // are bytes, not characters.
  ListReading reading = parse_frequency_list(bytes_of(list_file({{12, "the"}, {3, "cat"}, {1, "猫"}})));
  ASSERT_TRUE(reading.ok()) << reading.error.detail;
  EXPECT_EQ(words_of(reading.list), (std::vector<std::string>{"the", "cat", "猫"}));
  EXPECT_EQ(reading.list.ranked_counts(), (std::vector<std::uint32_t>{12, 3, 1}));
  EXPECT_EQ(reading.list.line_count(), 3u);
}

TEST(FrequencyList, EndOfFileMarkIsOptionalAndAnEmptyFileIsAnEmptyList) {
  std::string lines = list_line(2, "a") + list_line(1, "b");
  for (const std::string& file : {lines, lines + '\x1a'}) {
    ListReading reading = parse_frequency_list(bytes_of(file));
    ASSERT_TRUE(reading.ok()) << reading.error.detail;
    EXPECT_EQ(reading.list.entries().size(), 2u);
  }
  // list_file writes no mark for an empty list, so the file that holds nothing but the mark is
  // spelled out here.
  for (const std::string& file : {std::string(), std::string("\x1a")}) {
    ListReading reading = parse_frequency_list(bytes_of(file));
    ASSERT_TRUE(reading.ok());
    EXPECT_EQ(reading.list.line_count(), 0u);
  }
}

// Words are any bytes but blanks: a lone CR or LF, a byte 26, a tab at the
// end (not trimmed, only blanks are) and a word that fills all 50 columns.
TEST(FrequencyList, WordsKeepEveryByteButTrailingBlanks) {
  const std::string full(50, 'x');
  // The literal is split after \x1a because d is a hex digit and would otherwise become part of
  // the escape. Since words may hold CR, LF or byte 26, a line can only be found by its fixed
  // length, not by searching for its end.
  const std::vector<std::string> words = {"a\nb", "c\r", "\x1a" "d", "e\t", full};
  std::string file;
  for (const std::string& word : words) file += list_line(1, word);
  ListReading reading = parse_frequency_list(bytes_of(file + '\x1a'));
  ASSERT_TRUE(reading.ok()) << reading.error.detail;
  EXPECT_EQ(words_of(reading.list), words);
}

TEST(FrequencyList, AsteriskCountsAreSetApartNotCounted) {
  std::string file = list_line(5, "a") + list_line(1, "b") + list_line_with_field("******", "the") +
                     list_line_with_field("******", "of") + '\x1a';
  ListReading reading = parse_frequency_list(bytes_of(file));
  ASSERT_TRUE(reading.ok()) << reading.error.detail;
  EXPECT_EQ(reading.list.ranked_counts(), (std::vector<std::uint32_t>{5, 1}));
  // These entries keep the order of the file, so "of" is at index 1. They still count as lines: 2
  // with numbers and 2 with asterisks make 4.
  ASSERT_EQ(reading.list.wide_count_entries().size(), 2u);
  EXPECT_EQ(reading.list.word(reading.list.wide_count_entries()[1]), "of");
  EXPECT_EQ(reading.list.line_count(), 4u);
}

TEST(FrequencyList, AListOutOfOrderIsRankedKeepingTheOrderOfEqualCounts) {
  ListReading reading =
      parse_frequency_list(bytes_of(list_file({{1, "a"}, {7, "b"}, {1, "c"}, {999999, "d"}, {7, "e"}})));
  ASSERT_TRUE(reading.ok());
  // 999999 is the largest count that six columns hold. Among equals the earlier line stays first:
  // b before e at 7, a before c at 1.
  EXPECT_EQ(words_of(reading.list), (std::vector<std::string>{"d", "b", "e", "a", "c"}));
}

struct BadList {
  const char* what;
  std::string bytes;
  // Lines are numbered from 1.
  std::size_t line;
  // Only a part of the detail, looked for inside the full text.
  const char* detail;
};

TEST(FrequencyList, ALineThatIsNotAListLineIsNamedWithItsNumber) {
  const std::string good = list_line(3, "ok");
  std::string lf_ended = list_line(3, "ok");
  // A line is 6 + 3 + 50 + 2 = 61 bytes with the CR second from the end. Without it the LF moves
  // up to column 60. The good line that follows in the file keeps enough bytes for a full line, so
  // the error is the missing CR LF and not a short line.
  lf_ended.erase(lf_ended.size() - 2, 1);  // LF only
  const std::vector<BadList> cases = {
      {"line feeds only", good + lf_ended + good, 2, "no CR LF after column 59"},
      {"last line cut short", good + good.substr(0, 30), 2, "cut short"},
      {"trailing bytes after the mark", good + "\x1a\x1a", 2, "cut short"},
      {"no three blanks", good + "     3  xok" + std::string(48, ' ') + "\r\n", 2, "columns 7 to 9"},
      {"letters in the count", list_line_with_field("  12a ", "w"), 1, "not a number"},
      {"count left-aligned", list_line_with_field("12    ", "w"), 1, "not a number"},
      {"blank count", list_line_with_field("      ", "w"), 1, "not a number"},
      {"negative count", list_line_with_field("    -3", "w"), 1, "not a number"},
      {"five asterisks", list_line_with_field(" *****", "w"), 1, "not a number"},
      {"count of zero", good + good + list_line(0, "w"), 3, "the count is 0"},
      {"no word", list_line(4, ""), 1, "the word is missing"},
      {"a plain text", "the cat sat on the mat\r\n", 1, "cut short"},
  };
  for (const BadList& bad : cases) {
    ListReading reading = parse_frequency_list(bytes_of(bad.bytes));
    EXPECT_EQ(reading.error.problem, ListProblem::bad_line) << bad.what;
    EXPECT_EQ(reading.error.line, bad.line) << bad.what;
    EXPECT_NE(reading.error.detail.find(bad.detail), std::string::npos)
        << bad.what << ": " << reading.error.detail;
  }
}

TEST(FrequencyList, ReadingTellsAMissingListFromAnUnreadableOne) {
  wrdfrq::testing::TempDirectory dir;
  dir.put("wrdfrq.txt", list_file({{2, "a"}}));
  ListReading good = read_frequency_list(dir / "wrdfrq.txt");
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.list.ranked_counts(), std::vector<std::uint32_t>{2});

  ListReading missing = read_frequency_list(dir / "nothing.txt");
  EXPECT_EQ(missing.error.problem, ListProblem::missing);

  // The path exists, so it must not be reported as missing: that message tells the user to run
  // wrdfrq first, which would not help here.
  ListReading directory = read_frequency_list(dir.path());
  EXPECT_EQ(directory.error.problem, ListProblem::unreadable);
  EXPECT_NE(directory.error.detail.find("directory"), std::string::npos) << directory.error.detail;
}

TEST(FrequencyList, MessagesNameTheFileAndTheLine) {
  // Only a bad line has a line number to show; the other two problems concern the whole file and
  // carry 0.
  EXPECT_EQ(describe_list_error({ListProblem::bad_line, 7, "the count is 0"}, "x/wrdfrq.txt"),
            "\"x/wrdfrq.txt\", line 7: not a list line: the count is 0");
  EXPECT_EQ(describe_list_error({ListProblem::missing, 0, "No such file or directory"}, "wrdfrq.txt"),
            "no word list \"wrdfrq.txt\" (run wrdfrq there first): No such file or directory");
  EXPECT_EQ(describe_list_error({ListProblem::unreadable, 0, "Is a directory"}, "d/wrdfrq.txt"),
            "cannot read the word list \"d/wrdfrq.txt\": Is a directory");
}

}  // namespace
}  // namespace wrdfrq::report
