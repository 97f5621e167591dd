// Every failure a small whole run can meet, one at a time: the n-th write
// fails, then the n-th read, then the n-th creation, for every n until the
// run no longer gets that far and passes untouched. "Quit" answers every
// box. At each n the run must end as the error handling says for what
// failed: a box naming the file and what went wrong, with the choices that
// failure offers, one report of it on the error output, exit status 1; the
// input text and "stopword.txt" as they were; every table left whole but
// the one named; and a clean rerun in the same directory gives the list of
// a run that never failed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/fault_file_system.h"
#include "files/forwarding_file_system.h"
#include "files/host_files.h"
#include "reliability/run_files.h"
#include "reliability/whole_run_fixture.h"

namespace wrdfrq {
namespace {

using Call = FaultFileSystem::Call;

// The choices besides "Quit" a failure offers.
enum class Offered {
  kNothingElse,
  kRetryAndDefault,
  kBothOrNeither,  // retry and default where the failed step can be repeated (a read at an open)
};

// What one kind of failing call must give.
struct SweptCall {
  const char* name;
  Call call;
  int os_code;              // the host's answer to the failing call
  const char* description;  // "Write error"
  int table_sub_code;       // for a table (and for a text)
  int index_sub_code;       // for an index
  Offered offered;
  // The failed calls of a file the run may do without, repeating them in
  // another way; it then goes on as if nothing had failed. Null: none.
  bool (*can_do_without)(const std::string& file);
};

// Passes everything on to the host's files, but a commit returns at once:
// what is swept is what a run does with each failure, not whether the disk
// keeps what it was given, and a commit to storage of every file (some
// milliseconds each) would make the hundreds of runs take half a minute.
class UncommittedFiles final : public ForwardingFileSystem {
 public:
  UncommittedFiles() : ForwardingFileSystem(posix_file_system()) {}
  OpenResult create(const std::string& name) override { return uncommitted(inner().create(name)); }
  OpenResult open_exclusive(const std::string& name) override {
    return uncommitted(inner().open_exclusive(name));
  }
  OpenResult open_shared_read(const std::string& name) override {
    return uncommitted(inner().open_shared_read(name));
  }

 private:
  class File final : public ForwardingHostFile {
   public:
    using ForwardingHostFile::ForwardingHostFile;
    int commit() override { return os_code::kNone; }
  };
  static OpenResult uncommitted(OpenResult opened) {
    if (opened.file) opened.file = std::make_unique<File>(std::move(opened.file));
    return opened;
  }
};

class FaultSweep : public reliability::WholeRunFixture<::testing::TestWithParam<SweptCall>> {
 protected:
  void SetUp() override {
    WholeRunFixture::SetUp();
    install_file_system(files_);
    text_ = reliability::sample_text(12, 40, 6);
    stopwords_ = reliability::sample_stopwords();
    fresh_directory();
    FaultFileSystem counting(files_);
    ASSERT_EQ(run(&counting), 0) << reports();
    clean_calls_ = counting.call_count(GetParam().call);
    expected_list_ = dir_.read("wrdfrq.txt");
    ASSERT_FALSE(expected_list_.empty());
  }
  // The directory as before the first run: the text and the stop words.
  void fresh_directory() {
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) std::filesystem::remove(entry);
    dir_.put("TEXT.txt", text_);
    dir_.put("stopword.txt", stopwords_);
  }

  // Runs the program through `files` (else the uncommitted files), answering
  // "Quit" at every box. Returns the exit status.
  int run(FileSystem* files = nullptr) { return WholeRunFixture::run(std::vector<int>(8, 'Q'), files); }

  // The faulty run at n, checked; false once the n-th call was not reached.
  bool sweep_once(const SweptCall& swept, std::uint64_t n) {
    fresh_directory();
    FaultFileSystem faults(files_);
    faults.fail_call(swept.call, n, swept.os_code);
    const int status = run(&faults);
    if (faults.failed_calls().empty()) {
      expect_untouched(status);
      return false;
    }
    const std::string& failed = faults.failed_calls()[0];
    SCOPED_TRACE(failed);
    const std::string file = failed.substr(failed.find(' ') + 1);
    if (status == 0 && backend_->boxes.empty() && swept.can_do_without != nullptr && swept.can_do_without(file)) {
      expect_untouched(status);
      ++done_without_;
    } else {
      expect_reported(swept, file, status);
    }
    EXPECT_EQ(dir_.read("TEXT.txt"), text_) << "the input text was modified";
    EXPECT_EQ(dir_.read("stopword.txt"), stopwords_) << "stopword.txt was modified";
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".dbf" || name == file) continue;
      EXPECT_TRUE(reliability::table_whole(dir_.read(name))) << name << " was left half-written";
    }

