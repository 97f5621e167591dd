// The ending after "Quit" on a full disk, in process on a scripted console
// over a file layer whose disk fills up: the ending closes every open
// table, a table with changes still to write meets the full disk again, and
// that failure too goes to the handler. So the user sees a second "Write
// error" box, and standard error gets a second report, from the closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/fault_file_system.h"
#include "files/host_files.h"
#include "reliability/whole_run_fixture.h"

namespace wrdfrq {
namespace {

class DiskFullEnding : public reliability::WholeRunTest {
 protected:
  void SetUp() override {
    WholeRunFixture::SetUp();
    std::string text;
    for (int line = 0; line < 400; ++line) text += "alpha beta gamma delta epsilon zeta eta theta\r\n";
    dir_.put("TEXT.txt", text);
    install_file_system(faults_);
  }

  FaultFileSystem faults_{file_system()};
};

// The reports on standard error, each from its line end before "Error" on.
std::vector<std::string> split_reports(const std::string& errors) {
  std::vector<std::string> reports;
  const std::string start = "\r\nError ";
  for (std::size_t at = errors.find(start); at != std::string::npos;) {
    const std::size_t next = errors.find(start, at + 1);
    reports.push_back(errors.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return reports;
}

// The file a "Write error" report names.
std::string named_file(const std::string& report) {
  const std::string marker = "Write error: ";
  const std::size_t at = report.find(marker);
  if (at == std::string::npos) return "";
  const std::size_t from = at + marker.size();
  return report.substr(from, report.find(' ', from) - from);
}

// The disk fills at one point after another over the whole run. The first
// failure is reported from the work (its chain ends in MAIN); each table
// the closing then meets with changes still to write gives one more box and
// report, from the closing of every table. A table whose write failed is
// not written, nor reported, again. Filling the disk while the words are
// split, with words not yet written, gives the second box.
TEST_F(DiskFullEnding, QuitThenTheClosingMeetsTheFullDiskAgain) {
  EXPECT_EQ(run({}), 0);  // a clean run, to know how much it writes
  const std::uint64_t whole_run = faults_.bytes_written();
  ASSERT_GT(whole_run, 0u);
  constexpr std::uint64_t kStep = 256 * 1024;
  int runs_with_a_second_report = 0;
  for (std::uint64_t fill = 0; fill < whole_run; fill += kStep) {
    SCOPED_TRACE("disk full after " + std::to_string(fill) + " bytes");
    faults_.clear();
    faults_.fill_disk_after(fill);
    EXPECT_EQ(run({'Q', 'Q', 'Q', 'Q', 'Q', 'Q'}), 1);
    const std::vector<std::string> reports = split_reports(backend_->error_bytes);
    ASSERT_GE(reports.size(), 1u) << backend_->error_bytes;
    EXPECT_EQ(backend_->boxes.size(), reports.size());
    for (const std::string& box : backend_->boxes) {
      EXPECT_NE(box.find("Write error"), std::string::npos) << box;
      EXPECT_NE(box.find("(DOS Error 28)"), std::string::npos) << box;
      EXPECT_EQ(box.find("Retry"), std::string::npos) << box;
      EXPECT_EQ(box.find("Default"), std::string::npos) << box;
    }
    std::vector<std::string> files;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      const std::string& report = reports[i];
      EXPECT_TRUE(report.starts_with("\r\nError ")) << report;
      EXPECT_NE(report.find("/1011  Write error: "), std::string::npos) << report;
      const std::string file = named_file(report);
      EXPECT_EQ(std::count(files.begin(), files.end(), file), 0) << file << " reported twice";
      files.push_back(file);
      if (i == 0) {
        EXPECT_NE(report.find("\r\nCalled from MAIN("), std::string::npos) << report;
      } else {
        EXPECT_EQ(report.find("MAIN"), std::string::npos) << report;
        EXPECT_TRUE(report.ends_with("\r\nCalled from DBCLOSEALL(64)  ")) << report;
      }
    }
    if (reports.size() > 1) ++runs_with_a_second_report;
  }
  EXPECT_GT(runs_with_a_second_report, 0);
}

}  // namespace
}  // namespace wrdfrq
