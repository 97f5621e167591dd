// The files of a run replace the earlier ones all together or not at all:
// each step of the writing is made to fail in turn through the host layer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>

#include "files/temp_directory.h"
#include "report/list_lines.h"
#include "report/program/report_program.h"
#include "report/render/output_files.h"
#include "report/render/typed_table.h"
#include "report/workbook_sheets.h"

namespace wrdfrq::report {
namespace {

namespace fs = std::filesystem;

enum class Step { none, create, write, commit, close, rename, link, reopen };

// The host of the program with one step failing on its n-th call; it keeps
// the order of the calls that make, commit and place the files, each by the
// file's name ("create NAME", "write NAME", "commit NAME", "close NAME",
// "rename FROM TO", names relative to the directory of the run).
class FaultyHost : public OutputHost {
 public:
  FaultyHost(Step step, int nth, int error) : step_(step), nth_(nth), error_(error) {}
  Kind kind(const std::string& path) override { return posix().kind(path); }
  int create_new(const std::string& path, int& fd) override {
    if (int error = fault(Step::create)) return error;
    int error = posix().create_new(path, fd);
    if (error == 0) {
      names_[fd] = path;
      log("create " + name_of(path));
    }
    return error;
  }
  int write(int fd, const char* data, std::size_t size) override {
    if (int error = fault(Step::write)) return error;
    log("write " + name_of(names_[fd]));
    return posix().write(fd, data, size);
  }
  int commit(int fd) override {
    if (int error = fault(Step::commit)) return error;
    log("commit " + name_of(names_[fd]));
    return posix().commit(fd);
  }
  int close(int fd) override {
    log("close " + name_of(names_[fd]));
    int error = posix().close(fd);
    return error != 0 ? error : fault(Step::close);
  }
  int rename(const std::string& from, const std::string& to) override {
    if (int error = fault(Step::rename)) return error;
    log("rename " + name_of(from) + " " + name_of(to));
    return posix().rename(from, to);
  }
  int link(const std::string& from, const std::string& to) override {
    if (int error = fault(Step::link)) return error;
    return posix().link(from, to);
  }
  int remove(const std::string& path) override { return posix().remove(path); }
  // A failing reopen: a name the workbook's library cannot open.
  std::string reopen_name(int fd, const std::string& path) override {
    if (fault(Step::reopen) != 0) return fs::path(path).parent_path() / "missing" / "workbook.xlsx";
    return posix().reopen_name(fd, path);
  }

  const std::vector<std::string>& calls() const { return calls_; }