    // A clean rerun over what the failed run left.
    EXPECT_EQ(run(), 0) << reports();
    EXPECT_EQ(reports(), "");
    EXPECT_EQ(dir_.read("wrdfrq.txt"), expected_list_) << "the rerun after the failure gave another list";
    return true;
  }

  // A run as if nothing had failed.
  void expect_untouched(int status) {
    EXPECT_EQ(status, 0) << reports();
    EXPECT_EQ(reports(), "");
    EXPECT_TRUE(backend_->boxes.empty()) << box(0);
    EXPECT_EQ(dir_.read("wrdfrq.txt"), expected_list_);
  }

  // One box naming the file and what failed, "Quit" taken: one report, and
  // the closing at the end meets no second failure.
  void expect_reported(const SweptCall& swept, const std::string& file, int status) {
    const bool text = std::filesystem::path(file).extension() == ".txt";
    const bool index = std::filesystem::path(file).extension() == ".ntx";
    const std::string message = std::string("Error ") + (text ? "SDF" : "DBFNTX") + "/" +
                                std::to_string(index ? swept.index_sub_code : swept.table_sub_code) + "  " +
                                swept.description + ": " + file;
    const std::string os_line = "(DOS Error " + std::to_string(swept.os_code) + ")";

    EXPECT_EQ(status, 1);
    const std::string first_box = box(0);
    EXPECT_NE(first_box.find(message), std::string::npos) << first_box;
    EXPECT_NE(first_box.find(os_line), std::string::npos) << first_box;
    EXPECT_NE(first_box.find("Quit"), std::string::npos) << first_box;
    const bool retry = first_box.find("Retry") != std::string::npos;
    const bool default_offered = first_box.find("Default") != std::string::npos;
    switch (swept.offered) {
      case Offered::kNothingElse:
        EXPECT_FALSE(retry || default_offered) << first_box;
        break;
      case Offered::kRetryAndDefault:
        EXPECT_TRUE(retry && default_offered) << first_box;
        break;
      case Offered::kBothOrNeither:
        EXPECT_EQ(retry, default_offered) << first_box;
        break;
    }
    EXPECT_EQ(backend_->boxes.size(), 1u);
    const std::string report = "\r\n" + message + " " + os_line + "\r\nCalled from ";
    EXPECT_TRUE(reports().starts_with(report)) << reports();
    EXPECT_EQ(reports().find("\r\nError ", 1), std::string::npos) << reports();
  }

  // Sweeps n from 1 until the run passes untouched; the n last reached.
  std::uint64_t sweep(const SweptCall& swept) {
    constexpr std::uint64_t kEnough = 5000;  // far beyond the calls of the small run
    std::uint64_t n = 1;
    for (; n < kEnough; ++n) {
      SCOPED_TRACE("n = " + std::to_string(n));
      if (!sweep_once(swept, n)) break;
      if (::testing::Test::HasFailure()) break;  // the first n that goes wrong is the one to read
    }
    EXPECT_LT(n, kEnough) << "the run never passed untouched";
    return n - 1;
  }

  UncommittedFiles files_;
  std::string text_, stopwords_, expected_list_;
  std::uint64_t clean_calls_ = 0;  // of the kind swept, in a run without faults
  int done_without_ = 0;           // failed calls the run did without
};

// The sweep reaches every call of its kind that a run without faults makes.
TEST_P(FaultSweep, EveryCallFailingInTurnEndsTheRunAsItsFailureSays) {
  const std::uint64_t reached = sweep(GetParam());
  EXPECT_EQ(reached, clean_calls_);
  EXPECT_LT(static_cast<std::uint64_t>(done_without_) * 4, reached) << "most failures went unreported";
  RecordProperty("calls", static_cast<int>(reached));
  RecordProperty("done_without", done_without_);
}

// A read of a table page that fails is reported; the read-ahead of index
// pages is done again page by page, and the looks at a text's first and last
// bytes for the marks it may carry are taken as finding none (this text has
// none).
bool read_again_or_looked_for_marks(const std::string& file) {
  const std::filesystem::path path(file);
  return path.extension() == ".ntx" || path.extension() == ".txt";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FaultSweep,
    ::testing::Values(SweptCall{"Write", Call::kWrite, os_code::kDiskFull, "Write error", 1011, 1011,
                                Offered::kNothingElse, nullptr},
                      SweptCall{"Read", Call::kRead, os_code::kAccessDenied, "Read error", 1010, 1010,
                                Offered::kBothOrNeither, &read_again_or_looked_for_marks},
                      SweptCall{"Create", Call::kCreate, os_code::kAccessDenied, "Create error", 1004, 1006,
                                Offered::kRetryAndDefault, nullptr}),
    [](const ::testing::TestParamInfo<SweptCall>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wrdfrq
