// The report over a run's tables, through the binary: dispersion and the
// recount in the plain report, the three views, and their refusals. The
// tables are written as a run leaves them (tests/corpus/run_tables.h); the
// last test runs wrdfrq itself over a text of more than 10,000 lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "corpus/corpus.h"
#include "corpus/run_tables.h"
#include "files/fault_file_system.h"
#include "files/temp_directory.h"
#include "report/list_lines.h"
#include "report/program/report_program.h"
#include "report/workbook_sheets.h"

namespace wrdfrq::report {
namespace {

namespace fs = std::filesystem;
using testing::list_line;
using testing::list_line_with_field;

// A text of `count` lines of fewer than `most` words each (the number of a
// line drawn from `random`), each word and the blanks before it (after the
// first) from word_of(line's index); the text, CR LF after each line, and
// its lines' words.
struct GeneratedText {
  std::string text;
  std::vector<std::vector<std::string>> lines;
};
template <class WordOf>
GeneratedText generated_text(int count, unsigned most, WordOf word_of, std::mt19937& random) {
  GeneratedText made;
  for (int i = 0; i < count; ++i) {
    std::vector<std::string> words(random() % most);
    std::string line;
    for (std::string& word : words) {
      auto [drawn, blanks] = word_of(i);
      word = drawn;
      line += (line.empty() ? "" : std::string(blanks)) + word;
    }
    made.text += line + "\r\n";
    made.lines.push_back(words);
  }
  return made;
}

struct ViewRun {
  int status = -1;
  std::string out, err;
};

class CorpusReport : public ::testing::Test {
 protected:
  ViewRun report(const std::string& arguments) {
    const std::string line = "cd '" + dir_.path() + "' && '" + WRDFRQ_REPORT_BINARY + "' " + arguments + " > '" +
                             (out_ / "out") + "' 2> '" + (out_ / "err") + "'";
    const int raw = std::system(line.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out_.read("out"), out_.read("err")};
  }
  // The run's tables over `lines`, and its list (ranked as wrdfrq ranks).
  void put_run(const std::vector<std::string>& lines) {
    corpus::testing::RunTables tables = corpus::testing::run_tables(lines);
    corpus::testing::write_file(dir_ / "TEXT.dbf", tables.base);
    corpus::testing::write_file(dir_ / "words.dbf", tables.words);
    std::map<std::string, std::uint32_t> counts;
    for (const std::string& line : lines)
      cut_words(line, [&](std::string_view word) {
        if (!word.empty()) ++counts[std::string(word)];
      });
    std::vector<std::pair<std::uint32_t, std::string>> ranked;
    for (const auto& [word, count] : counts) ranked.emplace_back(count, word);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string list;
    for (const auto& [count, word] : ranked) list += list_line(count, word);
    dir_.put("wrdfrq.txt", list + '\x1a');
  }
  // wrdfrq itself over `text` in the directory (piped, the base name
  // taken as offered); whether it ended well.
  bool run_wrdfrq(const std::string& text) {
    dir_.put("TEXT.txt", text);
    const std::string command = "cd '" + dir_.path() + "' && printf ' \\n' | '" + WRDFRQ_BINARY + "' > /dev/null 2>&1";
    const int made = std::system(command.c_str());
    return WIFEXITED(made) && WEXITSTATUS(made) == 0;
  }
  // The n-gram table's rows, each its count and its n-gram, in the file's order.
  std::vector<std::pair<std::uint32_t, std::string>> ngram_rows(std::size_t n) {
    std::istringstream table(dir_.read("wrdfrq-report-ngrams-" + std::to_string(n) + ".tsv"));
    std::string row;
    std::getline(table, row);
    std::vector<std::pair<std::uint32_t, std::string>> rows;
    while (std::getline(table, row)) {
      std::istringstream fields(row);
      std::string rank, ngram, count;
      std::getline(fields, rank, '\t');
      std::getline(fields, ngram, '\t');
      std::getline(fields, count, '\t');
      rows.emplace_back(static_cast<std::uint32_t>(std::stoul(count)), ngram);
    }
    return rows;
  }
  wrdfrq::testing::TempDirectory dir_, out_;
};

// a at 1, 3, 5 of 7 positions (parts of one): DP = 0.5 (3 (1/3 - 1/7) + 4/7) = 12/21,
// DP_norm = (12/21) / (6/7) = 2/3; relative frequencies 1, 0, 1, 0, 1, 0, 0: mean
// 3/7, sd sqrt(12)/7, D = 1 - (sqrt(12)/3) / sqrt(6) = 0.5286.
TEST_F(CorpusReport, ThePlainReportGivesDispersionAndRecountsTheWideCounts) {
  put_run({"a b a", "c a b", "d"});
  dir_.put("wrdfrq.txt", list_line_with_field("******", "a") + list_line(2, "b") + list_line(1, "c") +
                             list_line(1, "d") + '\x1a');
  ViewRun run = report(".");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("tokens: 7\ntypes: 4\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("counts of ****** left out: 0\nlist format: fixed-width list\nlist encoding: UTF-8\n"
                         "tokens in words.dbf: 7\nrecounted from words.dbf: 1 word\n"
                         "MATTR (1000-token windows): 0.5714 (fewer tokens than one window: the type/token ratio)\n"),
            std::string::npos)
      << run.out;
  const std::string table = dir_.read("wrdfrq-report.tsv");
  EXPECT_EQ(table.substr(0, table.find('\n', table.find('\n') + 1) + 1),
            "rank\tword\tcount\tper_million\tpercent\tcumulative_percent\trange\tdp\tdp_norm\tjuilland_d\n"
            "1\ta\t3\t428571.43\t42.8571\t42.8571\t3\t0.5714\t0.6667\t0.5286\n");
  // d only at 7: DP = 0.5 (6/7 + 6/7), D = 1 - sqrt(6) / sqrt(6) = 0.
  EXPECT_NE(table.find("\td\t1\t142857.14\t14.2857\t100.0000\t1\t0.8571\t1.0000\t0.0000\n"), std::string::npos) << table;
  const std::string page = dir_.read("wrdfrq-report.html");
  EXPECT_NE(page.find("<figcaption>Dispersion of the 4 most frequent words</figcaption>"), std::string::npos);
  EXPECT_NE(page.find("<th class=\"number\">DP</th>"), std::string::npos);
  EXPECT_NE(page.find("DP (Gries 2008)"), std::string::npos);
}

// A run whose lines are all blank: a words table without a token, an empty
// list. No part to cut, so no dispersion: the page says so in a sentence,
// the summary gives MATTR as none, as it gives the other figures of no token.
TEST_F(CorpusReport, AWordsTableWithoutATokenGivesNoDispersion) {
  put_run({"   ", ""});
  dir_.put("wrdfrq.txt", "\x1a");
  ViewRun run = report(".");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("type/token ratio: none\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("tokens in words.dbf: 0\nMATTR (1000-token windows): none\n"), std::string::npos) << run.out;
  const std::string page = dir_.read("wrdfrq-report.html");
  const std::size_t section = page.find("<h2>Dispersion</h2>\n");
  ASSERT_NE(section, std::string::npos) << page;
  EXPECT_EQ(page.substr(section, page.find("<h2>", section + 1) - section),
            "<h2>Dispersion</h2>\n<p><code>./words.dbf</code> holds no token: there is no dispersion to show.</p>\n");
  EXPECT_EQ(page.find("parts of equal size"), std::string::npos);
  EXPECT_EQ(page.find("<figcaption>Dispersion"), std::string::npos);
  EXPECT_EQ(dir_.read("wrdfrq-report.tsv"),
            "rank\tword\tcount\tper_million\tpercent\tcumulative_percent\trange\tdp\tdp_norm\tjuilland_d\n");
}

TEST_F(CorpusReport, ATableOfAnotherRunIsSaidAndThePlainReportGoesOnWithoutIt) {
  put_run({"a b a", "c a b", "d"});
  dir_.put("wrdfrq.txt", list_line(2, "a") + list_line(2, "b") + list_line(1, "c") + list_line(1, "d") + '\x1a');
  ViewRun run = report(".");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "wrdfrq-report: the list gives \"a\" the count 2 but \"./words.dbf\" holds it 3 times: the words table is of"
            " another run; the report goes on without dispersion\n");
  EXPECT_EQ(run.out.find("words.dbf"), std::string::npos) << run.out;
  EXPECT_EQ(dir_.read("wrdfrq-report.tsv").rfind("rank\tword\tcount\tper_million\tpercent\tcumulative_percent\n1\t", 0),
            0u);
  for (const char* view : {"--kwic a", "--ngrams 2", "--collocates a"}) {
    ViewRun refused = report(view);
    EXPECT_EQ(refused.status, 2) << view;
    EXPECT_NE(refused.err.find("the list gives \"a\" the count 2"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "") << view;
  }
  EXPECT_FALSE(dir_.has("wrdfrq-report-kwic.tsv"));
  EXPECT_FALSE(dir_.has("wrdfrq-report-ngrams-2.tsv"));
}

// With --compare, a word counted ****** takes its true count from the words
// table beside its list, on either side, instead of being left out. Here
// "the" 3 of 6 tokens, the reference 2 of 6: G2 = 2 (3 ln(3/2.5) + 2 ln(2/2.5))
// = 0.2014 (E = 6 x 5 / 12 = 2.5 each side).
TEST_F(CorpusReport, ComparedWordsCountedAsAsterisksTakeTheirTrueCounts) {
  put_run({"the a the b", "the c"});
  dir_.put("wrdfrq.txt", list_line_with_field("******", "the") + list_line(1, "a") + list_line(1, "b") +
                             list_line(1, "c") + '\x1a');
  const std::string row = "the\t3\t500000.00\t2\t333333.33\t0.2014\t";
  struct Case {
    const char* what;
    std::vector<std::string> reference_text;  // its run's lines; none: no words table
    std::string reference_list;
    std::string said;                         // on standard error
  };
  const Case cases[] = {
      {"the reference counts it", {}, list_line(4, "x") + list_line(2, "the"), ""},
      {"the reference's own words table counts it", {"x the x", "x the x"},
       list_line_with_field("******", "the") + list_line(4, "x"), ""},
      {"the reference's words table is of another run", {"x the x", "x"},
       list_line_with_field("******", "the") + list_line(4, "x"),
       "wrdfrq-report: the reference: the list gives \"x\" the count 4 but \"ref/words.dbf\" holds it 3 times: the"
       " words table is of another run; its words counted ****** are left out of the comparison\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "ref");
    fs::create_directories(dir_ / "ref");
    if (!c.reference_text.empty()) {
      const corpus::testing::RunTables tables = corpus::testing::run_tables(c.reference_text);
      corpus::testing::write_file(dir_ / "ref/TEXT.dbf", tables.base);
      corpus::testing::write_file(dir_ / "ref/words.dbf", tables.words);
    }
    dir_.put("ref/wrdfrq.txt", c.reference_list + '\x1a');
    ViewRun run = report("--compare ref .");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.said);
    EXPECT_NE(run.out.find("recounted from words.dbf: 1 word\n"), std::string::npos) << run.out;
    const std::string keywords = dir_.read("wrdfrq-report-keywords.tsv");
    if (c.said.empty()) {
      EXPECT_EQ(run.out.find("left out of the comparison"), std::string::npos) << run.out;
      EXPECT_NE(keywords.find("\n" + row), std::string::npos) << keywords;
      EXPECT_EQ(run.out.find("reference recounted from words.dbf: 1 word\n") != std::string::npos,
                !c.reference_text.empty())
          << run.out;
    } else {
      EXPECT_NE(run.out.find("left out of the comparison: the (count too large for the list)\n"), std::string::npos)
          << run.out;
      EXPECT_EQ(keywords.find("\nthe\t"), std::string::npos) << keywords;
    }
  }
}

// The word table's dispersion has one kind of part a run: one text with its
// words table, the parts of the text; several texts, the texts, even where
// each has its words table (which then only recounts its ****** words).
// one/: a 2 (******), b, c, 4 tokens; two/: a, d, 2 tokens; s = (4/6, 2/6).
// a (2, 1 of 3): DP = 0.5 (|2/3 - 4/6| + |1/3 - 2/6|) = 0; b, c (1, 0):
// 0.5 (1/3 + 1/3) = 0.3333; d (0, 1): 0.5 (2/3 + 2/3) = 0.6667.
TEST_F(CorpusReport, TheDispersionIsOverThePartsOfOneTextOrOverSeveralTexts) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {{"one", {"a b a", "c"}},
                                                                               {"two", {"a d"}}};
  for (const auto& [name, lines] : runs) {
    fs::create_directories(dir_ / name);
    const corpus::testing::RunTables tables = corpus::testing::run_tables(lines);
    corpus::testing::write_file(dir_ / (name + "/TEXT.dbf"), tables.base);
    corpus::testing::write_file(dir_ / (name + "/words.dbf"), tables.words);
  }
  dir_.put("one/wrdfrq.txt", list_line_with_field("******", "a") + list_line(1, "b") + list_line(1, "c") + '\x1a');
  dir_.put("two/wrdfrq.txt", list_line(1, "a") + list_line(1, "d") + '\x1a');

  ViewRun several = report("one two");
  ASSERT_EQ(several.status, 0) << several.err;
  EXPECT_EQ(several.err, "");
  EXPECT_NE(several.out.find("recounted from words.dbf: 1 word\n"), std::string::npos) << several.out;
  EXPECT_EQ(several.out.find("tokens in words.dbf"), std::string::npos) << several.out;
  EXPECT_EQ(dir_.read("wrdfrq-report.tsv"),
            "rank\tword\tcount\tper_million\tpercent\tcumulative_percent\trange\tdp\n"
            "1\ta\t3\t500000.00\t50.0000\t50.0000\t2\t0.0000\n"
            "2\tb\t1\t166666.67\t16.6667\t66.6667\t1\t0.3333\n"
            "3\tc\t1\t166666.67\t16.6667\t83.3333\t1\t0.3333\n"
            "4\td\t1\t166666.67\t16.6667\t100.0000\t1\t0.6667\n");
  EXPECT_EQ(dir_.read("wrdfrq-report.html").find("<h2>Dispersion</h2>"), std::string::npos);

  // one/ alone: its 4 positions are 4 parts of one; a at 1 and 3 of 4:
  // DP = 0.5 (4 x 1/4) = 0.5, DP_norm = 0.5 / 0.75, D = 1 - 1 / sqrt(3).
  ViewRun one = report("one");
  ASSERT_EQ(one.status, 0) << one.err;
  const std::string table = dir_.read("one/wrdfrq-report.tsv");
  EXPECT_EQ(table.substr(0, table.find('\n', table.find('\n') + 1) + 1),
            "rank\tword\tcount\tper_million\tpercent\tcumulative_percent\trange\tdp\tdp_norm\tjuilland_d\n"
            "1\ta\t2\t500000.00\t50.0000\t50.0000\t2\t0.5000\t0.6667\t0.4226\n");
  EXPECT_NE(dir_.read("one/wrdfrq-report.html").find("<h2>Dispersion</h2>"), std::string::npos);
}

TEST_F(CorpusReport, TheConcordanceAlignsTheNodeAndSortsByEitherSide) {
  put_run({"a b c x d e", "x f", "g h x"});
  ViewRun run = report("--kwic x --context 2");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "b c x d e\n    x f\ng h x \n");
  EXPECT_EQ(dir_.read("wrdfrq-report-kwic.tsv"),
            "position\tline\tleft\tnode\tright\n4\t1\tb c\tx\td e\n7\t2\t\tx\tf\n11\t3\tg h\tx\t\n");
  EXPECT_FALSE(dir_.has("wrdfrq-report.html"));
  EXPECT_TRUE(dir_.has("wrdfrq-report-kwic.xlsx"));  // its table's workbook, as every table's (workbook_test)
  EXPECT_EQ(report("--kwic x --context 2 --sort left").out, "    x f\nb c x d e\ng h x \n");
  EXPECT_EQ(report("--kwic x --context 1 --sort right").out, "h x \nc x d\n  x f\n");

