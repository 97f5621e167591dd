#include "report/render/workbook.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "files/temp_directory.h"

namespace wrdfrq::report {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sheets of a workbook and their cells, as openpyxl reads them, one
// line a sheet: its name, then each row's values (repr), rows apart by " | ".
std::string read_back(const wrdfrq::testing::TempDirectory& dir, const std::string& book) {
  dir.put("read.py",
          "import openpyxl, sys\n"
          "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
          "for name in book.sheetnames:\n"
          "    rows = [repr(list(r)) for r in book[name].iter_rows(values_only=True)]\n"
          "    print(name + ': ' + ' | '.join(rows))\n");
  dir.put("book.xlsx", book);
  const std::string command = "cd '" + dir.path() + "' && " + WRDFRQ_PYTHON + " read.py book.xlsx > out 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(dir / "out");
  return read_file(dir / "out");
}

// Three rows a sheet (the header and two more): seven rows of data go on in
// "list 2" to "list 4", each beginning with the header; the text column is
// text whatever it holds, other fields numbers when they read as numbers.
TEST(Workbook, ALongTableGoesOnInFurtherSheetsEachWithTheHeader) {
  WorkbookSink book("list", {"word"}, 3);
  book.append("word\tcount\tp\n=1+1\t7\t1.217e-03\n007\t6\tnone\n-3\t-3\t2.5");  // pieces need not end lines
  book.append("\nTRUE\t4\t0\n\xe4\xb8\xad\t3\t1e5\n@x\t2\t-0.5\n+cmd\t1\t+\n");
  StringSink out;
  std::string error;
  ASSERT_TRUE(book.finish(out, error)) << error;
  EXPECT_EQ(out.text().substr(0, 2), "PK");  // a zip container
  wrdfrq::testing::TempDirectory dir;
  EXPECT_EQ(read_back(dir, out.text()),
            "list: ['word', 'count', 'p'] | ['=1+1', 7, 0.001217] | ['007', 6, 'none']\n"
            "list 2: ['word', 'count', 'p'] | ['-3', -3, 2.5] | ['TRUE', 4, 0]\n"
            "list 3: ['word', 'count', 'p'] | ['\xe4\xb8\xad', 3, 100000] | ['@x', 2, -0.5]\n"
            "list 4: ['word', 'count', 'p'] | ['+cmd', 1, '+']\n");
}

TEST(Workbook, AnEmptyTableIsOneEmptySheetAndTheNameFollowsTheTable) {
  WorkbookSink book("keywords", {"word"});
  StringSink out;
  std::string error;
  ASSERT_TRUE(book.finish(out, error)) << error;
  wrdfrq::testing::TempDirectory dir;
  EXPECT_EQ(read_back(dir, out.text()), "keywords: \n");
  EXPECT_EQ(workbook_name("wrdfrq-report.tsv"), "wrdfrq-report.xlsx");
  EXPECT_EQ(workbook_name("wrdfrq-report-keywords.tsv"), "wrdfrq-report-keywords.xlsx");
}

TEST(Workbook, AScratchDirectoryThatCannotBeMadeIsNamed) {
  const char* saved = std::getenv("TMPDIR");
  const std::string kept = saved ? saved : "";
  ::setenv("TMPDIR", "/nonexistent/wrdfrq", 1);
  WorkbookSink book("list", {"word"});
  book.append("word\tcount\nx\t1\n");
  StringSink out;
  std::string error;
  EXPECT_FALSE(book.finish(out, error));
  EXPECT_EQ(error.rfind("cannot make a scratch directory in /nonexistent/wrdfrq: No such file or directory", 0), 0u)
      << error;
  EXPECT_EQ(out.text(), "");
  if (saved)
    ::setenv("TMPDIR", kept.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace wrdfrq::report
