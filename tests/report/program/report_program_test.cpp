// The program through its binary: what it prints, the page it writes, and
// how it refuses bad input.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/temp_directory.h"
#include "report/list_lines.h"

namespace wrdfrq::report {
namespace {

namespace fs = std::filesystem;
using testing::list_file;
using testing::list_line;
using testing::list_line_with_field;

// What a shell command left behind: its exit status and its two output streams, read in full. A
// status of -1 means no exit status was obtained, so it equals none of the statuses the tests
// expect.
struct RunResult {
  int status = -1;
  std::string out, err;
};

// Binary mode keeps the CR LF, the closing byte and non-UTF-8 words as they are on disk. A file
// that cannot be opened reads as an empty string, not as an error, so an expectation of "" also
// holds for an absent file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fixture runs real binaries through the shell. Commands work in dir_ while their captured
// output goes to out_, so a test can list or count what a run leaves in dir_ without meeting the
// capture files. Google Test builds a new fixture for each test, but within one test dir_ keeps
// its files from run to run, and several tests rely on that.
class ReportProgram : public ::testing::Test {
 protected:
  // Runs `command` (a shell command line) in `cwd`, output captured.
  RunResult run_in(const std::string& cwd, const std::string& command) {
    // The redirections bind to the last command of the line: for "printf ... | wrdfrq" it is
    // wrdfrq whose output is captured, and the pipeline's status is wrdfrq's too. The paths are
    // quoted to survive spaces, and ">" truncates, so a run does not see the output of the one
    // before.
    std::string line = "cd '" + cwd + "' && " + command + " > '" + (out_ / "out") + "' 2> '" + (out_ / "err") + "'";
    int raw = std::system(line.c_str());
    // std::system returns a wait status, not an exit code, and returns only once the shell has
    // ended, so both files are complete when they are read here.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out_ / "out"), read_file(out_ / "err")};
  }
  // The arguments are pasted in unquoted, so the shell splits them: "a b" reaches the program as
  // two arguments. With none, the program looks for wrdfrq.txt in cwd.
  RunResult report(const std::string& cwd, const std::string& arguments = "") {
    return run_in(cwd, std::string("'") + WRDFRQ_REPORT_BINARY + "' " + arguments);
  }
  // A run refused with status 2 and `message`, the earlier page left as it
  // was.
  void expect_refused(const std::string& arguments, const std::string& message) {
    // The earlier page is planted anew on each call, so this can follow a successful run in the
    // same test, whose page it overwrites. If the arguments name no list, dir_ must already hold a
    // wrdfrq.txt, or the message will be about the missing list instead.
    dir_.put("wrdfrq-report.html", "earlier page");
    RunResult run = report(dir_.path(), arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    // The whole of standard error is compared, so an extra warning fails the check as well as a
    // different message.
    EXPECT_EQ(run.err, message) << arguments;
    EXPECT_EQ(run.out, "") << arguments;
    EXPECT_EQ(dir_.read("wrdfrq-report.html"), "earlier page") << arguments;
  }
  // The working directory of the runs, and beside it the one for captured output.
  wrdfrq::testing::TempDirectory dir_, out_;
};

// The summary of one list only: the 5, cat 3, sat 1, mat 1. The type/token ratio is 4 / 10; Yule's
// K is 10,000 x (25 + 9 + 1 + 1 - 10) / 100 = 2600. The running sums 5, 8, 9, 10 reach 50%, 80%,
// 90% and 95% of 10 tokens at ranks 1, 2, 3 and 4. The binned exponent is the slope of ln count
// against ln rank through (1, 5), (2, 3) and (3, 1). The lines naming the files follow it and
// depend on the argument, so the tests add them.
const char* kHandListSummary =
    "tokens: 10\n"
    "types: 4\n"
    "hapax legomena: 2 (50.0% of types)\n"
    "type/token ratio: 0.4000\n"
    "Yule's K: 2600.00\n"
    "top words covering 50% of tokens: 1\n"
    "top words covering 80% of tokens: 2\n"
    "top words covering 90% of tokens: 3\n"
    "top words covering 95% of tokens: 4\n"
    "Zipf exponent: 1.120 (+- 0.589; maximum likelihood over 4 types with counts >= 1; KS distance 0.222)\n"
    "Zipf exponent, binned least squares: 1.387\n"
    "Zipf fit: ranks 1 to 3 in 3 bins\n"
    "counts of ****** left out: 0\n"
    "list format: fixed-width list\n"
    "list encoding: UTF-8\n";

TEST_F(ReportProgram, PrintsTheSummaryAndWritesThePageBesideTheList) {
  dir_.put("wrdfrq.txt", list_file({{5, "the"}, {3, "cat"}, {1, "sat"}, {1, "mat"}}));
  RunResult run = report(dir_.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kHandListSummary) +
                         "page: wrdfrq-report.html\nword table: wrdfrq-report.tsv\nword workbook: wrdfrq-report.xlsx\n");
  EXPECT_EQ(run.err, "");
  std::string page = dir_.read("wrdfrq-report.html");
  EXPECT_NE(page.find("<td class=\"word\">cat</td>"), std::string::npos);
  // The closing tag with its newline shows that the page was written to its end, not cut off after
  // the table.
  EXPECT_NE(page.find("</html>\n"), std::string::npos);
}

TEST_F(ReportProgram, TheArgumentNamesTheDirectoryOrTheList) {
  fs::create_directories(dir_ / "corpus");
  dir_.put("corpus/wrdfrq.txt", list_file({{5, "the"}, {3, "cat"}, {1, "sat"}, {1, "mat"}}));
  dir_.put("corpus/other.txt", list_file({{2, "a"}}));

  // The file names are printed with the directory as it was given, relative to where the program
  // runs, and the files go beside the list, not into the current directory.
  RunResult by_directory = report(dir_.path(), "corpus");
  EXPECT_EQ(by_directory.status, 0) << by_directory.err;
  EXPECT_EQ(by_directory.out, std::string(kHandListSummary) +
                                  "page: corpus/wrdfrq-report.html\nword table: corpus/wrdfrq-report.tsv\n"
                                  "word workbook: corpus/wrdfrq-report.xlsx\n");
  EXPECT_TRUE(dir_.has("corpus/wrdfrq-report.html"));
  EXPECT_FALSE(dir_.has("wrdfrq-report.html"));

  // The page of the first run has to go, or the checks below could find it and pass without the
  // second run having written one.
  fs::remove(dir_ / "corpus/wrdfrq-report.html");
  RunResult by_file = report(dir_.path(), "corpus/other.txt");
  EXPECT_EQ(by_file.status, 0) << by_file.err;
  // 2 tokens can come only from other.txt, since wrdfrq.txt in the same directory has 10: a file
  // named in the argument is read itself, not the default list beside it.
  EXPECT_NE(by_file.out.find("tokens: 2\n"), std::string::npos);
  EXPECT_NE(by_file.out.find("page: corpus/wrdfrq-report.html\n"), std::string::npos);
  EXPECT_NE(dir_.read("corpus/wrdfrq-report.html").find("corpus/other.txt"), std::string::npos);
}

// One refused input. With list empty and list_is_directory false, no wrdfrq.txt is made at all,
// which is the "no list" case.
struct BadInput {
  const char* what;
  std::string list;  // written as wrdfrq.txt unless empty
  bool list_is_directory;
  const char* message;
};

// Nothing is written on bad input: an earlier page stays as it was.
TEST_F(ReportProgram, BadInputIsNamedOnStandardErrorWithStatus2) {
  // Two good lines stand before the bad one, so the message must count lines from 1 and get as far
  // as 3. The bad line has 10 characters where 59 are wanted; the closing byte 0x1A follows it, as
  // in a whole list.
  std::string bad_third_line = list_line(3, "a") + list_line(2, "b") + "     1   c\n" + '\x1a';
  const std::vector<BadInput> cases = {
      {"no list", "", false,
       "wrdfrq-report: no word list \"wrdfrq.txt\" (run wrdfrq there first): No such file or directory\n"},
      {"a directory for a list", "", true,
       "wrdfrq-report: cannot read the word list \"wrdfrq.txt\": Is a directory\n"},
      {"a bad third line", bad_third_line, false,
       "wrdfrq-report: \"wrdfrq.txt\", line 3: not a list line: the line is cut short (a list line is 59 "
       "characters and CR LF)\n"},
  };
  for (const BadInput& bad : cases) {
    // A directory for each case, so that neither a list nor a directory named wrdfrq.txt is
    // carried over into the next.
    wrdfrq::testing::TempDirectory dir;
    dir.put("wrdfrq-report.html", "earlier page");
    if (bad.list_is_directory) fs::create_directory(dir / "wrdfrq.txt");
    if (!bad.list.empty()) dir.put("wrdfrq.txt", bad.list);
    RunResult run = report(dir.path());
    EXPECT_EQ(run.status, 2) << bad.what;
    EXPECT_EQ(run.err, bad.message) << bad.what;
    // Standard output is empty too: a bad list is found before any of the summary is printed.
    EXPECT_EQ(run.out, "") << bad.what;
    EXPECT_EQ(dir.read("wrdfrq-report.html"), "earlier page") << bad.what;
  }
  // A path given as an argument is repeated in the message as it was typed, not shortened to the
  // file's name. Only that part is compared.
  RunResult missing_file = report(dir_.path(), "lists/mine.txt");
  EXPECT_EQ(missing_file.status, 2);
  EXPECT_NE(missing_file.err.find("no word list \"lists/mine.txt\""), std::string::npos);
}

TEST_F(ReportProgram, HelpVersionAndBadOptions) {
  const std::string usage =
      "usage: wrdfrq-report [--words-only] [--encoding NAME]\n"
      "                     [--compare REFERENCE [--ref-encoding NAME] [--min-count K] [--alpha A]]\n"
      "                     [--text BASE] [DIRECTORY | LIST]...\n";
  // dir_ is empty up to the "--" case below, so help, the version and the refusals of options all
  // have to come before any list is looked for.
  for (const char* help_option : {"--help", "-h"}) {
    RunResult help = report(dir_.path(), help_option);
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with the usage; what follows it is free to change.
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--words-only"), std::string::npos);
    EXPECT_EQ(help.err, "");
  }
  RunResult version = report(dir_.path(), "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("wrdfrq-report ") + WRDFRQ_VERSION_TEXT + "\n");
  EXPECT_EQ(version.err, "");

  struct Bad {
    const char* arguments;
    const char* message;
  };
  // Values are tried both as a separate argument and after "=". An empty value, as in
  // "--ref-encoding=", counts as none given, and an option repeated in the other form still counts
  // as given twice.
  const std::vector<Bad> bad = {
      {"--frobnicate", "wrdfrq-report: unknown option \"--frobnicate\"\n"},
      {"-x list.txt", "wrdfrq-report: unknown option \"-x\"\n"},
      {"--compare", "wrdfrq-report: --compare needs a REFERENCE\n"},
      {"--compare a --compare b", "wrdfrq-report: --compare is given twice\n"},
      {"--min-count", "wrdfrq-report: --min-count needs a number K\n"},
      {"--min-count=-1", "wrdfrq-report: --min-count needs a whole number K, not \"-1\"\n"},
      {"--min-count 2.5", "wrdfrq-report: --min-count needs a whole number K, not \"2.5\"\n"},
      {"--alpha 0", "wrdfrq-report: --alpha needs a number A above 0 and at most 1, not \"0\"\n"},
      {"--alpha=1.5", "wrdfrq-report: --alpha needs a number A above 0 and at most 1, not \"1.5\"\n"},
      {"--alpha five", "wrdfrq-report: --alpha needs a number A above 0 and at most 1, not \"five\"\n"},
      {"--encoding", "wrdfrq-report: --encoding needs a NAME\n"},
      {"--ref-encoding=", "wrdfrq-report: --ref-encoding needs a NAME\n"},
      {"--encoding BIG5 --encoding=UTF-8", "wrdfrq-report: --encoding is given twice\n"},
  };
  for (const Bad& b : bad) {
    RunResult run = report(dir_.path(), b.arguments);
    EXPECT_EQ(run.status, 2) << b.arguments;
    EXPECT_EQ(run.out, "") << b.arguments;
    // The message comes first and the usage straight after it; text after the usage is not
    // compared.
    EXPECT_EQ(run.err.rfind(b.message + usage, 0), 0u) << b.arguments << ": " << run.err;
  }
  // "--" ends the options: a list may be named like one.
  dir_.put("-x", list_file({{2, "a"}}));
  RunResult dashed = report(dir_.path(), "-- -x");
  EXPECT_EQ(dashed.status, 0) << dashed.err;
}

// The files are written under other names and put in place at the end: a
// page that cannot be put in place leaves the earlier table too.
TEST_F(ReportProgram, APageThatCannotBeWrittenGivesStatus1AndReplacesNothing) {
  dir_.put("wrdfrq.txt", list_file({{1, "a"}}));
  dir_.put("wrdfrq-report.tsv", "earlier table");
  // A file cannot be renamed over a directory, so the page fails at the very end, when the new
  // files are being put in place. This needs no special permissions and so also fails for a
  // superuser.
  fs::create_directory(dir_ / "wrdfrq-report.html");
  RunResult run = report(dir_.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "wrdfrq-report: cannot write the page \"wrdfrq-report.html\": Is a directory; no file was replaced\n");
  // Unlike refused input, which leaves standard output empty with status 2, a failure of the
  // writing comes after the summary: the figures are printed, but no "page:" line names a file
  // that was not made.
  EXPECT_NE(run.out.find("tokens: 1\n"), std::string::npos);
  EXPECT_EQ(run.out.find("page:"), std::string::npos);
  EXPECT_EQ(dir_.read("wrdfrq-report.tsv"), "earlier table");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_.path())) ++entries;
  EXPECT_EQ(entries, 3u);  // the list, the table, the directory: no temporary left
}

// The table read back as the README says, with Python's csv module: words
// that readers like to turn into something else stay words.
TEST_F(ReportProgram, TheWordTableReadsBackWithPythonsCsvReader) {
  // 20 tokens in all, so a count of 8 is 40% and 400,000 per million. The words with equal counts
  // are out of alphabetical order on purpose ("null" before "007"): the ranks expected below
  // follow this order.
  dir_.put("wrdfrq.txt", list_file({{8, "\""}, {4, "NA"}, {2, "null"}, {2, "007"}, {1, "TRUE"}, {1, "\\"},
                                    {1, "say\"hi"}, {1, "a\tb"}}));
  ASSERT_EQ(report(dir_.path()).status, 0);
  // Each row as a Python list literal, fields between ASCII escapes.
  const std::string script =
      "import csv, sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
      "    for row in csv.reader(f, delimiter='\\t', quoting=csv.QUOTE_NONE):\n"
      "        print(ascii(row))\n";
  dir_.put("read.py", script);
  RunResult read = run_in(dir_.path(), std::string(WRDFRQ_PYTHON) + " read.py wrdfrq-report.tsv");
  ASSERT_EQ(read.status, 0) << read.err;
  // ascii() doubles a backslash, so four of them in this literal stand for one in the table. The
  // backslash word is stored as \x5C and the tab in the last word as \x09. A raw tab would give
  // that row a seventh field, and escaping the backslash itself keeps a word that looks like an
  // escape apart from a real one.
  EXPECT_EQ(read.out,
            "['rank', 'word', 'count', 'per_million', 'percent', 'cumulative_percent']\n"
            "['1', '\"', '8', '400000.00', '40.0000', '40.0000']\n"
            "['2', 'NA', '4', '200000.00', '20.0000', '60.0000']\n"
            "['3', 'null', '2', '100000.00', '10.0000', '70.0000']\n"
            "['4', '007', '2', '100000.00', '10.0000', '80.0000']\n"
            "['5', 'TRUE', '1', '50000.00', '5.0000', '85.0000']\n"
            "['6', '\\\\x5C', '1', '50000.00', '5.0000', '90.0000']\n"
            "['7', 'say\"hi', '1', '50000.00', '5.0000', '95.0000']\n"
            "['8', 'a\\\\x09b', '1', '50000.00', '5.0000', '100.0000']\n");
}

// The list wrdfrq makes from the bundled sample: the report agrees with it
// line for line.
TEST_F(ReportProgram, ReadsTheListWrdfrqWrites) {
  fs::copy_file(std::string(WRDFRQ_SAMPLE_DIR) + "/TEXT.txt", dir_ / "TEXT.txt");
  // The pipe feeds wrdfrq a space and a newline, so it never waits on a terminal for its input.
  RunResult made = run_in(dir_.path(), std::string("printf ' \\n' | '") + WRDFRQ_BINARY + "'");
  ASSERT_EQ(made.status, 0) << made.err;
  std::string list = dir_.read("wrdfrq.txt");
  // A line is 59 characters and CR LF, 61 bytes, and one closing byte ends the list, so the
  // remainder is 1. The sums below are taken by fixed offsets and would be meaningless if this did
  // not hold.
  ASSERT_EQ(list.size() % 61, 1u);
  std::uint64_t lines = list.size() / 61, tokens = 0;
  // The count fills the first six columns, padded with spaces on the left, which stoul skips. A
  // field of asterisks would make it throw, so the sample must have no count too large for its
  // field.
  for (std::uint64_t i = 0; i < lines; ++i) tokens += std::stoul(list.substr(i * 61, 6));

  RunResult run = report(dir_.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("tokens: " + std::to_string(tokens) + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("types: " + std::to_string(lines) + "\n"), std::string::npos) << run.out;
  EXPECT_NE(dir_.read("wrdfrq-report.html").find("words shown as UTF-8"), std::string::npos);
}

TEST_F(ReportProgram, ComparesWithAReferenceList) {
  fs::copy_file(std::string(WRDFRQ_SAMPLE_DIR) + "/TEXT.txt", dir_ / "TEXT.txt");
  RunResult made = run_in(dir_.path(), std::string("printf ' \\n' | '") + WRDFRQ_BINARY + "'");
  ASSERT_EQ(made.status, 0) << made.err;
  fs::create_directories(dir_ / "reference");
  // A reference with none of the sample's words but one.
  std::string sample = dir_.read("wrdfrq.txt");
  // The word begins at column 9, after the six columns of the count and three spaces, and runs to
  // the next space. It gives the two lists one word in common, whatever the sample's first word
  // is.
  std::string first_word = sample.substr(9, sample.find(' ', 9) - 9);
  dir_.put("reference/wrdfrq.txt", list_file({{500, "zzz"}, {100, first_word}, {50, "yyy"}}));
  // A keyword table is already there, so this run has to replace a file as well as write one.
  dir_.put("wrdfrq-report-keywords.tsv", "earlier keywords");

  RunResult run = report(dir_.path(), "--compare reference");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("reference: reference/wrdfrq.txt\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("reference tokens: 650\nreference types: 3\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("keywords compared by: code points\n"), std::string::npos);
  // zzz has 500 of the reference's 650 tokens and none here, which makes it the strongest keyword
  // on that side. The G2 value is left open, as it depends on the sample.
  EXPECT_NE(run.out.find("top keywords less frequent here: zzz (G2 "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("keyword table: wrdfrq-report-keywords.tsv\n"), std::string::npos);
  EXPECT_NE(dir_.read("wrdfrq-report.html").find("<h2>Keywords against <code>reference/wrdfrq.txt</code></h2>"),
            std::string::npos);

  // Every word of either list once, read back as the README says, G2 falling.
  dir_.put("read.py",
           "import csv, sys\n"
           "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
           "    rows = list(csv.reader(f, delimiter='\\t', quoting=csv.QUOTE_NONE))\n"
           "print(rows[0])\n"
           "g2 = [float(r[5]) for r in rows[1:]]\n"
           "print(len(rows) - 1, len(set(r[0] for r in rows[1:])), g2 == sorted(g2, reverse=True))\n"
           "print([r for r in rows[1:] if r[0] == 'zzz'][0][1:])\n");
  RunResult read = run_in(dir_.path(), std::string(WRDFRQ_PYTHON) + " read.py wrdfrq-report-keywords.tsv");
  ASSERT_EQ(read.status, 0) << read.err;
  // The closing byte is taken off before dividing into lines. The table should then have two rows
  // more than the sample has words, for zzz and yyy: the shared first word must fall into one row,
  // and a word listed twice would make the two numbers differ.
  std::uint64_t sample_words = (sample.size() - 1) / 61;
  std::istringstream lines(read.out);
  std::string header, counts, zzz;
  std::getline(lines, header);
  std::getline(lines, counts);
  std::getline(lines, zzz);
  EXPECT_EQ(header, "['word', 'count', 'per_million', 'ref_count', 'ref_per_million', 'log_likelihood', "
                    "'log_ratio', 'direction', 'p_value', 'significant', 'log_ratio_low', 'log_ratio_high', "
                    "'percent_diff', 'bic']");
  EXPECT_EQ(counts, std::to_string(sample_words + 2) + " " + std::to_string(sample_words + 2) + " True");
  EXPECT_EQ(zzz.rfind("['0', '0.00', '500', '769230.77', ", 0), 0u) << zzz;  // 500 of 650
  // The direction is "-", less frequent here, and the next check wants a "yes" for significance.
  // Both are looked for anywhere in the row, so columns added between them do not disturb the
  // test.
  EXPECT_NE(zzz.find("'-', "), std::string::npos) << zzz;
  EXPECT_NE(zzz.find("', 'yes', '"), std::string::npos) << zzz;

  // Without --compare the keyword table of this run goes.
  ASSERT_EQ(report(dir_.path()).status, 0);
  EXPECT_FALSE(dir_.has("wrdfrq-report-keywords.tsv"));
}

TEST_F(ReportProgram, ABadReferenceIsNamedAndNothingIsWritten) {
  dir_.put("wrdfrq.txt", list_file({{2, "a"}}));
  dir_.put("wrdfrq-report.html", "earlier page");
  // The main list is a good one, so the refusals below can come only from the reference, and they
  // show that the reference is read before anything is written.
  dir_.put("bad.txt", "not a list\r\n");
  struct Case {
    const char* arguments;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"--compare nowhere", "wrdfrq-report: the reference: no word list \"nowhere\" (run wrdfrq there first)"},
      {"--compare bad.txt", "wrdfrq-report: the reference: \"bad.txt\", line 1: not a list line"},
      {"--compare=bad.txt", "wrdfrq-report: the reference: \"bad.txt\", line 1: not a list line"},
  };
  for (const Case& c : cases) {
    RunResult run = report(dir_.path(), c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    // Only the start is compared. "the reference:" tells the user which of the two lists is at
    // fault.
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_EQ(dir_.read("wrdfrq-report.html"), "earlier page");
    EXPECT_FALSE(dir_.has("wrdfrq-report.tsv"));
  }
}

// Punctuation out of every figure and export with --words-only, and the
// page's hint without it.
TEST_F(ReportProgram, WordsOnlyLeavesOutPunctuationEverywhere) {
  const std::string comma = "\xef\xbc\x8c", stop = "\xe3\x80\x82", de = "\xe7\x9a\x84", mao = "\xe7\x8c\xab";
  // Of the 20 tokens the comma and the stop hold 12, which is 60.0%; the two words keep 8.
  dir_.put("wrdfrq.txt", list_file({{8, comma}, {6, de}, {4, stop}, {2, mao}}));
  RunResult all = report(dir_.path());
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_NE(all.out.find("tokens: 20\n"), std::string::npos);
  EXPECT_EQ(all.out.find("words only"), std::string::npos);
  EXPECT_NE(dir_.read("wrdfrq-report.html").find("60.0% of the tokens (12 tokens of 2 types) are words made only of"),
            std::string::npos);

  RunResult words = report(dir_.path(), "--words-only");
  ASSERT_EQ(words.status, 0) << words.err;
  // Tokens and types are counted after the filter, not before it.
  EXPECT_NE(words.out.find("tokens: 8\ntypes: 2\n"), std::string::npos) << words.out;
  EXPECT_NE(words.out.find("words only: 12 tokens, 2 types left out\n"), std::string::npos) << words.out;
  // The shares are of the 8 tokens left: 6 / 8 is 75% and 750,000 per million; of all 20 it would
  // be 30%. The ranks start again at 1, although the comma led the list.
  EXPECT_EQ(dir_.read("wrdfrq-report.tsv"),
            "rank\tword\tcount\tper_million\tpercent\tcumulative_percent\n"
            "1\t" + de + "\t6\t750000.00\t75.0000\t75.0000\n"
            "2\t" + mao + "\t2\t250000.00\t25.0000\t100.0000\n");
  std::string page = dir_.read("wrdfrq-report.html");
  EXPECT_NE(page.find("<h1>Word-frequency report, words only</h1>"), std::string::npos);
  EXPECT_NE(page.find("Words only: 12 tokens of 2 types"), std::string::npos);
  EXPECT_EQ(page.find(comma), std::string::npos);

  // Both lists are filtered when compared.
  fs::create_directories(dir_ / "ref");
  // Filtering the reference leaves 10 of its 40 tokens. If only the main list were filtered, the
  // rates of the reference would be four times too low.
  dir_.put("ref/wrdfrq.txt", list_file({{30, comma}, {10, de}}));
  RunResult compared = report(dir_.path(), "--words-only --compare ref");
  ASSERT_EQ(compared.status, 0) << compared.err;
  EXPECT_NE(compared.out.find("reference tokens: 10\n"), std::string::npos) << compared.out;
  EXPECT_NE(compared.out.find("reference words only: 30 tokens, 1 type left out\n"), std::string::npos);
  EXPECT_EQ(dir_.read("wrdfrq-report-keywords.tsv").find(comma), std::string::npos);
}

// The case that named the fault: "******  the" here against "60000 the"
// made "the" the strongest keyword less frequent here.
TEST_F(ReportProgram, AWordCountedAsAsterisksIsLeftOutOfTheComparison) {
  // The lines are put together by hand, with the closing byte, because list_file takes counts as
  // numbers and this one is a field of asterisks.
  dir_.put("wrdfrq.txt", list_line_with_field("******", "the") + list_line(500, "cat") + list_line(400, "dog") +
                             "\x1a");
  fs::create_directories(dir_ / "reference");
  dir_.put("reference/wrdfrq.txt", list_file({{60000, "the"}, {500, "cat"}, {100, "dog"}}));
  RunResult run = report(dir_.path(), "--compare reference");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("keywords compared by: code points\n"
                         "left out of the comparison: the (count too large for the list)\n"),
            std::string::npos)
      << run.out;
  // The directions show that "the" is out of the totals as well as the rows. Without it cat is 500
  // of 900 here against 500 of 600 there, so less frequent, and dog 400 of 900 against 100 of 600,
  // so more. Were its 60,000 kept in the reference's total, cat would come out as more frequent
  // here.
  EXPECT_NE(run.out.find("top keywords more frequent here: dog (G2 "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("top keywords less frequent here: cat (G2 "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("the (G2"), std::string::npos) << run.out;
  EXPECT_EQ(dir_.read("wrdfrq-report-keywords.tsv").find("\nthe\t"), std::string::npos);
  EXPECT_NE(dir_.read("wrdfrq-report.html").find("Left out of the comparison: the (count too large for the list)."),
            std::string::npos);
}

// The program's own table, and any published list, serve as a reference
// (and as a list); a line that fits none is named, and nothing written.
TEST_F(ReportProgram, AnyListFormatIsReadAndNamed) {
  dir_.put("wrdfrq.txt", list_file({{50, "the"}, {30, "U+2"}, {20, "\xe8\xaf\x8d"}}));
  ASSERT_EQ(report(dir_.path()).status, 0);
  fs::create_directories(dir_ / "other");
  // The table is copied away because the next run replaces wrdfrq-report.tsv, and a reference
  // should not be a file of the run that reads it.
  fs::copy_file(dir_ / "wrdfrq-report.tsv", dir_ / "other/own.tsv");
  RunResult own = report(dir_.path(), "--compare other/own.tsv");
  ASSERT_EQ(own.status, 0) << own.err;
  EXPECT_NE(own.out.find("reference format: the report's table wrdfrq-report.tsv\nreference encoding: UTF-8\n"
                         "reference tokens: 100\n"
                         "reference types: 3\n"),
            std::string::npos)
      << own.out;
  // The list is set against its own figures, so all rates are equal and no word can be a keyword
  // on either side.
  EXPECT_NE(own.out.find("keywords more frequent here, p < 0.05 uncorrected: 0\n"
                         "keywords less frequent here, significant after correction: 0\n"
                         "keywords less frequent here, p < 0.05 uncorrected: 0\n"),
            std::string::npos)
      << own.out;
  // Every word met its own: three rows, none only on one side.
  const std::string keyword_table = dir_.read("wrdfrq-report-keywords.tsv");
  // Four newlines are the header and three rows. A word that changed on its way through the table
  // would not meet itself and would take two rows.
  EXPECT_EQ(std::count(keyword_table.begin(), keyword_table.end(), '\n'), 4) << keyword_table;

  dir_.put("other/published.csv", "Word,Frequency\nthe,5000\nzebra,900\n");
  // The last argument is the list, not a second reference. Both are files of the same directory in
  // different formats, so the format must be found for each by itself.
  RunResult csv = report(dir_.path(), "--compare other/published.csv other/own.tsv");
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_NE(csv.out.find("list format: the report's table wrdfrq-report.tsv\n"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("reference format: CSV with a header (word column \"Word\", count column \"Frequency\")\n"),
            std::string::npos)
      << csv.out;

  // The first line settles the form, a word, a tab and a count; the second has a space for its tab
  // and so counts as one field, named by its own line number.
  dir_.put("other/bad.txt", "the\t5\nzebra 9\n");
  expect_refused("--compare other/bad.txt",
                 "wrdfrq-report: the reference: \"other/bad.txt\", line 2: not a list line: 1 tab-separated"
                 " fields where 2 are wanted (lines of a word, a tab and a count)\n");
}

// A Big5 list is read as Big5 and compared by code points with a UTF-8
// reference; a Shift_JIS reference is read in the encoding given; an
// encoding iconv does not know is refused with nothing written.
TEST_F(ReportProgram, TheEncodingIsDetectedOrGivenAndNamed) {
  const std::string house_big5 = "\xa9\xd0\xab\xce", school_big5 = "\xbe\xc7\xae\xd5";
  const std::string house = "\xe6\x88\xbf\xe5\xb1\x8b", school = "\xe5\xad\xb8\xe6\xa0\xa1";
  // 80 tokens on each side, so 50 is 625,000 per million here and 40 is 500,000 in the reference,
  // as the keyword row below expects.
  dir_.put("wrdfrq.txt", list_file({{50, house_big5}, {30, school_big5}}));
  fs::create_directories(dir_ / "ref");
  dir_.put("ref/utf8.txt", list_file({{40, house}, {40, school}}));
  RunResult run = report(dir_.path(), "--compare ref/utf8.txt");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("list encoding: Big5\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("reference encoding: UTF-8\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("keywords compared by: code points\n"), std::string::npos) << run.out;
  const std::string keywords = dir_.read("wrdfrq-report-keywords.tsv");
  EXPECT_NE(keywords.find("\n" + house + "\t50\t625000.00\t40\t500000.00\t"), std::string::npos) << keywords;
  // If the bytes were compared instead of the characters, the Big5 and UTF-8 spellings would stay
  // apart and there would be four rows, five newlines.
  EXPECT_EQ(std::count(keywords.begin(), keywords.end(), '\n'), 3) << keywords;  // two words met
  // The word table is written in UTF-8 even from a Big5 list, while the page still names the
  // encoding that was read.
  EXPECT_NE(dir_.read("wrdfrq-report.tsv").find("\t" + house + "\t50\t"), std::string::npos);
  EXPECT_NE(dir_.read("wrdfrq-report.html").find("words shown as Big5;"), std::string::npos);

  dir_.put("ref/sjis.txt", list_file({{9, "\x93\xfa\x96\x7b\x8c\xea"}}));
  RunResult sjis = report(dir_.path(), "--compare ref/sjis.txt --ref-encoding SHIFT_JIS");
  ASSERT_EQ(sjis.status, 0) << sjis.err;
  EXPECT_NE(sjis.out.find("reference encoding: SHIFT_JIS\n"), std::string::npos) << sjis.out;
  // This word is not in the main list, so its count here is 0; found in UTF-8, it shows that the
  // reference was converted by the encoding given.
  EXPECT_NE(dir_.read("wrdfrq-report-keywords.tsv").find("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\t0\t"),
            std::string::npos);

  expect_refused("--encoding NO-SUCH-CODE",
                 "wrdfrq-report: \"wrdfrq.txt\": unknown encoding \"NO-SUCH-CODE\" (iconv -l lists the names known)\n");
}

// Several texts as one corpus: counts summed by word, each text named with
// its tokens, range and DP in the table and on the page, the files in the
// current directory. A GB18030 text and a UTF-8 one meet as code points.
// Hand values as in tests/report/figures/dispersion_test.cpp: s = (18/53,
// 35/53); the 10 + 30, DP 0.0896; cat 6 + 0, DP 0.6604.
TEST_F(ReportProgram, SeveralTextsAreDescribedAsOneCorpus) {
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  // The same word stands here in GB18030 and in the next list in UTF-8. Its counts, 2 and 4, have
  // to be summed into one row of 6, which also keeps the number of types at 4 and not 5.
  dir_.put("a/wrdfrq.txt", list_file({{10, "the"}, {6, "cat"}, {2, "\xd6\xd0\xce\xc4"}}));  // 中文 in GB18030
  dir_.put("b/wrdfrq.txt", list_file({{30, "the"}, {4, "\xe4\xb8\xad\xe6\x96\x87"}, {1, "eel"}}));
  RunResult run = report(dir_.path(), "a b");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("tokens: 53\ntypes: 4\n"), std::string::npos) << run.out;
  // The encodings and the texts are named in the order of the arguments, and the page goes to the
  // current directory, since several texts share none.
  EXPECT_NE(run.out.find("list encoding: GB18030, UTF-8\ntexts: 2\ntext 1: a/wrdfrq.txt (18 tokens)\n"
                         "text 2: b/wrdfrq.txt (35 tokens)\npage: wrdfrq-report.html\n"),
            std::string::npos)
      << run.out;
  const std::string table = dir_.read("wrdfrq-report.tsv");
  // With a single list the header ends at cumulative_percent; range and dp are added when there
  // are several texts to spread over.
  EXPECT_EQ(table.substr(0, table.find('\n')), "rank\tword\tcount\tper_million\tpercent\tcumulative_percent\trange\tdp");
  // "the" has 10 and 30 of its 40 in the two texts, whose shares are 18/53 and 35/53. Half the sum
  // of the differences is |0.25 - 0.3396| = 0.0896. Its range is 2, the texts it occurs in.
  EXPECT_NE(table.find("\n1\tthe\t40\t754716.98\t75.4717\t75.4717\t2\t0.0896\n"), std::string::npos) << table;
  EXPECT_NE(table.find("\tcat\t6\t113207.55\t11.3208\t"), std::string::npos) << table;
  EXPECT_NE(table.find("\t\xe4\xb8\xad\xe6\x96\x87\t6\t"), std::string::npos) << table;  // one word
  // This can only be the row of cat, found wholly in the first text: 1 - 18/53 = 0.6604. The other
  // word found in one text, eel, is in the second and would give 1 - 35/53 = 0.3396.
  EXPECT_NE(table.find("\t1\t0.6604\n"), std::string::npos) << table;
  const std::string page = dir_.read("wrdfrq-report.html");
  EXPECT_NE(page.find("<th class=\"number\">Range</th><th class=\"number\">DP</th>"), std::string::npos);
  EXPECT_NE(page.find("Gries's deviation of proportions"), std::string::npos);
  EXPECT_FALSE(dir_.has("a/wrdfrq-report.html"));

  // With --compare the corpus is set against one reference, as a list is.
  dir_.put("ref.txt", list_file({{40, "the"}, {20, "eel"}}));
  RunResult compared = report(dir_.path(), "--compare ref.txt a b");
  ASSERT_EQ(compared.status, 0) << compared.err;
  EXPECT_NE(compared.out.find("reference tokens: 60\n"), std::string::npos) << compared.out;
  EXPECT_NE(compared.out.find("texts: 2\n"), std::string::npos) << compared.out;

  // One unreadable text refuses the whole run: the good one beside it is not reported alone.
  expect_refused("a nowhere",
                 "wrdfrq-report: no word list \"nowhere\" (run wrdfrq there first): No such file or directory\n");
}

// Lists on each side of the mark, 30% of the CJK characters of the tokens
// in words of eight or more: 的 x 700 and an eight-character word x 38 is
// 304 of 1,004 (30.3%), x 37 is 296 of 996 (29.7%). A raw Chinese text
// mixed with English, 22% of its tokens long words, has every CJK
// character in them; a list without CJK characters never is unsegmented.
TEST_F(ReportProgram, AnUnsegmentedListIsCalledSo) {
  std::string long_word;
  for (int i = 0; i < 8; ++i) long_word += "\xe4\xb8\xad";
  // One list of two words at most: a short or English word and the eight-character one. said is
  // the share the warning must give, and it also decides whether a warning is expected at all.
  struct Case {
    std::uint32_t other_tokens;
    const char* other_word;
    std::uint32_t long_tokens;
    const char* said;  // null: no warning
  };
  // The share is of CJK characters, not of tokens. In the third case 22 of 100 tokens are long
  // words, yet they hold all 176 CJK characters, hence 100.0%. In the fourth there are none to
  // divide by, and no warning may follow.
  const Case cases[] = {
      {700, "\xe7\x9a\x84", 38, "30.3%"},
      {700, "\xe7\x9a\x84", 37, nullptr},
      {78, "the", 22, "100.0%"},
      {78, "the", 0, nullptr},
  };
  for (const Case& c : cases) {
    wrdfrq::testing::TempDirectory dir;
    std::string file = list_line(c.other_tokens, c.other_word);
    // With no long tokens the line is left out altogether, as a list has no line for a count of 0.
    if (c.long_tokens > 0) file += list_line(c.long_tokens, long_word);
    dir.put("wrdfrq.txt", file + "\x1a");
    RunResult run = report(dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string said = "looks unsegmented: ";
    // Equality of the two conditions checks both ways: the warning appears where it is expected
    // and is absent where it is not, on standard error here and on the page next. It is advice
    // only: the status stays 0.
    EXPECT_EQ(run.err.find(said) != std::string::npos, c.said != nullptr) << run.err;
    EXPECT_EQ(dir.read("wrdfrq-report.html").find(said) != std::string::npos, c.said != nullptr);
    if (c.said != nullptr) {
      EXPECT_EQ(run.err, "wrdfrq-report: the list \"wrdfrq.txt\" looks unsegmented: " + std::string(c.said) +
                             " of the CJK characters of its tokens stand in words of 8 or more CJK characters."
                             " Segment the text with wrdfrq-segment (wrdfrq-segment [--chars] [INPUT [OUTPUT]])"
                             " and run wrdfrq on what it writes\n");
    }
  }
}

// A list larger than the memory the process may take ends with a message
// and status 1, not an abort: the program runs under an address-space
// limit on a sparse list of 2 GiB. The sanitizers reserve address space of
// their own, so the test runs only in the plain build.
TEST_F(ReportProgram, AListTooLargeForMemoryEndsWithStatus1) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit does not suit the sanitizers";
#else
  {
    // One good line heads the file, so its start looks like a list. The block closes the stream,
    // which puts the line on disk before the file is enlarged and before the program opens it.
    std::ofstream list(dir_ / "wrdfrq.txt", std::ios::binary);
    list << list_line(5, "a");
  }
  // Growing the file adds a hole that reads as zero bytes, so it takes hardly any space on a file
  // system with sparse files.
  fs::resize_file(dir_ / "wrdfrq.txt", std::uintmax_t{2} << 30);
  dir_.put("wrdfrq-report.html", "earlier page");
  const std::string out_path = out_ / "out", err_path = out_ / "err";
  // The test forks by itself instead of calling run_in because the limit has to be set between
  // fork and exec: it then binds the program and leaves the test process alone.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // 512 MiB, a quarter of the list's 2 GiB, so the list cannot be held whole, while the program
    // still has room to start and to report the failure.
    const rlim_t limit = rlim_t{512} << 20;
    rlimit address_space{limit, limit};
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The limit is set last, once the streams and the directory are ready, and it lasts through
    // exec. A failed step ends the child with 126 and a failed exec with 127, neither of which
    // passes for the expected 1. _exit keeps the child from running on into the tests or flushing
    // output buffers copied from the parent.
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(dir_.path().c_str()) != 0 ||
        ::setrlimit(RLIMIT_AS, &address_space) != 0)
      ::_exit(126);
    ::execl(WRDFRQ_REPORT_BINARY, WRDFRQ_REPORT_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // An exception that nobody caught would abort the program, and it would end by a signal; that is
  // told apart here before the status is looked at.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(read_file(err_path),
            "wrdfrq-report: out of memory: the list is too large for the memory available\n");
  EXPECT_EQ(dir_.read("wrdfrq-report.html"), "earlier page");
  EXPECT_FALSE(dir_.has("wrdfrq-report.tsv"));
#endif
}

// The README's examples of the summary, as `make demo` and a reference of
// three words give them.
std::string readme_block_after(const std::string& readme, const std::string& marker) {
  // The text between the first plain fence after the marker and the next one, its last newline
  // included, so that it can be compared with program output as it is. A missing marker gives a
  // sentence saying so, which then shows up in the failed comparison.
  std::size_t at = readme.find(marker);
  if (at == std::string::npos) return "no \"" + marker + "\" in the README";
  // The 4 steps over the three backticks and their newline. An opening fence followed by a
  // language name does not match, so the blocks looked up must have bare ones.
  std::size_t open = readme.find("```\n", at) + 4, close = readme.find("```\n", open);
  return readme.substr(open, close - open);
}

TEST_F(ReportProgram, TheReadmeShowsWhatTheProgramPrints) {
  fs::create_directories(dir_ / "build/demo");
  fs::create_directories(dir_ / "ref");
  // The sample is laid out under build/demo because the program prints paths as they are given:
  // run from dir_ with that argument, it prints the same paths as the README.
  for (const char* name : {"TEXT.txt", "stopword.txt"})
    fs::copy_file(std::string(WRDFRQ_SAMPLE_DIR) + "/" + name, dir_ / ("build/demo/" + std::string(name)));
  RunResult made = run_in(dir_ / "build/demo", std::string("printf ' \\n' | '") + WRDFRQ_BINARY + "'");
  ASSERT_EQ(made.status, 0) << made.err;
  // The reference's words and counts belong to the README's example. Changing them changes the
  // keyword lines it shows.
  dir_.put("ref/wrdfrq.txt", list_file({{30, "\xe7\x9a\x84"}, {20, "fox"}, {10, "\xe8\xaf\x8d"}}));
  const std::string readme = read_file(WRDFRQ_README);

  RunResult plain = report(dir_.path(), "build/demo");
  EXPECT_EQ(plain.status, 0) << plain.err;
  // The whole output is compared, so any change in the wording or figures of the summary has to be
  // made in the README too.
  EXPECT_EQ(plain.out, readme_block_after(readme, "After `make demo`, `build/wrdfrq-report build/demo` prints"));

  RunResult compared = report(dir_.path(), "--compare ref build/demo");
  EXPECT_EQ(compared.status, 0) << compared.err;
  std::string added = readme_block_after(readme, "build/demo` adds to the summary:");
  // The README shows the lines the comparison adds, and the last line.
  std::string keyword_lines = added.substr(0, added.rfind("keyword table:"));
  // The comparison's lines stand between the summary and the "page:" line. Joining the three
  // pieces checks that the summary is unchanged by --compare and that nothing else has slipped in
  // between.
  const std::string plain_summary = plain.out.substr(0, plain.out.find("page: "));
  EXPECT_NE(compared.out.find(plain_summary + keyword_lines + "page: "), std::string::npos)
      << compared.out << "---\n" << added;
  // The line of the keyword table comes after the names of the other files, which the README's
  // block leaves out, so it is looked for by itself.
  EXPECT_NE(compared.out.find(added.substr(added.rfind("keyword table:"))), std::string::npos) << compared.out;
}

}  // namespace
}  // namespace wrdfrq::report