  ViewRun missing = report("--kwic zz");
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "wrdfrq-report: \"zz\" is not in \"words.dbf\"\n");
  EXPECT_EQ(dir_.read("wrdfrq-report-kwic.tsv"), "position\tline\tleft\tnode\tright\n");
}

TEST_F(CorpusReport, TheConcordanceOfWideCharactersLinesUpInCellsAndWordsOnlySkipsPunctuation) {
  put_run({"\xe4\xb8\xad\xe6\x96\x87 , x a", "b x"});  // 中文 , x a
  EXPECT_EQ(report("--kwic x --context 2").out,
            "\xe4\xb8\xad\xe6\x96\x87 , x a\n     b x \n");  // "中文 ," is 6 cells
  EXPECT_EQ(report("--kwic x --context 2 --words-only").out, "\xe4\xb8\xad\xe6\x96\x87 x a\n   b x \n");
}

// A side's words read outward, from a concordance row (left and right as
// the TSV joins them).
std::vector<std::string> side_words(const std::string& row, bool left) {
  std::vector<std::string> fields;
  std::istringstream split(row);
  for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
  fields.resize(5);
  std::vector<std::string> words;
  std::istringstream joined(fields[left ? 2 : 4]);
  for (std::string word; joined >> word;) words.push_back(word);
  if (left) std::reverse(words.begin(), words.end());
  return words;
}

