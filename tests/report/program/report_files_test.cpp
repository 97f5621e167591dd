// The files of a run replace the earlier ones all together or not at all:
// each step of the writing is made to fail in turn through the host layer.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>

#include "files/temp_directory.h"
#include "report/list_lines.h"
#include "report/program/report_program.h"
#include "report/render/output_files.h"

namespace wrdfrq::report {
namespace {

namespace fs = std::filesystem;

enum class Step { create, write, close, rename, link, remove_backup };

// The host of the program with one step failing on its n-th call.
class FaultyHost : public OutputHost {
 public:
  FaultyHost(Step step, int nth, int error) : step_(step), nth_(nth), error_(error) {}
  Kind kind(const std::string& path) override { return posix().kind(path); }
  int create_new(const std::string& path, int& fd) override {
    if (int error = fault(Step::create)) return error;
    return posix().create_new(path, fd);
  }
  int write(int fd, const char* data, std::size_t size) override {
    if (int error = fault(Step::write)) return error;
    return posix().write(fd, data, size);
  }
  int close(int fd) override {
    int error = posix().close(fd);
    return error != 0 ? error : fault(Step::close);
  }
  int rename(const std::string& from, const std::string& to) override {
    if (int error = fault(Step::rename)) return error;
    return posix().rename(from, to);
  }
  int link(const std::string& from, const std::string& to) override {
    if (int error = fault(Step::link)) return error;
    return posix().link(from, to);
  }
  int remove(const std::string& path) override { return posix().remove(path); }

 private:
  static OutputHost& posix() { return posix_output_host(); }
  int fault(Step step) {
    if (step != step_ || failed_) return 0;
    if (++calls_ < nth_) return 0;
    failed_ = true;
    return error_;
  }
  Step step_;
  int nth_, error_, calls_ = 0;
  bool failed_ = false;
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
      {"the table fails at its close", Step::close, 2, "cannot write the word table"},
      {"the old table cannot be set aside", Step::rename, 1,
       "cannot write the keyword table of an earlier run \"DIR/wrdfrq-report-keywords.tsv\""},
      {"the page cannot be put in place", Step::rename, 2, "cannot write the page"},
      // The page is in place by then and goes back to the earlier one.
      {"the table cannot be put in place", Step::rename, 3, "cannot write the word table"},
  };
  for (const Fault& fault : faults) {
    wrdfrq::testing::TempDirectory dir;
    dir.put("wrdfrq.txt", testing::list_file({{3, "a"}, {1, "b"}}));
    dir.put("wrdfrq-report.html", "earlier page");
    dir.put("wrdfrq-report.tsv", "earlier table");
    dir.put("wrdfrq-report-keywords.tsv", "earlier keywords");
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
  EXPECT_EQ(after.size(), 3u);  // the list, the page, the table
}

TEST(ReportFiles, ARunWithoutCompareRemovesAnEarlierKeywordTable) {
  wrdfrq::testing::TempDirectory dir;
  dir.put("wrdfrq.txt", testing::list_file({{3, "a"}, {1, "b"}}));
  dir.put("wrdfrq-report-keywords.tsv", "earlier keywords");
  std::ostringstream out, err;
  EXPECT_EQ(run_report({dir.path()}, out, err), kExitDone) << err.str();
  EXPECT_FALSE(dir.has("wrdfrq-report-keywords.tsv"));
  EXPECT_EQ(files_in(dir.path()).size(), 3u);
}

}  // namespace
}  // namespace wrdfrq::report
