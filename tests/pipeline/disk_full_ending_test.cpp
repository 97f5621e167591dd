// The ending after "Quit" on a full disk, in process on a scripted console
// over a file layer whose disk fills up: the ending closes every open
// table, a table with changes still to write meets the full disk again, and
// that failure too goes to the handler. So the user sees a second "Write
// error" box, and standard error gets a second report, from the closing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/fault_file_system.h"
#include "files/host_files.h"
#include "files/temp_directory.h"
#include "pipeline/program.h"
#include "pipeline/scripted_console.h"
#include "reliability/box_answering_backend.h"

namespace wrdfrq {
namespace {

using reliability::BoxAnsweringBackend;
using testing::typed;
using testing::operator+;

class DiskFullEnding : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    std::string text;
    for (int line = 0; line < 400; ++line) text += "alpha beta gamma delta epsilon zeta eta theta\r\n";
    dir_.put("TEXT.txt", text);
    previous_files_ = set_file_system(&faults_);
  }
  void TearDown() override {
    set_file_system(previous_files_);
    std::filesystem::current_path(previous_dir_);
  }

  // Runs the program with the default base name, answering each box with
  // the next of `answers`.
  int run(std::vector<int> answers) {
    auto backend = std::make_unique<BoxAnsweringBackend>(std::vector<int>{' '} + typed(""), std::move(answers));
    backend_ = backend.get();
    console_ = std::make_unique<Console>(std::move(backend));
    return run_program_on(*console_);
  }

  testing::TempDirectory dir_;
  FaultFileSystem faults_{file_system()};
  BoxAnsweringBackend* backend_ = nullptr;
  std::unique_ptr<Console> console_;

 private:
  std::filesystem::path previous_dir_;
  FileSystem* previous_files_ = nullptr;
};

std::size_t count_of(const std::string& in, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++count;
  return count;
}

TEST_F(DiskFullEnding, QuitThenTheClosingMeetsTheFullDiskAgain) {
  faults_.fill_file_after("words.dbf", 4096);
  EXPECT_EQ(run({'Q', 'Q', 'Q'}), 1);

  // Two boxes, the same failure, each offering "Quit" only.
  ASSERT_EQ(backend_->boxes.size(), 2u);
  for (const std::string& box : backend_->boxes) {
    EXPECT_NE(box.find("Error DBFNTX/1011  Write error: words.dbf"), std::string::npos) << box;
    EXPECT_NE(box.find("(DOS Error 28)"), std::string::npos) << box;
    EXPECT_EQ(box.find("Retry"), std::string::npos) << box;
    EXPECT_EQ(box.find("Default"), std::string::npos) << box;
  }
  // Two reports: the first from the stage, ending in MAIN; the second from
  // the closing of every table at the end.
  const std::string& reports = backend_->error_bytes;
  const std::string report_start = "\r\nError DBFNTX/1011  Write error: words.dbf (DOS Error 28)\r\nCalled from ";
  EXPECT_TRUE(reports.starts_with(report_start)) << reports;
  EXPECT_EQ(count_of(reports, report_start), 2u) << reports;
  const std::size_t second = reports.find(report_start, 1);
  ASSERT_NE(second, std::string::npos) << reports;
  const std::string first_report = reports.substr(0, second);
  const std::string second_report = reports.substr(second);
  EXPECT_TRUE(first_report.ends_with("Called from MAIN(0)  ")) << first_report;
  EXPECT_EQ(second_report.find("MAIN"), std::string::npos) << second_report;
  EXPECT_TRUE(second_report.ends_with("Called from DBCLOSEALL(64)  ")) << second_report;
}

}  // namespace
}  // namespace wrdfrq
