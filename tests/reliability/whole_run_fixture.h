// The fixture of the tests that run the whole program in process: a scratch
// directory made current, a file system put in force for the test (or for
// one run), and runs with the default base name on a BoxAnsweringBackend
// that answers each message box in turn. Base is the GoogleTest fixture to
// derive from (::testing::TestWithParam<...> for a parameterised test).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "files/host_files.h"
#include "files/temp_directory.h"
#include "pipeline/program.h"
#include "reliability/box_answering_backend.h"

namespace wrdfrq::reliability {

template <class Base = ::testing::Test>
class WholeRunFixture : public Base {
 protected:
  void SetUp() override {
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    if (installed_) set_file_system(previous_files_);
    std::filesystem::current_path(previous_dir_);
  }

  // Puts `files` in force until the test ends (once per test).
  void install_file_system(FileSystem& files) {
    previous_files_ = set_file_system(&files);
    installed_ = true;
  }

  // Runs the program with the default base name, giving the message boxes
  // `answers`, one per box, in turn; through `files` for this run only when
  // one is given. Returns the exit status.
  int run(std::vector<int> answers = {}, FileSystem* files = nullptr) {
    FileSystem* before = files != nullptr ? set_file_system(files) : nullptr;
    // A key at the first screen, Enter at the prompt: the default base name.
    auto backend = std::make_unique<BoxAnsweringBackend>(std::vector<int>{' ', key::kEnter}, std::move(answers));
    backend_ = backend.get();
    console_ = std::make_unique<Console>(std::move(backend));
    const int status = run_program_on(*console_);
    if (files != nullptr) set_file_system(before);
    return status;
  }

  // The n-th message box shown (from 0), as it stood when it was answered.
  std::string box(std::size_t n) const {
    return n < backend_->boxes.size() ? backend_->boxes[n] : std::string("(no box ") + std::to_string(n) + ")";
  }
  // What the last run wrote to standard error.
  const std::string& reports() const { return backend_->error_bytes; }

  testing::TempDirectory dir_;
  BoxAnsweringBackend* backend_ = nullptr;
  std::unique_ptr<Console> console_;

 private:
  std::filesystem::path previous_dir_;
  FileSystem* previous_files_ = nullptr;
  bool installed_ = false;
};

using WholeRunTest = WholeRunFixture<>;

}  // namespace wrdfrq::reliability
