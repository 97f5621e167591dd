// Every failure a small whole run can meet, one at a time: the n-th call of
// each kind of the host layer fails (write, read, create, open, commit,
// truncate, size, erase, the sort's temporary file), for every n until the
// run no longer gets that far and passes untouched; then the same with the
// failure persisting, every call of the kind from the n-th on failing (a
// disk that stays broken). "Quit" answers every box. At each n the run must
// end as the error handling says for what failed: a box naming the file and
// what went wrong, with the choices that failure offers, a report of it on
// the error output, exit status 1; the input text and "stopword.txt" as
// they were; every table left whole but the one named; and a clean rerun in
// the same directory gives the list of a run that never failed. Runs of 16
// pairs send every index build through the sort's temporary file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/fault_file_system.h"
#include "files/forwarding_file_system.h"
#include "files/host_files.h"
#include "index/ntx_index.h"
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

// What the first box of a failure shows: its message and the choices
// besides "Quit".
struct Shown {
  std::string message;  // "Error DBFNTX/1011  Write error: words.dbf"; for a
                        // temporary file up to ": ", as the file named may
                        // be another temporary of the same sort
  Offered offered;
};

// Runs of 16 pairs: every index over more than 16 records is built through
// the sort's temporary file.
constexpr ntx::SortLimits kTinyRuns{16, 4, std::size_t{1} << 20};

enum class FileKind { kTable, kIndex, kText, kTemporary };

FileKind kind_of(const std::string& file) {
  if (file.empty() || file.front() == '/' || file == "temporary") return FileKind::kTemporary;
  const std::string extension = std::filesystem::path(file).extension().string();
  if (extension == ".ntx") return FileKind::kIndex;
  if (extension == ".txt") return FileKind::kText;
  return FileKind::kTable;
}

// The message of the driver's failure `sub_code` (`description`) for `file`.
std::string message(const std::string& file, int sub_code, const char* description) {
  const FileKind kind = kind_of(file);
  const std::string driver = kind == FileKind::kText ? "SDF" : "DBFNTX";
  const std::string named = kind == FileKind::kTemporary ? "" : file;
  return "Error " + driver + "/" + std::to_string(sub_code) + "  " + description + ": " + named;
}

// What one kind of failing call must give.
struct SweptCall {
  const char* name;
  Call call;
  int os_code;  // the host's answer to the failing call
  bool persistent;
  Shown (*shown)(const std::string& file);
  // The failed calls of a file the run may do without, repeating them in
  // another way; it then goes on as if nothing had failed. Null: none.
  bool (*can_do_without)(const std::string& file);
};

Shown write_failure(const std::string& file) {
  return {message(file, kind_of(file) == FileKind::kTemporary ? 1061 : 1011, "Write error"), Offered::kNothingElse};
}
Shown read_failure(const std::string& file) {
  return {message(file, kind_of(file) == FileKind::kTemporary ? 1062 : 1010, "Read error"), Offered::kBothOrNeither};
}
Shown create_failure(const std::string& file) {
  return {message(file, kind_of(file) == FileKind::kIndex ? 1006 : 1004, "Create error"), Offered::kRetryAndDefault};
}
Shown open_failure(const std::string& file) { return {message(file, 1001, "Open error"), Offered::kRetryAndDefault}; }
Shown temporary_failure(const std::string&) {
  return {"Error DBFNTX/1060  Create error: ", Offered::kNothingElse};
}

