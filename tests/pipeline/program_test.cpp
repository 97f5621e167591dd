// The program frame on a scripted console: the ways of ending before any
// file is touched, with their exit statuses and reports.
#include "pipeline/program.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "index/remembered_builds.h"
#include "console/scripted_backend.h"

namespace wrdfrq {
namespace {

using testing::KeyScriptBackend;
using testing::typed;
using testing::operator+;

// A cancel report whose last step is MAIN: "\r\nCancelled at: ", steps,
// the last one "MAIN (N)" and a line end.
bool cancel_report_ends_in_main(const std::string& report, bool main_only) {
  const std::string head = "\r\nCancelled at: ";
  if (!report.starts_with(head) || !report.ends_with(")\r\n")) return false;
  std::size_t main_at = report.rfind("MAIN (");
  if (main_at == std::string::npos) return false;
  if (main_only && main_at != head.size()) return false;
  if (main_at != head.size() && report.compare(main_at - 2, 2, "\r\n") != 0) return false;
  std::string number = report.substr(main_at + 6, report.size() - main_at - 9);
  return !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
}

// Runs in an empty scratch directory, to see that nothing is created.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("wrdfrq_program_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  int run(std::vector<int> keys) {
    auto backend = std::make_unique<KeyScriptBackend>(std::move(keys));
    backend_ = backend.get();
    console_ = std::make_unique<Console>(std::move(backend));
    return run_program_on(*console_);
  }
  bool directory_empty() const { return std::filesystem::is_empty(dir_); }

  KeyScriptBackend* backend_ = nullptr;
  std::unique_ptr<Console> console_;
  std::filesystem::path previous_, dir_;
};

TEST_F(ProgramTest, TwoEscEndNormallyBeforeAnyFileIsTouched) {
  EXPECT_EQ(run({' ', key::kEsc, key::kEsc}), 0);
  EXPECT_EQ(backend_->error_bytes, "");
  EXPECT_EQ(backend_->restores, 1);
  EXPECT_TRUE(directory_empty());
  // The third screen never came.
  for (const auto& row : backend_->screen_text())
    EXPECT_EQ(row.find("The program is working."), std::string::npos);
}

// No build remembered before the run lasts into it, even when the run
// ends at the first prompt.
TEST_F(ProgramTest, ARunStartsWithNoBuildRemembered) {
  ntx::remembered_builds().remember("word.ntx", ntx::RememberedBuild{});
  EXPECT_EQ(run({' ', key::kEsc, key::kEsc}), 0);
  EXPECT_TRUE(ntx::remembered_builds().empty());
}

TEST_F(ProgramTest, CancelAtTheFirstScreen) {
  EXPECT_EQ(run({key::kAltC}), 0);
  EXPECT_TRUE(cancel_report_ends_in_main(backend_->error_bytes, true)) << backend_->error_bytes;
  EXPECT_EQ(backend_->restores, 1);
  EXPECT_TRUE(directory_empty());
}

TEST_F(ProgramTest, CancelAtThePrompt) {
  EXPECT_EQ(run(std::vector<int>{' '} + typed("ab", false) + std::vector<int>{key::kAltC}), 0);
  EXPECT_TRUE(cancel_report_ends_in_main(backend_->error_bytes, false)) << backend_->error_bytes;
  EXPECT_TRUE(directory_empty());
}

TEST_F(ProgramTest, BreakEndsLikeACancel) {
  // The script runs dry at the key wait: the backend reports a break.
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(backend_->breaks_sent, 1);
  EXPECT_TRUE(cancel_report_ends_in_main(backend_->error_bytes, true)) << backend_->error_bytes;
  EXPECT_TRUE(directory_empty());
}

}  // namespace
}  // namespace wrdfrq