// The concordance sorted by a side in memory and, with the bounds made
// tiny, through the temporary files: the same lines, rows and sheets, in
// the order of the side's words read outward in byte order, ties (equal
// contexts, short and empty ones) in text order.
TEST_F(CorpusReport, TheConcordanceSortedPastItsMemoryIsTheOneSortedInMemory) {
  put_run({"x", "a x", "b a x c", "a x c d", "x c", "b a x c", "x x x", "z y x", "\xe4\xb8\xad x ,", ", x a",
           "a x", "c b a x c d e f", "x"});
  ViewLimits tiny;
  tiny.kwic_memory_bytes = 1;  // one line
  tiny.kwic_sort_bytes = 1;    // runs of a few lines
  struct Case {
    const char* sort;
    const char* context;
    bool words_only;
  };
  const Case cases[] = {{"left", "2", false}, {"right", "2", false}, {"left", "5", false}, {"right", "1", false},
                        {"left", "0", false}, {"left", "2", true},   {"right", "3", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sort) + " " + c.context + (c.words_only ? " --words-only" : ""));
    std::vector<std::string> arguments = {"--kwic", "x", "--context", c.context};
    if (c.words_only) arguments.push_back("--words-only");
    arguments.push_back(dir_.path());
    std::ostringstream position_out, position_err;
    ASSERT_EQ(run_report(arguments, position_out, position_err), 0) << position_err.str();
    const std::string in_position = dir_.read("wrdfrq-report-kwic.tsv");

    arguments.insert(arguments.begin(), {"--sort", c.sort});
    std::string out[2], table[2], sheets[2];
    for (int bounded = 0; bounded < 2; ++bounded) {
      std::ostringstream run_out, run_err;
      ASSERT_EQ(run_report(arguments, run_out, run_err, posix_output_host(), bounded ? tiny : ViewLimits{}), 0)
          << run_err.str();
      EXPECT_EQ(run_err.str(), "");
      out[bounded] = run_out.str();
      table[bounded] = dir_.read("wrdfrq-report-kwic.tsv");
      sheets[bounded] = testing::workbook_sheets(dir_.path() + "/wrdfrq-report-kwic.xlsx");
    }
    EXPECT_EQ(out[1], out[0]);
    EXPECT_EQ(table[1], table[0]);
    EXPECT_NE(sheets[0].find("<row"), std::string::npos) << sheets[0];
    EXPECT_EQ(sheets[1], sheets[0]);

    // The order, from the rows in text order.
    std::istringstream rows(in_position);
    std::string header, row;
    std::getline(rows, header);
    std::vector<std::string> expected;
    while (std::getline(rows, row)) expected.push_back(row);
    const bool left = std::string(c.sort) == "left";
    std::stable_sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
      return side_words(a, left) < side_words(b, left);
    });
    std::string sorted = header + "\n";
    for (const std::string& line : expected) sorted += line + "\n";
    EXPECT_EQ(table[0], sorted);
  }
}

