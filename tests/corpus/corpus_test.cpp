// The word stream of a run's tables: tokens in order with their lines, the
// base-name table found by its fields, and every way the tables can fail to
// belong together.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <random>

#include "corpus/corpus.h"
#include "corpus/listed_counts.h"
#include "corpus/run_tables.h"
#include "files/temp_directory.h"

namespace wrdfrq::corpus {
namespace {

using testing::run_tables;
using testing::write_file;

struct Read {
  std::vector<std::uint64_t> numbers, first_positions;
  std::vector<std::string> tokens;
  std::vector<std::size_t> tokens_per_line;
  void take(const CorpusLine& line) {
    numbers.push_back(line.number);
    first_positions.push_back(line.first_position);
    tokens_per_line.push_back(line.tokens.size());
    for (std::string_view token : line.tokens) tokens.emplace_back(token);
  }
};

class CorpusTest : public ::testing::Test {
 public:
  void put_run(const std::vector<std::string>& lines, const std::string& base = "TEXT.dbf") {
    testing::RunTables tables = run_tables(lines);
    write_file(dir_ / base, tables.base);
    write_file(dir_ / "words.dbf", tables.words);
  }
  std::unique_ptr<Corpus> open(bool required = true, std::optional<std::string> base = std::nullopt) {
    CorpusOptions options;
    options.directory = dir_.path();
    options.line_ends_required = required;
    options.base_name = std::move(base);
    problem_.clear();
    return Corpus::open(options, problem_);
  }
  bool read(Corpus& corpus, Read& got) {
    return corpus.read([&](const CorpusLine& line) { got.take(line); }, problem_);
  }
  wrdfrq::testing::TempDirectory dir_;
  std::string problem_;
};

// The word of a field: its bytes up to the trailing blanks, whatever the
// word's length against the 8 bytes passed at a time; blanks inside stay.
// Every range walked once, on the threads the system gives: all, some or
// none besides the calling one.
TEST(WalkSideBySide, WalksEveryRangeOnceWhateverThreadsThereAre) {
  for (const unsigned refused : {0u, 1u, 3u, 1000u}) {
    SCOPED_TRACE(std::to_string(refused) + " thread starts refused");
    refuse_thread_starts_for_testing(refused);
    std::vector<std::atomic<int>> walked(6);
    walk_side_by_side(walked.size(), [&](std::size_t r) { ++walked[r]; });
    refuse_thread_starts_for_testing(0);
    for (const std::atomic<int>& times : walked) EXPECT_EQ(times.load(), 1);
  }
}

TEST(WordOfField, IsTheBytesUpToTheTrailingBlanks) {
  struct Case {
    std::string word;
    std::size_t width;
  };
  const std::vector<Case> cases = {{"", 50},         {"a", 50},        {"abcdefg", 50},  {"abcdefgh", 50},
                                   {"abcdefghi", 50}, {"a b", 50},      {" a", 50},       {"a\tb", 50},
                                   {std::string(42, 'x'), 50}, {std::string(43, 'x') + " y", 50},
                                   {std::string(50, 'z'), 50}, {"ab", 2}, {"", 0},        {"abc", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.word + "\" in " + std::to_string(c.width));
    std::string field = c.word;
    field.resize(c.width, ' ');
    EXPECT_EQ(word_of_field(field.data(), c.width), c.word);
  }
  // Every length of word in a WORD field, against the blanks dropped one by one.
  for (std::size_t length = 0; length <= 50; ++length) {
    std::string field(length, 'q');
    if (length > 3) field[length / 2] = ' ';
    field.resize(50, ' ');
    std::string_view expected(field);
    while (!expected.empty() && expected.back() == ' ') expected.remove_suffix(1);
    EXPECT_EQ(word_of_field(field.data(), 50), expected) << length;
  }
}

TEST_F(CorpusTest, TokensComeInTextOrderWithTheirLinesAndEmptyWordsAreNoTokens) {
  put_run({"a b  c", "", "   ", "d\te f", "x", std::string(60, 'y') + " z"});
  std::unique_ptr<Corpus> corpus = open();
  ASSERT_TRUE(corpus) << problem_;
  EXPECT_EQ(corpus->token_count(), 8u);
  EXPECT_EQ(corpus->base_name_table(), dir_ / "TEXT.dbf");
  EXPECT_TRUE(corpus->lines_known());
  Read got;
  ASSERT_TRUE(read(*corpus, got)) << problem_;
  EXPECT_EQ(got.tokens, (std::vector<std::string>{"a", "b", "c", "d\te", "f", "x", std::string(50, 'y'), "z"}));
  EXPECT_EQ(got.numbers, (std::vector<std::uint64_t>{1, 4, 5, 6}));
  EXPECT_EQ(got.first_positions, (std::vector<std::uint64_t>{1, 4, 6, 7}));
}

TEST_F(CorpusTest, WithoutABaseNameTableAChangeOfNumberEndsALine) {
  put_run({"a b", "", "c", "c d"});
  std::filesystem::remove(dir_ / "TEXT.dbf");
  std::unique_ptr<Corpus> corpus = open();
  ASSERT_TRUE(corpus) << problem_;
  EXPECT_EQ(corpus->base_name_table(), "");
  EXPECT_EQ(corpus->token_count(), 5u);
  Read got;
  ASSERT_TRUE(read(*corpus, got)) << problem_;
  EXPECT_EQ(got.numbers, (std::vector<std::uint64_t>{1, 3, 4}));
  EXPECT_EQ(got.tokens_per_line, (std::vector<std::size_t>{2, 1, 2}));
}

// Tables that do not belong together, and what is said of each.
TEST_F(CorpusTest, TablesThatDoNotBelongTogetherAreRefusedWithAReason) {
  struct Case {
    const char* name;
    std::function<void(CorpusTest&)> spoil;
    bool required;
    std::string said;  // a part of the problem; empty: accepted
  };
  const std::vector<std::string> lines = {"one two", "three  four", "five"};
  const Case cases[] = {
      {"no words table", [](CorpusTest& t) { std::filesystem::remove(t.dir_ / "words.dbf"); }, false,
       "words.dbf\" not found"},
      {"not a words table",
       [](CorpusTest& t) { write_file(t.dir_ / "words.dbf", testing::table_bytes({{"WORD", 40}}, {})); }, false,
       "is not a words table"},
      {"a word record too few",
       [&](CorpusTest& t) {
         testing::RunTables shorter = run_tables({"one two", "three  four", "five six"});
         write_file(t.dir_ / "words.dbf", run_tables(lines).words);
         write_file(t.dir_ / "TEXT.dbf", shorter.base);
       },
       false, "holds 6 word records, but the lines of"},
      {"a line's number differs",
       [&](CorpusTest& t) { write_file(t.dir_ / "TEXT.dbf", run_tables({"one two three", "four", "x five"}).base); },
       false, "record 3 of"},
      {"two base-name tables",
       [&](CorpusTest& t) { write_file(t.dir_ / "OTHER.dbf", run_tables(lines).base); }, true,
       "several base-name tables"},
      {"two base-name tables, line ends not needed",
       [&](CorpusTest& t) { write_file(t.dir_ / "OTHER.dbf", run_tables(lines).base); }, false, ""},
      {"a table of another layout is no base-name table",
       [&](CorpusTest& t) { write_file(t.dir_ / "records.dbf", testing::table_bytes({{"LINE", 3589}, {"NR", 6}}, {})); },
       true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_run(lines);
    std::filesystem::remove(dir_ / "OTHER.dbf");
    std::filesystem::remove(dir_ / "records.dbf");
    c.spoil(*this);
    std::unique_ptr<Corpus> corpus = open(c.required);
    Read got;
    const bool accepted = corpus && read(*corpus, got);
    if (c.said.empty()) {
      EXPECT_TRUE(accepted) << problem_;
    } else {
      EXPECT_FALSE(accepted);
      EXPECT_NE(problem_.find(c.said), std::string::npos) << problem_;
    }
  }
}

TEST_F(CorpusTest, TheBaseNameTableNamedIsTakenAmongSeveral) {
  put_run({"x y z"}, "OTHER.dbf");
  put_run({"a b", "c"});
  std::unique_ptr<Corpus> corpus = open(true, "TEXT");
  ASSERT_TRUE(corpus) << problem_;
  EXPECT_EQ(corpus->token_count(), 3u);
  // OTHER's one line gives three words too, but the third record is line 2's.
  std::unique_ptr<Corpus> other = open(true, "OTHER");
  ASSERT_TRUE(other) << problem_;
  Read got;
  EXPECT_FALSE(read(*other, got));
  EXPECT_NE(problem_.find("record 3 of"), std::string::npos) << problem_;
}

TEST_F(CorpusTest, LinesPastTheNumberedOnesNeedTheBaseNameTable) {
  std::vector<std::string> lines(10001, "w");
  put_run(lines);
  ASSERT_TRUE(open());
  std::filesystem::remove(dir_ / "TEXT.dbf");
  EXPECT_FALSE(open(true));
  EXPECT_NE(problem_.find("up to 9,999"), std::string::npos) << problem_;
  std::unique_ptr<Corpus> corpus = open(false);
  ASSERT_TRUE(corpus) << problem_;
  EXPECT_FALSE(corpus->lines_known());
  EXPECT_EQ(corpus->token_count(), 10001u);
}

TEST_F(CorpusTest, ListedWordsAreCountedAndACountThatDiffersIsNamed) {
  put_run({"a b a", "c a b", "d"});
  const std::vector<ListedWord> listed = {{"a", 3}, {"b", std::nullopt}, {"zz", 0}};
  ListedCounts counted = count_listed_words(dir_.path(), listed);
  EXPECT_TRUE(counted.ok()) << counted.problem;
  EXPECT_EQ(counted.counts, (std::vector<std::uint64_t>{3, 2, 0}));

  const std::vector<ListedWord> other = {{"a", 3}, {"c", 2}, {"b", 2}};
  ListedCounts refused = count_listed_words(dir_.path(), other);
  ASSERT_TRUE(refused.differing);
  EXPECT_EQ(*refused.differing, 1u);
  EXPECT_NE(refused.problem.find("gives \"c\" the count 2 but"), std::string::npos) << refused.problem;
  EXPECT_NE(refused.problem.find("holds it 1 times"), std::string::npos) << refused.problem;

  std::filesystem::remove(dir_ / "words.dbf");
  EXPECT_NE(count_listed_words(dir_.path(), listed).problem.find("not found"), std::string::npos);
}

// Lines handed on as views of the block read against lines always copied
// (the old way): the same stream, with blocks of one record, of a few (so
// that lines reach past them) and of the reader's own size; and the same
// again with the base-name table counted by ranges.
TEST_F(CorpusTest, TokensInPlaceAreTheTokensCopied) {
  std::mt19937 random(6);
  std::vector<std::string> lines(3000);
  for (std::string& line : lines) {
    const int length = static_cast<int>(random() % 14);
    for (int w = 0; w < length; ++w) {
      if (!line.empty()) line += random() % 8 == 0 ? "  " : " ";
      line += "t" + std::to_string(random() % 400);
    }
  }
  put_run(lines);
  auto read_with = [&](std::size_t block_bytes, bool in_place, unsigned count_threads = 1) {
    CorpusOptions options;
    options.line_count_threads = count_threads;
    options.directory = dir_.path();
    options.line_ends_required = true;
    options.block_bytes = block_bytes;
    options.tokens_in_place = in_place;
    Read got;
    std::unique_ptr<Corpus> corpus = Corpus::open(options, problem_);
    EXPECT_TRUE(corpus) << problem_;
    if (corpus) {
      EXPECT_TRUE(read(*corpus, got)) << problem_;
    }
    return got;
  };
  const Read copied = read_with(0, false);
  EXPECT_FALSE(copied.tokens.empty());
  for (std::size_t block_bytes : {std::size_t{1}, std::size_t{57 * 5}, std::size_t{57 * 64}, std::size_t{0}}) {
    SCOPED_TRACE(block_bytes);
    const Read got = read_with(block_bytes, true);
    EXPECT_EQ(got.numbers, copied.numbers);
    EXPECT_EQ(got.first_positions, copied.first_positions);
    EXPECT_EQ(got.tokens_per_line, copied.tokens_per_line);
    EXPECT_TRUE(got.tokens == copied.tokens);
  }
  // The base-name table's lines counted by several readers, each a range.
  for (unsigned threads : {2u, 3u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " line counters");
    const Read got = read_with(57 * 5, true, threads);
    EXPECT_EQ(got.first_positions, copied.first_positions);
    EXPECT_EQ(got.tokens_per_line, copied.tokens_per_line);
    EXPECT_TRUE(got.tokens == copied.tokens);
  }
}

// Ranges read side by side give the stream read in order: cut into one
// range, a few and more ranges than lines (each then one line), with
// blocks small enough that lines reach past them; each range starts at a
// line's first record, and the lines before a range hold the tokens asked.
TEST_F(CorpusTest, RangesReadOnTheirOwnGiveTheStreamReadInOrder) {
  std::mt19937 random(7);
  std::vector<std::string> lines(40);
  for (std::string& line : lines) {
    const int length = static_cast<int>(random() % 9);  // 0: a line without words
    for (int w = 0; w < length; ++w) {
      if (!line.empty()) line += random() % 6 == 0 ? "  " : " ";  // an empty word now and then
      line += "t" + std::to_string(random() % 30);
    }
  }
  put_run(lines);
  CorpusOptions options;
  options.directory = dir_.path();
  options.line_ends_required = true;
  options.block_bytes = 57 * 3;
  std::unique_ptr<Corpus> corpus = Corpus::open(options, problem_);
  ASSERT_TRUE(corpus) << problem_;
  ASSERT_TRUE(corpus->reads_in_ranges());
  std::unique_ptr<Corpus> whole = Corpus::open(options, problem_);
  Read expected;
  ASSERT_TRUE(read(*whole, expected)) << problem_;
  auto read_range = [&](const LineRange& range, Read& got) {
    return corpus->read_range(range, [&](const CorpusLine& line) { got.take(line); }, problem_);
  };
  for (unsigned count : {1u, 2u, 3u, 7u, 40u, 100u}) {
    SCOPED_TRACE(std::to_string(count) + " ranges");
    const std::vector<LineRange> ranges = corpus->line_ranges(count);
    ASSERT_EQ(ranges.size(), std::min(count, 40u));
    Read got;
    std::uint64_t line = 0, record = 0, position = 1;
    for (const LineRange& range : ranges) {
      EXPECT_EQ(range.first_line, line);
      EXPECT_EQ(range.first_record, record);
      EXPECT_EQ(range.first_position, position);
      EXPECT_LT(range.first_line, range.end_line);
      ASSERT_TRUE(read_range(range, got)) << problem_;
      line = range.end_line;
      record = range.end_record;
      position += range.tokens;
    }
    EXPECT_EQ(line, 40u);
    EXPECT_EQ(record, corpus->record_count());
    EXPECT_EQ(got.numbers, expected.numbers);
    EXPECT_EQ(got.first_positions, expected.first_positions);
    EXPECT_TRUE(got.tokens == expected.tokens);

    // The lines before each range: the last tokens before it, at least as
    // many as asked where the text has them.
    for (const LineRange& range : ranges)
      for (std::uint64_t asked : {std::uint64_t{1}, std::uint64_t{5}, std::uint64_t{1000}}) {
        const LineRange before = corpus->lines_before(range, asked);
        EXPECT_EQ(before.end_line, range.first_line);
        EXPECT_EQ(before.end_record, range.first_record);
        EXPECT_EQ(before.first_position + before.tokens, range.first_position);
        EXPECT_GE(before.tokens, std::min(asked, range.first_position - 1));
        Read tokens_before;
        ASSERT_TRUE(read_range(before, tokens_before)) << problem_;
        ASSERT_EQ(tokens_before.tokens.size(), before.tokens);
        EXPECT_TRUE(std::equal(tokens_before.tokens.begin(), tokens_before.tokens.end(),
                               expected.tokens.begin() + static_cast<std::ptrdiff_t>(before.first_position - 1)));
      }
  }
  // A range whose records disagree with its lines says so as the stream does.
  std::string words = testing::run_tables(lines).words;
  const std::size_t last_record = words.size() - 1 - 60;  // 60 bytes, before the end-of-file mark
  words.replace(last_record + 1, 6, "9999  ");
  write_file(dir_ / "words.dbf", words);
  std::unique_ptr<Corpus> spoiled = Corpus::open(options, problem_);
  ASSERT_TRUE(spoiled) << problem_;
  const std::vector<LineRange> ranges = spoiled->line_ranges(3);
  Read ignored;
  EXPECT_FALSE(spoiled->read_range(ranges.back(), [](const CorpusLine&) {}, problem_));
  const std::string said = problem_;
  EXPECT_NE(said.find("has NR \"9999  \""), std::string::npos) << said;
  EXPECT_FALSE(read(*spoiled, ignored));
  EXPECT_EQ(problem_, said);
}

// The real program over a generated text of more than 10,000 lines: the
// stream agrees with a count made from the text itself.
TEST_F(CorpusTest, AgreesWithAnIndependentCountOfTheTextWrdfrqRan) {
  std::mt19937 random(28);
  std::string text;
  std::vector<std::vector<std::string>> expected_lines;
  std::map<std::string, std::uint64_t> counts;
  const std::size_t kLines = 10500;
  for (std::size_t i = 0; i < kLines; ++i) {
    std::vector<std::string> words;
    std::string line;
    const int length = static_cast<int>(random() % 8);  // 0: an empty line
    for (int w = 0; w < length; ++w) {
      std::string word = "w" + std::to_string(random() % 300);
      if (random() % 50 == 0) word = std::string(55, 'L');  // cut to 50 by the split
      if (!line.empty()) line += random() % 10 == 0 ? "  " : " ";  // an empty word now and then
      line += word;
      words.push_back(word.substr(0, 50));
    }
    text += line + "\r\n";
    for (const std::string& word : words) ++counts[word];
    expected_lines.push_back(words);
  }
  write_file(dir_ / "TEXT.txt", text);
  const std::string command = "cd '" + dir_.path() + "' && printf ' \\n' | '" + WRDFRQ_BINARY + "' > out.txt 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir_.read("out.txt");

  std::unique_ptr<Corpus> corpus = open();
  ASSERT_TRUE(corpus) << problem_;
  Read got;
  ASSERT_TRUE(read(*corpus, got)) << problem_;
  std::vector<std::string> expected_tokens;
  std::vector<std::uint64_t> expected_numbers;
  for (std::size_t i = 0; i < kLines; ++i) {
    if (expected_lines[i].empty()) continue;
    expected_numbers.push_back(i + 1);
    expected_tokens.insert(expected_tokens.end(), expected_lines[i].begin(), expected_lines[i].end());
  }
  EXPECT_EQ(corpus->token_count(), expected_tokens.size());
  EXPECT_EQ(got.numbers, expected_numbers);
  EXPECT_TRUE(got.tokens == expected_tokens);

  std::vector<ListedWord> listed;
  std::vector<std::uint64_t> expected_counts;
  for (const auto& [word, count] : counts) {
    listed.push_back({word, std::nullopt});
    expected_counts.push_back(count);
  }
  ListedCounts counted = count_listed_words(dir_.path(), listed);
  ASSERT_TRUE(counted.ok()) << counted.problem;
  EXPECT_EQ(counted.counts, expected_counts);
}

}  // namespace
}  // namespace wrdfrq::corpus