// A read of a table page that fails is reported; the read-ahead of index
// pages is done again page by page, and the looks at a text's first and last
// bytes for the marks it may carry are taken as finding none (this text has
// none). A sort that takes keys while a table is filled lets a failing
// temporary file go without a word: the index build that then reads the
// table makes its own.
bool read_again_or_looked_for_marks(const std::string& file) {
  const FileKind kind = kind_of(file);
  return kind == FileKind::kIndex || kind == FileKind::kText || kind == FileKind::kTemporary;
}
// The sort of the taken keys is let go, and the build reads the table.
bool sorted_again(const std::string& file) { return kind_of(file) == FileKind::kTemporary; }
// An index file taken as an earlier build left it is built again instead;
// the input text, opened again to fill the line table in place of the
// base-name table it filled, leaves the table to be read instead.
bool built_again_or_table_read(const std::string& file) {
  const FileKind kind = kind_of(file);
  return kind == FileKind::kIndex || kind == FileKind::kText;
}
// A name the erasure left is removed by the creation that follows it, or
// is a leftover nothing reads.
bool any_file(const std::string&) { return true; }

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
    ntx::set_sort_limits(kTinyRuns);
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
  void TearDown() override {
    ntx::set_sort_limits({});
    WholeRunFixture::TearDown();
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
    if (swept.persistent) {
      faults.fail_calls_from(swept.call, n, swept.os_code);
    } else {
      faults.fail_call(swept.call, n, swept.os_code);
    }
    const int status = run(&faults);
    if (faults.failed_calls().empty()) {
      expect_untouched(status);
      return false;
    }
    std::vector<std::string> failed_files;
    for (const std::string& failed : faults.failed_calls()) {
      const std::size_t blank = failed.find(' ');
      failed_files.push_back(blank == std::string::npos ? "" : failed.substr(blank + 1));
    }
    std::string file = failed_files[0];
    SCOPED_TRACE(faults.failed_calls()[0]);
    const bool all_done_without =
        swept.can_do_without != nullptr && std::all_of(failed_files.begin(), failed_files.end(), swept.can_do_without);
    if (status == 0 && backend_->boxes.empty() && all_done_without) {
      expect_untouched(status);
      ++done_without_;
    } else {
      // A failure that persists may first meet calls the run does without;
      // the box is about the first one it could not.
      if (swept.persistent) {
        for (const std::string& failed : failed_files) {
          if (box(0).find(swept.shown(failed).message) == std::string::npos) continue;
          file = failed;
          break;
        }
      }
      expect_reported(swept, file, status);
    }
    EXPECT_EQ(dir_.read("TEXT.txt"), text_) << "the input text was modified";
    EXPECT_EQ(dir_.read("stopword.txt"), stopwords_) << "stopword.txt was modified";
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".dbf" || name == file) continue;
      // With the disk staying broken, the closing meets it again: a table
      // whose write then failed was shown in a box of its own.
      if (swept.persistent && failed_in(faults, name) && shown_in_a_box(name)) continue;
      EXPECT_TRUE(reliability::table_whole(dir_.read(name))) << name << " was left half-written";
    }

    // A clean rerun over what the failed run left.
    EXPECT_EQ(run(), 0) << reports();
    EXPECT_EQ(reports(), "");
    EXPECT_EQ(dir_.read("wrdfrq.txt"), expected_list_) << "the rerun after the failure gave another list";
    return true;
  }

  static bool failed_in(const FaultFileSystem& faults, const std::string& name) {
    for (const std::string& call : faults.failed_calls())
      if (call.ends_with(" " + name)) return true;
    return false;
  }
  bool shown_in_a_box(const std::string& name) const {
    for (const std::string& shown : backend_->boxes)
      if (shown.find(": " + name) != std::string::npos) return true;
    return false;
  }

  // A run as if nothing had failed.
  void expect_untouched(int status) {
    EXPECT_EQ(status, 0) << reports();
    EXPECT_EQ(reports(), "");
    EXPECT_TRUE(backend_->boxes.empty()) << box(0);
    EXPECT_EQ(dir_.read("wrdfrq.txt"), expected_list_);
  }

  // A box naming the file and what failed, "Quit" taken: a report of it,
  // and (for a failure that does not persist) the closing at the end meets
  // no second failure.
  void expect_reported(const SweptCall& swept, const std::string& file, int status) {
    const Shown shown = swept.shown(file);
    const std::string os_line = "(DOS Error " + std::to_string(swept.os_code) + ")";

    EXPECT_EQ(status, 1);
    const std::string first_box = box(0);
    EXPECT_NE(first_box.find(shown.message), std::string::npos) << first_box;
    EXPECT_NE(first_box.find(os_line), std::string::npos) << first_box;
    EXPECT_NE(first_box.find("Quit"), std::string::npos) << first_box;
    const bool retry = first_box.find("Retry") != std::string::npos;
    const bool default_offered = first_box.find("Default") != std::string::npos;
    switch (shown.offered) {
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
    const bool temporary = kind_of(file) == FileKind::kTemporary;
    EXPECT_TRUE(reports().starts_with("\r\n" + shown.message)) << reports();
    if (!temporary) {
      const std::string report = "\r\n" + shown.message + " " + os_line + "\r\nCalled from ";
      EXPECT_TRUE(reports().starts_with(report)) << reports();
    }
    if (swept.persistent) return;  // the closing may meet the broken disk again
    EXPECT_EQ(backend_->boxes.size(), 1u);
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
  EXPECT_GT(reached, 0u) << "the run makes no such call";
  if (GetParam().can_do_without != &any_file) {
    EXPECT_LE(static_cast<std::uint64_t>(done_without_) * 4, reached) << "most failures went unreported";
  }
  RecordProperty("calls", static_cast<int>(reached));
  RecordProperty("done_without", done_without_);
}

// Each kind once failing at the n-th call only, once from the n-th on.
std::vector<SweptCall> swept_calls() {
  const std::vector<SweptCall> kinds = {
      {"Write", Call::kWrite, os_code::kDiskFull, false, &write_failure, &sorted_again},
      {"Read", Call::kRead, os_code::kAccessDenied, false, &read_failure, &read_again_or_looked_for_marks},
      {"Create", Call::kCreate, os_code::kAccessDenied, false, &create_failure, nullptr},
      {"Open", Call::kOpen, os_code::kNotFound, false, &open_failure, &built_again_or_table_read},
      {"Commit", Call::kCommit, os_code::kAccessDenied, false, &write_failure, nullptr},
      {"Truncate", Call::kTruncate, os_code::kAccessDenied, false, &write_failure, &sorted_again},
      {"Size", Call::kSize, os_code::kAccessDenied, false, &read_failure, &built_again_or_table_read},
      {"Erase", Call::kErase, os_code::kAccessDenied, false, &write_failure, &any_file},
      {"Temporary", Call::kTemporary, os_code::kAccessDenied, false, &temporary_failure, &sorted_again},
  };
  std::vector<SweptCall> calls;
  for (const SweptCall& kind : kinds) calls.push_back(kind);
  for (SweptCall kind : kinds) {
    kind.persistent = true;
    calls.push_back(kind);
  }
  return calls;
}

INSTANTIATE_TEST_SUITE_P(Calls, FaultSweep, ::testing::ValuesIn(swept_calls()),
                         [](const ::testing::TestParamInfo<SweptCall>& info) {
                           return std::string(info.param.name) + (info.param.persistent ? "FromTheNthOn" : "");
                         });

}  // namespace
}  // namespace wrdfrq