// The sort's temporary file failing (the second temporary file, after the
// spill's): a message, status 1, no file replaced.
TEST_F(CorpusReport, AConcordanceWhoseSortFailsSaysSoAndReplacesNothing) {
  put_run({"a x", "b x", "c x", "d x"});
  dir_.put("wrdfrq-report-kwic.tsv", "earlier\n");
  FaultFileSystem faults(file_system());
  faults.fail_call(FaultFileSystem::Call::kTemporary, 2, os_code::kDiskFull);
  FileSystem* previous = set_file_system(&faults);
  ViewLimits tiny;
  tiny.kwic_memory_bytes = 1;
  tiny.kwic_sort_bytes = 1;
  std::ostringstream out, err;
  const int status = run_report({"--kwic", "x", "--sort", "left", dir_.path()}, out, err, posix_output_host(), tiny);
  set_file_system(previous);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err.str(), "wrdfrq-report: the concordance of \"x\" could not be sorted: the temporary file in $TMPDIR"
                       " (else /tmp) failed\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(dir_.read("wrdfrq-report-kwic.tsv"), "earlier\n");
}

// Bigrams of "a b a b", "a b", "b a": a b at 1, 3, 5; b a at 2, 7. Parts of
// the 8 positions, s_j the share of the 5 instances: 1/5 in parts 1, 2, 3,
// 5, 7. a b: DP = 0.5 (3 (1/3 - 1/5) + 2/5) = 0.4; b a: 0.5 (2 (1/2 - 1/5) + 3/5) = 0.6.
TEST_F(CorpusReport, NgramsAreCountedWithinLinesWithTheirDispersion) {
  put_run({"a b a b", "a b", "b a"});
  ViewRun run = report("--ngrams 2");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "2-gram instances: 5\n2-gram types: 2\n1\ta b\t3\t600000.00\t3\t0.4000\n2\tb a\t2\t400000.00\t2\t0.6000\n");
  EXPECT_EQ(dir_.read("wrdfrq-report-ngrams-2.tsv"),
            "rank\tngram\tcount\tper_million\trange\tdp\n1\ta b\t3\t600000.00\t3\t0.4000\n2\tb a\t2\t400000.00\t2\t0.6000\n");
  EXPECT_TRUE(dir_.has("wrdfrq-report-ngrams-2.xlsx"));
  EXPECT_EQ(report("--ngrams 3 --min-count 3").out, "3-gram instances: 2\n3-gram types: 2\n");
  EXPECT_EQ(dir_.read("wrdfrq-report-ngrams-3.tsv"), "rank\tngram\tcount\tper_million\trange\tdp\n");
}