 private:
  static OutputHost& posix() { return posix_output_host(); }
  static std::string name_of(const std::string& path) { return fs::path(path).filename().string(); }
  void log(std::string call) { calls_.push_back(std::move(call)); }
  int fault(Step step) {
    if (step != step_ || failed_) return 0;
    if (++calls_made_ < nth_) return 0;
    failed_ = true;
    return error_;
  }
  Step step_;
  int nth_, error_, calls_made_ = 0;
  bool failed_ = false;
  std::map<int, std::string> names_;
  std::vector<std::string> calls_;
};

std::map<std::string, std::string> files_in(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

struct Fault {
  const char* what;
  Step step;
  int nth;
  const char* message;
};

TEST(ReportFiles, AFailureAnywhereLeavesEveryEarlierFileAsItWas) {
  const std::vector<Fault> faults = {
      {"the page cannot be created", Step::create, 1,
       "cannot write the page \"DIR/wrdfrq-report.html\": Permission denied"},
      {"the table cannot be created", Step::create, 2,
       "cannot write the word table \"DIR/wrdfrq-report.tsv\": Permission denied"},
      {"the page's first block is not written", Step::write, 1, "cannot write the page"},
      {"the table's last block is not written", Step::write, 2, "cannot write the word table"},
      {"the page cannot be committed", Step::commit, 1, "cannot write the page"},
      {"the table cannot be committed", Step::commit, 2, "cannot write the word table"},
      {"the table fails at its close", Step::close, 2, "cannot write the word table"},
      {"the old table cannot be set aside", Step::rename, 1,
       "cannot write the keyword table of an earlier run \"DIR/wrdfrq-report-keywords.tsv\""},
      {"the page cannot be put in place", Step::rename, 2, "cannot write the page"},
      // The page is in place by then and goes back to the earlier one.
      {"the table cannot be put in place", Step::rename, 3, "cannot write the word table"},
      // The workbook beside the table: its own file in the same set.
      {"the workbook cannot be created", Step::create, 3,
       "cannot write the workbook of the word table \"DIR/wrdfrq-report.xlsx\": Permission denied"},
      {"the workbook cannot be committed", Step::commit, 3, "cannot write the workbook of the word table"},
      {"the workbook fails at its close", Step::close, 3, "cannot write the workbook of the word table"},
      {"the workbook cannot be put in place", Step::rename, 4, "cannot write the workbook of the word table"},
  };
  for (const Fault& fault : faults) {
    wrdfrq::testing::TempDirectory dir;
    dir.put("wrdfrq.txt", testing::list_file({{3, "a"}, {1, "b"}}));
    dir.put("wrdfrq-report.html", "earlier page");
    dir.put("wrdfrq-report.tsv", "earlier table");
    dir.put("wrdfrq-report-keywords.tsv", "earlier keywords");
    dir.put("wrdfrq-report.xlsx", "earlier workbook");
    const std::map<std::string, std::string> before = files_in(dir.path());

    FaultyHost host(fault.step, fault.nth, EACCES);
    std::ostringstream out, err;
    EXPECT_EQ(run_report({dir.path()}, out, err, host), kExitNotWritten) << fault.what;
    std::string message = fault.message;
    for (std::size_t at = message.find("DIR"); at != std::string::npos; at = message.find("DIR"))
      message.replace(at, 3, dir.path());
    EXPECT_NE(err.str().find("wrdfrq-report: " + message), std::string::npos) << fault.what << ": " << err.str();
    EXPECT_NE(err.str().find("; no file was replaced\n"), std::string::npos) << fault.what;
    EXPECT_EQ(files_in(dir.path()), before) << fault.what;  // no temporary left either
    EXPECT_EQ(out.str().find("page:"), std::string::npos) << fault.what;
  }
}

// Where the host makes no hard links, the files are still replaced.
TEST(ReportFiles, WithoutHardLinksTheFilesAreReplacedAllTheSame) {
  wrdfrq::testing::TempDirectory dir;
  dir.put("wrdfrq.txt", testing::list_file({{3, "a"}, {1, "b"}}));
  dir.put("wrdfrq-report.html", "earlier page");
  FaultyHost host(Step::link, 1, EPERM);
  std::ostringstream out, err;
  EXPECT_EQ(run_report({dir.path()}, out, err, host), kExitDone) << err.str();
  EXPECT_NE(dir.read("wrdfrq-report.html"), "earlier page");
  std::map<std::string, std::string> after = files_in(dir.path());
  EXPECT_EQ(after.size(), 4u);  // the list, the page, the table, its workbook
}

// A crash after the rename must not leave an empty or partial page where
// the earlier one was: each file reaches storage before it takes the name.
TEST(ReportFiles, EachFileIsCommittedBeforeItIsRenamedIntoPlace) {
  wrdfrq::testing::TempDirectory dir;
  dir.put("wrdfrq.txt", testing::list_file({{3, "a"}, {1, "b"}}));
  dir.put("reference.txt", testing::list_file({{2, "a"}, {2, "c"}}));
  FaultyHost host(Step::none, 0, 0);
  std::ostringstream out, err;
  ASSERT_EQ(run_report({"--compare", dir.path() + "/reference.txt", dir.path()}, out, err, host), kExitDone)
      << err.str();
  const std::vector<std::string>& calls = host.calls();
  const std::string pid = std::to_string(::getpid());
  for (std::string target : {"wrdfrq-report.html", "wrdfrq-report.tsv", "wrdfrq-report-keywords.tsv",
                              "wrdfrq-report.xlsx", "wrdfrq-report-keywords.xlsx"}) {
    const std::string temporary = "." + target + "." + pid + ".tmp";
    auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    const auto committed = at("commit " + temporary), closed = at("close " + temporary),
               renamed = at("rename " + temporary + " " + target);
    ASSERT_LT(renamed, static_cast<std::ptrdiff_t>(calls.size())) << target;
    // A workbook is written by its library, not through the host: only
    // its commit and close are seen.
    if (!target.ends_with(".xlsx")) {
      const auto last_write = std::find(calls.rbegin(), calls.rend(), "write " + temporary);
      ASSERT_NE(last_write, calls.rend()) << target;
      EXPECT_LT(calls.rend() - last_write - 1, committed) << target;
    }
    EXPECT_LT(committed, closed) << target;
    EXPECT_LT(closed, renamed) << target;
  }
}

// The temporary's name is known in advance (the process number): a link
// planted there is replaced, never written through.
TEST(ReportFiles, ALinkPlantedAtATemporaryNameIsNotWrittenThrough) {
  wrdfrq::testing::TempDirectory dir, elsewhere;
  dir.put("wrdfrq.txt", testing::list_file({{3, "a"}, {1, "b"}}));
  elsewhere.put("kept.txt", "not to be written");
  const std::string pid = std::to_string(::getpid());
  fs::create_symlink(elsewhere.path() + "/kept.txt", dir.path() + "/.wrdfrq-report.html." + pid + ".tmp");
  fs::create_symlink(elsewhere.path() + "/absent.txt", dir.path() + "/.wrdfrq-report.tsv." + pid + ".tmp");
  // The workbook's library opens its file by a name of its own.
  fs::create_symlink(elsewhere.path() + "/kept.txt", dir.path() + "/.wrdfrq-report.xlsx." + pid + ".tmp");
  std::ostringstream out, err;
  EXPECT_EQ(run_report({dir.path()}, out, err), kExitDone) << err.str();
  EXPECT_EQ(elsewhere.read("kept.txt"), "not to be written");
  EXPECT_FALSE(fs::exists(elsewhere.path() + "/absent.txt"));
  EXPECT_NE(dir.read("wrdfrq-report.html").find("<html"), std::string::npos);
  EXPECT_EQ(dir.read("wrdfrq-report.xlsx").substr(0, 2), "PK");  // a zip file, as a workbook is
  EXPECT_EQ(files_in(dir.path()).size(), 4u);  // the list, the page, the table, its workbook: no link left
  EXPECT_FALSE(fs::is_symlink(dir.path() + "/wrdfrq-report.html"));
}

TEST(ReportFiles, TheFilesTakeTheModeTheUmaskLeaves) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{027}}) {
    wrdfrq::testing::TempDirectory dir;
    dir.put("wrdfrq.txt", testing::list_file({{3, "a"}, {1, "b"}}));
    const mode_t before = ::umask(mask);
    std::ostringstream out, err;
    const int status = run_report({dir.path()}, out, err);
    ::umask(before);
    ASSERT_EQ(status, kExitDone) << err.str();
    for (const char* name : {"wrdfrq-report.html", "wrdfrq-report.tsv", "wrdfrq-report.xlsx"}) {
      struct stat info {};
      ASSERT_EQ(::stat((dir.path() + "/" + name).c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << name << " under umask " << std::oct << mask;
    }
  }
}

TEST(ReportFiles, ARunWithoutCompareRemovesAnEarlierKeywordTable) {
  wrdfrq::testing::TempDirectory dir;
  dir.put("wrdfrq.txt", testing::list_file({{3, "a"}, {1, "b"}}));
  dir.put("wrdfrq-report-keywords.tsv", "earlier keywords");
  dir.put("wrdfrq-report-keywords.xlsx", "earlier keyword workbook");
  std::ostringstream out, err;
  EXPECT_EQ(run_report({dir.path()}, out, err), kExitDone) << err.str();
  EXPECT_FALSE(dir.has("wrdfrq-report-keywords.tsv"));
  EXPECT_FALSE(dir.has("wrdfrq-report-keywords.xlsx"));
  EXPECT_EQ(files_in(dir.path()).size(), 4u);  // the list, the page, the table, its workbook
}

// A workbook its library cannot write (here: the name it opens cannot be
// made) is a failure like any other file's.
TEST(ReportFiles, AWorkbookThatCannotBeWrittenReplacesNothing) {
  wrdfrq::testing::TempDirectory dir;
  dir.put("wrdfrq.txt", testing::list_file({{3, "a"}, {1, "b"}}));
  dir.put("wrdfrq-report.tsv", "earlier table");
  const std::map<std::string, std::string> before = files_in(dir.path());
  FaultyHost host(Step::reopen, 1, EIO);
  std::ostringstream out, err;
  EXPECT_EQ(run_report({dir.path()}, out, err, host), kExitNotWritten);
  EXPECT_NE(err.str().find("wrdfrq-report: cannot write the workbook of the word table \"" + dir.path() +
                           "/wrdfrq-report.xlsx\": No such file or directory; no file was replaced\n"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(files_in(dir.path()), before);
  EXPECT_EQ(out.str().find("page:"), std::string::npos);
}


// A table whose rows are ended before the commit (its workbook then
// finished beside what comes next) leaves the files of a table finished at
// the commit: two tables of many batches each (text, numbers, "none"), one
// of no row; a set dropped after its rows were ended leaves nothing; a
// workbook that cannot be written fails the set the same way either way.
TEST(ReportFiles, TablesWhoseRowsEndBeforeTheCommitWriteTheSameFiles) {
  constexpr CellKind kKinds[] = {CellKind::number, CellKind::text, CellKind::number};
  const TableLayout layout{"rows", "rank\tword\tshare\n", kKinds};
  auto rows_of = [](std::size_t count) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < count; ++i)
      rows.push_back(std::to_string(i + 1) + "\tw" + std::to_string(i * 7919 % 1000) + (i % 5 == 0 ? "_x0041_" : "") +
                     "\t" + (i % 11 == 0 ? "none" : std::to_string(i % 97) + "." + std::to_string(i % 10000)));
    return rows;
  };
  const std::size_t counts[] = {30000, 0, 20000};
  std::string files_of[2][6];
  for (bool ended_early : {false, true}) {
    wrdfrq::testing::TempDirectory dir;
    OutputSet files;
    for (std::size_t t = 0; t < 3; ++t) {
      const std::string name = dir.path() + "/" + static_cast<char>('a' + t) + ".tsv";
      TableSink* table = files.begin_table(name, "a table", layout);
      ASSERT_NE(table, nullptr);
      for (const std::string& row : rows_of(counts[t])) table->add_row(row);
      if (ended_early) files.end_rows(table);
    }
    ASSERT_FALSE(files.commit());
    for (std::size_t t = 0; t < 3; ++t) {
      const std::string name = std::string(1, static_cast<char>('a' + t));
      files_of[ended_early][2 * t] = dir.read(name + ".tsv");
      files_of[ended_early][2 * t + 1] = testing::workbook_sheets(dir.path() + "/" + name + ".xlsx");
    }
  }
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(files_of[1][f], files_of[0][f]) << f;
    if (f % 2 == 1) {
      EXPECT_NE(files_of[1][f].find("<sheetData"), std::string::npos) << f;
    }
  }
  {
    wrdfrq::testing::TempDirectory dir;
    {
      OutputSet files;
      TableSink* table = files.begin_table(dir.path() + "/t.tsv", "the table", layout);
      for (const std::string& row : rows_of(40000)) table->add_row(row);
      files.end_rows(table);  // its workbook finishing when the set goes
    }
    EXPECT_TRUE(files_in(dir.path()).empty());
  }
  for (bool ended_early : {false, true}) {
    wrdfrq::testing::TempDirectory dir;
    FaultyHost host(Step::reopen, 1, EIO);
    OutputSet files(host);
    TableSink* table = files.begin_table(dir.path() + "/t.tsv", "the table", layout);
    for (const std::string& row : rows_of(10)) table->add_row(row);
    if (ended_early) files.end_rows(table);
    const std::optional<OutputFailure> failure = files.commit();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->what, "the workbook of the table");
    EXPECT_EQ(failure->why(), "No such file or directory");
    EXPECT_TRUE(files_in(dir.path()).empty());
  }
}

}  // namespace
}  // namespace wrdfrq::report