// "n n a", "a c n", "b b" with span 1:1: the first n takes the second n
// (right); the second n takes the first n (left: not its own position) and
// a; the third takes c. R1 = 4, N = 8, f_n = 3.
// n: O 2, E11 = 4 x 3 / 8 = 1.5, MI = log2(2/1.5), t = 0.5 / sqrt(2),
//    log-Dice = 14 + log2(4/6), G2 = 2 [2 ln(4/3) + 2 ln(0.8) + ln(2/3) + 3 ln(1.2)];
// c: O 1, E11 = 0.5, MI 1, t 0.5, log-Dice 13, G2 = 2 [ln 2 + 3 ln(6/7) + 4 ln(8/7)];
// a: O 1 = E11: MI, t and G2 0, log-Dice 14 + log2(2/5).
TEST_F(CorpusReport, CollocatesTakeEachSpanPositionOnceWithTheirMeasures) {
  put_run({"n n a", "a c n", "b b"});
  ViewRun run = report("--collocates n --span 1:1 --min-count 1");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string rows =
      "n\t2\t1\t1\t3\t1.5000\t0.4150\t0.3536\t13.4150\t0.5412\n"
      "c\t1\t1\t0\t1\t0.5000\t1.0000\t0.5000\t13.0000\t1.5296\n"
      "a\t1\t0\t1\t2\t1.0000\t0.0000\t0.0000\t12.6781\t0.0000\n";
  EXPECT_EQ(dir_.read("wrdfrq-report-collocates.tsv"),
            "collocate\tcount\tleft\tright\tfrequency\texpected\tmi\tt_score\tlog_dice\tlog_likelihood\n" + rows);
  EXPECT_EQ(run.out, "collocates of n: frequency 3, span 1:1, 4 span positions\n"
                     "collocate\tcount\tleft\tright\tfrequency\texpected\tmi\tt_score\tlog_dice\tlog_likelihood\n" +
                         rows);
  // The default minimum of 3 leaves none.
  EXPECT_EQ(report("--collocates n --span 1:1").out, "collocates of n: frequency 3, span 1:1, 4 span positions\n");
}

TEST_F(CorpusReport, ViewsRefuseWhatTheyCannotDo) {
  put_run({"a b"});
  struct Case {
    const char* arguments;
    std::string said;
  };
  const Case cases[] = {
      {"--ngrams 6", "--ngrams needs N from 2 to 5"},
      {"--kwic a --ngrams 2", "one of --kwic, --ngrams and --collocates at most"},
      {"--kwic a --compare .", "--compare goes with the plain report only"},
      {"--context 3", "--context goes with --kwic only"},
      {"--ngrams 2 --span 1:1", "--span goes with --collocates only"},
      {"--collocates a --span 0:0", "--span needs L:R"},
      {"--kwic a --sort middle", "--sort needs position, left or right"},
      {"--kwic a --text NOSUCH", "the base-name table \"NOSUCH.dbf\" not found"},
      {"--kwic a . .", "one list at most"},  // several texts are for the plain report
      {"--text TEXT . .", "--text goes with one list only"},
      {"--kwic a --min-count 2", "--min-count goes with --compare, --ngrams or --collocates only"},
  };
  for (const Case& c : cases) {
    ViewRun run = report(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.arguments << ": " << run.err;
  }
  std::remove((dir_ / "words.dbf").c_str());
  ViewRun no_table = report("--kwic a");
  EXPECT_EQ(no_table.status, 2);
  EXPECT_NE(no_table.err.find("words.dbf\" not found"), std::string::npos) << no_table.err;
  // Without words.dbf the plain report is today's.
  ViewRun plain = report(".");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out.find("words.dbf"), std::string::npos);
}

// wrdfrq itself over a generated text of 10,500 lines; the views agree with
// counts made from the text.
// The words table walked in ranges side by side writes what the walk in
// one stream writes, to the byte: the plain report (summary, page, table,
// sheets) and the concordance in each order, with ranges of many lines, a
// few, one line each and more ranges than lines, so that lines holding the
// node and words the list leaves out lie at ranges' edges; and the
// concordance whose lines pass the memory kept for them.
TEST_F(CorpusReport, TheWordsTableWalkedInRangesWritesWhatTheWalkInOneStreamWrites) {
  std::mt19937 random(31);
  std::vector<std::string> lines(150);
  for (std::string& line : lines) {
    const int length = static_cast<int>(random() % 14);
    for (int w = 0; w < length; ++w) {
      if (!line.empty()) line += random() % 15 == 0 ? "  " : " ";
      const auto rank = static_cast<std::uint32_t>(random() % 40 * (random() % 40) / 40);
      line += rank == 3 ? "," : "w" + std::to_string(rank);
    }
  }
  put_run(lines);
  // A word left out of the list, as stop words are: still a token.
  std::string list = dir_.read("wrdfrq.txt");
  const std::size_t left_out = list.find("   w5 ");
  ASSERT_NE(left_out, std::string::npos);
  list.erase(left_out - 6, 61);
  dir_.put("wrdfrq.txt", list);
  struct Written {
    std::string out, err, page, table, sheets;
    bool operator==(const Written&) const = default;
  };
  auto run = [&](std::vector<std::string> arguments, unsigned ranges, const std::string& table_name,
                 std::size_t kept_lines_bytes = ViewLimits{}.kept_lines_bytes) {
    arguments.push_back(dir_.path());
    ViewLimits limits;
    limits.corpus_ranges = ranges;
    limits.kept_lines_bytes = kept_lines_bytes;
    std::ostringstream out, err;
    EXPECT_EQ(run_report(arguments, out, err, posix_output_host(), limits), 0) << err.str();
    const std::string workbook = dir_.path() + "/" + table_name.substr(0, table_name.size() - 4) + ".xlsx";
    Written written{out.str(), err.str(), "", dir_.read(table_name), testing::workbook_sheets(workbook)};
    if (dir_.has("wrdfrq-report.html")) written.page = dir_.read("wrdfrq-report.html");
    return written;
  };
  const std::vector<std::pair<std::vector<std::string>, std::string>> reports = {
      {{}, "wrdfrq-report.tsv"},
      {{"--kwic", "w1"}, "wrdfrq-report-kwic.tsv"},
      {{"--kwic", "w0", "--sort", "left", "--context", "2"}, "wrdfrq-report-kwic.tsv"},
      {{"--kwic", "w2", "--sort", "right", "--words-only"}, "wrdfrq-report-kwic.tsv"},
      {{"--kwic", "w5"}, "wrdfrq-report-kwic.tsv"},
      {{"--kwic", "nowhere"}, "wrdfrq-report-kwic.tsv"}};
  for (const auto& [arguments, table_name] : reports) {
    std::string shown;
    for (const std::string& argument : arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    const Written in_one_stream = run(arguments, 1, table_name);
    EXPECT_NE(in_one_stream.sheets.find("<sheetData"), std::string::npos);
    if (arguments.empty()) {
      EXPECT_NE(in_one_stream.out.find("MATTR (1000-token windows): 0."), std::string::npos) << in_one_stream.out;
    }
    for (unsigned ranges : {2u, 3u, 8u, 150u, 400u}) {
      SCOPED_TRACE(std::to_string(ranges) + " ranges");
      EXPECT_TRUE(run(arguments, ranges, table_name) == in_one_stream);
    }
    // The node's lines past the memory kept for them: the ranges ahead wait.
    EXPECT_TRUE(run(arguments, 3, table_name, 1) == in_one_stream);
    // A system that gives no thread, for one start or for any: the walks
    // and the lookups are done on the threads there are.
    for (unsigned refused : {1u, 2u, 1000u}) {
      SCOPED_TRACE(std::to_string(refused) + " thread starts refused");
      corpus::refuse_thread_starts_for_testing(refused);
      EXPECT_TRUE(run(arguments, 3, table_name) == in_one_stream);
      EXPECT_TRUE(run(arguments, 1, table_name) == in_one_stream);
      corpus::refuse_thread_starts_for_testing(0);
    }
  }
}

TEST_F(CorpusReport, AgreesWithAnIndependentCountOfATextOfMoreThanTenThousandLines) {
  std::mt19937 random(2028);
  const auto [text, lines] = generated_text(10500, 7, [&](int) {
    const std::string word = "w" + std::to_string(random() % 60);
    return std::pair{word, random() % 9 == 0 ? "  " : " "};
  }, random);
  ASSERT_TRUE(run_wrdfrq(text));

  std::map<std::string, std::uint32_t> bigrams;
  std::map<std::string, std::vector<std::uint64_t>> positions;
  std::uint64_t position = 0, node_lines = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bool has_node = false;
    for (std::size_t k = 0; k < lines[i].size(); ++k) {
      positions[lines[i][k]].push_back(position++);
      has_node = has_node || lines[i][k] == "w7";
      if (k + 1 < lines[i].size()) ++bigrams[lines[i][k] + " " + lines[i][k + 1]];
    }
    node_lines += has_node;
  }
  const std::uint64_t tokens = position;

  ViewRun ngrams = report("--ngrams 2 --min-count 1");
  ASSERT_EQ(ngrams.status, 0) << ngrams.err;
  std::map<std::string, std::uint32_t> counted;
  for (const auto& [count, ngram] : ngram_rows(2)) counted[ngram] = count;
  std::string row;
  EXPECT_TRUE(counted == bigrams) << counted.size() << " n-grams against " << bigrams.size();

  ViewRun kwic = report("--kwic w7 --context 0");
  ASSERT_EQ(kwic.status, 0) << kwic.err;
  EXPECT_EQ(static_cast<std::uint64_t>(std::count(kwic.out.begin(), kwic.out.end(), '\n')), positions["w7"].size());
  std::istringstream concordance(dir_.read("wrdfrq-report-kwic.tsv"));
  std::getline(concordance, row);
  std::vector<std::uint64_t> kwic_positions;
  std::set<std::string> kwic_lines;
  while (std::getline(concordance, row)) {
    kwic_positions.push_back(std::stoull(row) - 1);
    kwic_lines.insert(row.substr(row.find('\t') + 1, row.find('\t', row.find('\t') + 1) - row.find('\t') - 1));
  }
  EXPECT_EQ(kwic_positions, positions["w7"]);
  EXPECT_EQ(kwic_lines.size(), node_lines);

  // DP of w7 from its positions, parts of the tokens cut as the report cuts them.
  ViewRun plain = report(".");
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::vector<double> v(10, 0), s(10, 0);
  for (std::uint64_t p = 0; p < tokens; ++p) s[10 * p / tokens] += 1.0 / static_cast<double>(tokens);
  for (std::uint64_t p : positions["w7"]) v[10 * p / tokens] += 1.0 / static_cast<double>(positions["w7"].size());
  double dp = 0;
  for (int j = 0; j < 10; ++j) dp += std::fabs(v[j] - s[j]);
  char expected[32];
  std::snprintf(expected, sizeof expected, "\tw7\t%zu\t", positions["w7"].size());
  const std::string words = dir_.read("wrdfrq-report.tsv");
  const std::size_t at = words.find(expected);
  ASSERT_NE(at, std::string::npos);
  const std::string line = words.substr(at, words.find('\n', at) - at);
  std::vector<std::string> fields;
  std::istringstream split(line.substr(1));
  for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
  ASSERT_EQ(fields.size(), 9u) << line;
  EXPECT_EQ(fields[5], "10");
  EXPECT_NEAR(std::stod(fields[6]), 0.5 * dp, 0.00005) << line;
}

// The n-grams of a text whose later lines bring thousands of words: its
// bigrams are counted as keys in memory, its five-word n-grams start so and
// take the old way (runs and the pair sorter) once the ids outgrow the
// keys' 12 bits; both tables are an independent count's, in its order.
TEST_F(CorpusReport, NgramsOfEitherWayAreThoseOfAnIndependentCount) {
  std::mt19937 random(28);
  const auto [text, lines] = generated_text(6000, 9, [&](int line) {
    return std::pair{line < 3000 ? "w" + std::to_string(random() % 20) : "x" + std::to_string(random() % 9000), " "};
  }, random);
  ASSERT_TRUE(run_wrdfrq(text));

  for (std::size_t n : {std::size_t{2}, std::size_t{5}}) {
    SCOPED_TRACE(n);
    std::map<std::string, std::uint32_t> expected;
    for (const auto& words : lines)
      for (std::size_t k = 0; k + n <= words.size(); ++k) {
        std::string ngram = words[k];
        for (std::size_t w = 1; w < n; ++w) ngram += " " + words[k + w];
        ++expected[ngram];
      }
    std::vector<std::pair<std::uint32_t, std::string>> ranked;
    for (const auto& [ngram, count] : expected) ranked.emplace_back(count, ngram);
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });

    ViewRun run = report("--ngrams " + std::to_string(n) + " --min-count 1");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(std::to_string(n) + "-gram types: " + std::to_string(expected.size()) + "\n"),
              std::string::npos)
        << run.out;
    const std::vector<std::pair<std::uint32_t, std::string>> got = ngram_rows(n);
    EXPECT_TRUE(got == ranked) << got.size() << " rows against " << ranked.size();
  }
}

}  // namespace
}  // namespace wrdfrq::report
