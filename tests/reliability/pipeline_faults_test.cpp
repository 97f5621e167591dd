// Host failures injected under the whole program, run in-process on a
// scripted console: the disk filling in each stage, tables that cannot be
// opened or created, a failing temporary sort file and short reads. Each
// case states what the user is shown, the exit status, and what must be on
// disk afterwards: the input text and "stopword.txt" never modified, and no
// table left inconsistent unless an error named it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "files/fault_file_system.h"
#include "files/forwarding_file_system.h"
#include "files/host_files.h"
#include "index/ntx_index.h"
#include "console/scripted_backend.h"
#include "reliability/run_files.h"
#include "reliability/whole_run_fixture.h"

namespace wrdfrq {
namespace {

using testing::operator+;

// Passes everything on, but the first `absent` existence tests of one name
// say the file is not there: as if it appeared while the program was running.
class AppearsLater final : public ForwardingFileSystem {
 public:
  AppearsLater(FileSystem& inner, std::string name, int absent)
      : ForwardingFileSystem(inner), name_(std::move(name)), absent_(absent) {}
  bool exists(const std::string& name) override {
    if (name == name_ && absent_ > 0) {
      --absent_;
      return false;
    }
    return inner().exists(name);
  }

 private:
  std::string name_;
  int absent_;
};

class PipelineFaults : public reliability::WholeRunTest {
 protected:
  void SetUp() override {
    WholeRunFixture::SetUp();
    dir_.put("TEXT.txt", reliability::sample_text(400));
    dir_.put("stopword.txt", reliability::sample_stopwords());
    text_ = dir_.read("TEXT.txt");
    stopwords_ = dir_.read("stopword.txt");
    install_file_system(faults_);
  }
  void TearDown() override {
    ntx::set_sort_limits({});
    WholeRunFixture::TearDown();
  }

  // What must hold after every faulty run: the inputs are as they were, and
  // every table on disk is whole, except the ones an error named.
  void expect_inputs_untouched_and_tables_whole(const std::set<std::string>& named) {
    EXPECT_EQ(dir_.read("TEXT.txt"), text_) << "the input text was modified";
    EXPECT_EQ(dir_.read("stopword.txt"), stopwords_) << "stopword.txt was modified";
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".dbf" || named.count(name) > 0) continue;
      EXPECT_TRUE(reliability::table_whole(dir_.read(name))) << name << " was left half-written";
    }
  }

  FaultFileSystem faults_{file_system()};
  std::string text_, stopwords_;
};

// --- The disk filling in each stage -----------------------------------------

struct DiskFullCase {
  const char* stage;
  const char* file;             // the file whose writes hit the full disk
  std::uint64_t bytes_before;   // bytes of it written before the disk is full
  const char* subsystem;
  std::vector<const char*> absent;  // files of later stages, never made
};

class DiskFullInEachStage : public PipelineFaults,
                            public ::testing::WithParamInterface<DiskFullCase> {};

TEST_P(DiskFullInEachStage, WriteErrorNamingTheFileQuitOnly) {
  const DiskFullCase& c = GetParam();
  faults_.fill_file_after(c.file, c.bytes_before);
  // One Quit for the report; spare ones show up as extra reports if the
  // closing at the end raised again.
  EXPECT_EQ(run({'Q', 'Q', 'Q'}), 1);

  const std::string expected_report = std::string("\r\nError ") + c.subsystem + "/1011  Write error: " + c.file +
                                      " (DOS Error 28)\r\nCalled from ";
  EXPECT_TRUE(reports().starts_with(expected_report)) << reports();
  // The box offered "Quit" only.
  const std::string box = this->box(0);
  EXPECT_NE(box.find("Write error"), std::string::npos) << box;
  EXPECT_NE(box.find("Quit"), std::string::npos) << box;
  EXPECT_EQ(box.find("Retry"), std::string::npos) << box;
  EXPECT_EQ(box.find("Default"), std::string::npos) << box;
  // Any further report is the same failure again, never something else.
  for (std::size_t at = reports().find("\r\nError ", 1); at != std::string::npos;
       at = reports().find("\r\nError ", at + 1)) {
    EXPECT_EQ(reports().compare(at, expected_report.size(), expected_report), 0) << reports();
  }
  expect_inputs_untouched_and_tables_whole({c.file});
  for (const char* later : c.absent) EXPECT_FALSE(dir_.has(later)) << later << " was made after Quit";
}

INSTANTIATE_TEST_SUITE_P(
    Stages, DiskFullInEachStage,
    ::testing::Values(
        DiskFullCase{"import", "TEXT.dbf", 4096, "DBFNTX", {"nr.ntx", "wrdfrq.dbf", "wrdfrq.txt"}},
        DiskFullCase{"import", "records.dbf", 4096, "DBFNTX", {"word.ntx", "wrdfrq.dbf", "wrdfrq.txt"}},
        DiskFullCase{"index of lines", "nr.ntx", 1024, "DBFNTX", {"word.ntx", "wrdfrq.dbf", "wrdfrq.txt"}},
        DiskFullCase{"splitting", "words.dbf", 4096, "DBFNTX", {"wrdfrq.dbf", "wrdfrq.txt"}},
        DiskFullCase{"counting", "wrdfrq.ntx", 2048, "DBFNTX", {"temp.dbf", "wrdfrq.txt"}},
        DiskFullCase{"stop words", "stopword.dbf", 200, "DBFNTX", {"temp.dbf", "wrdfrq.txt"}},
        DiskFullCase{"ranking", "temp.dbf", 1024, "DBFNTX", {"wrdfrq.txt"}},
        DiskFullCase{"export", "wrdfrq.txt", 1000, "SDF", {}}),
    [](const ::testing::TestParamInfo<DiskFullCase>& info) {
      std::string name = info.param.file;
      for (char& ch : name)
        if (ch == '.') ch = '_';
      return name;
    });

// A write cut short without a host error is still a write error; the box
// then has no OS line.
TEST_F(PipelineFaults, SilentShortWriteIsAWriteError) {
  faults_.short_writes("words.dbf", 1000, os_code::kNone);
  EXPECT_EQ(run({'Q', 'Q', 'Q'}), 1);
  EXPECT_TRUE(reports().starts_with("\r\nError DBFNTX/1011  Write error: words.dbf\r\nCalled from ")) << reports();
  EXPECT_EQ(box(0).find("DOS Error"), std::string::npos) << box(0);
  expect_inputs_untouched_and_tables_whole({"words.dbf"});
}

// --- The disk refusing to commit or to cut a file ------------------------------

// A commit that fails means what was written may not be on disk: the close
// reports it as a write error on that file, like a full disk.
struct SyncCase {
  const char* file;
  bool commit;  // else the cut of the file fails
  const char* subsystem;
};

class SyncRefused : public PipelineFaults, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(SyncRefused, WriteErrorNamingTheFile) {
  const SyncCase& c = GetParam();
  if (c.commit) {
    faults_.fail_commit(c.file, os_code::kAccessDenied);
  } else {
    faults_.fail_truncate(c.file, os_code::kAccessDenied);
  }
  EXPECT_EQ(run({'Q', 'Q', 'Q'}), 1) << reports();
  EXPECT_TRUE(reports().starts_with(std::string("\r\nError ") + c.subsystem + "/1011  Write error: " + c.file +
                                    " (DOS Error 5)\r\n"))
      << reports();
  EXPECT_EQ(box(0).find("Retry"), std::string::npos) << box(0);
  expect_inputs_untouched_and_tables_whole({c.file});
}

INSTANTIATE_TEST_SUITE_P(Files, SyncRefused,
                         ::testing::Values(SyncCase{"words.dbf", true, "DBFNTX"}, SyncCase{"word.ntx", true, "DBFNTX"},
                                           SyncCase{"wrdfrq.txt", true, "SDF"},
                                           SyncCase{"words.dbf", false, "DBFNTX"}),
                         [](const ::testing::TestParamInfo<SyncCase>& info) {
                           std::string name = info.param.file;
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return std::string(info.param.commit ? "Commit_" : "Cut_") + name;
                         });

// --- A table that cannot be opened ------------------------------------------

// Read-only, or held open by another process: the host layer reports both
// as OS code 32, which the handler answers "Default" without a word; the
// next command on the empty work area is what the user sees.
class TableInUseWhenOpened : public PipelineFaults, public ::testing::WithParamInterface<const char*> {};

TEST_P(TableInUseWhenOpened, SilentDefaultThenWorkareaNotInUseWithQuitOnly) {
  faults_.refuse_open(GetParam(), os_code::kInUse);
  EXPECT_EQ(run({'Q'}), 1);
  // Exactly one box, and it is the empty work area's.
  ASSERT_EQ(backend_->boxes.size(), 1u);
  const std::string box = this->box(0);
  EXPECT_NE(box.find("Workarea not in use"), std::string::npos) << box;
  EXPECT_EQ(box.find("Open error"), std::string::npos) << box;
  EXPECT_EQ(box.find("Retry"), std::string::npos) << box;
  EXPECT_EQ(box.find("Default"), std::string::npos) << box;
  EXPECT_TRUE(reports().starts_with("\r\nError DBCMD/2001  Workarea not in use: ")) << reports();
  EXPECT_EQ(reports().find("DOS Error"), std::string::npos) << reports();
  expect_inputs_untouched_and_tables_whole({});
  EXPECT_FALSE(dir_.has("wrdfrq.txt"));
}

INSTANTIATE_TEST_SUITE_P(Tables, TableInUseWhenOpened,
                         ::testing::Values("words.dbf", "wrdfrq.dbf", "stopword.dbf", "temp.dbf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// --- A table or index that cannot be created ---------------------------------

struct CreateCase {
  const char* file;
  int sub_code;
  int os_code;
};

class CreateRefused : public PipelineFaults, public ::testing::WithParamInterface<CreateCase> {
 protected:
  // The list of a run without faults, made in a directory of its own.
  std::string clean_list() {
    testing::TempDirectory clean;
    clean.put("TEXT.txt", text_);
    clean.put("stopword.txt", stopwords_);
    std::filesystem::current_path(clean.path());
    EXPECT_EQ(run(), 0);  // no fault is set yet
    std::filesystem::current_path(dir_.path());
    return clean.read("wrdfrq.txt");
  }
  std::string box_line() const {
    const CreateCase& c = GetParam();
    return "Error DBFNTX/" + std::to_string(c.sub_code) + "  Create error: " + c.file;
  }
};

TEST_P(CreateRefused, RetryAfterTheCauseIsGoneCompletesTheRun) {
  const CreateCase& c = GetParam();
  const std::string expected = clean_list();
  faults_.refuse_create(c.file, c.os_code, 1);
  EXPECT_EQ(run({'R'}), 0) << reports();
  const std::string box = this->box(0);
  EXPECT_NE(box.find(box_line()), std::string::npos) << box;
  EXPECT_NE(box.find("(DOS Error " + std::to_string(c.os_code) + ")"), std::string::npos) << box;
  EXPECT_NE(box.find("Retry"), std::string::npos) << box;
  EXPECT_NE(box.find("Default"), std::string::npos) << box;
  EXPECT_EQ(reports(), "");
  EXPECT_EQ(dir_.read("wrdfrq.txt"), expected);
  expect_inputs_untouched_and_tables_whole({});
}

TEST_P(CreateRefused, DefaultGoesOnWithoutTheFile) {
  const CreateCase& c = GetParam();
  faults_.refuse_create(c.file, c.os_code);
  // Default at every create error; Quit at anything that offers no default.
  const int status = run(std::vector<int>(12, 'D') + std::vector<int>{'Q'});
  EXPECT_NE(box(0).find(box_line()), std::string::npos) << box(0);
  if (c.sub_code == 1006) {
    // The stage goes on without the index and the run ends normally.
    EXPECT_EQ(status, 0) << reports();
    EXPECT_EQ(reports(), "");
    EXPECT_TRUE(dir_.has("wrdfrq.txt"));
  } else {
    // The steps that use the table fail in their turn; the last word is an
    // error that offers Quit only.
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(reports().starts_with("\r\nError ")) << reports();
  }
  EXPECT_FALSE(dir_.has(c.file)) << "a refused creation left a file";
  expect_inputs_untouched_and_tables_whole({});
}

INSTANTIATE_TEST_SUITE_P(Files, CreateRefused,
                         ::testing::Values(CreateCase{"words.dbf", 1004, os_code::kAccessDenied},
                                           CreateCase{"temp.dbf", 1004, os_code::kInUse},
                                           CreateCase{"word.ntx", 1006, os_code::kAccessDenied},
                                           CreateCase{"freq.ntx", 1006, os_code::kInUse}),
                         [](const ::testing::TestParamInfo<CreateCase>& info) {
                           std::string name = info.param.file;
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return name + "_" + std::to_string(info.param.os_code);
                         });

// --- The temporary sort file ---------------------------------------------------

// Runs of 16 pairs force every index over more than 16 records through the
// temporary file.
constexpr ntx::SortLimits kTinyRuns{16, 4, std::size_t{1} << 20};

TEST_F(PipelineFaults, TemporarySortFileNotCreated) {
  ntx::set_sort_limits(kTinyRuns);
  faults_.refuse_temporary(os_code::kAccessDenied);
  EXPECT_EQ(run({'Q'}), 1);
  EXPECT_TRUE(reports().starts_with("\r\nError DBFNTX/1060  Create error")) << reports();
  EXPECT_NE(reports().find("(DOS Error 5)"), std::string::npos) << reports();
  const std::string box = this->box(0);
  EXPECT_EQ(box.find("Retry"), std::string::npos) << box;
  EXPECT_EQ(box.find("Default"), std::string::npos) << box;
  expect_inputs_untouched_and_tables_whole({});
}

struct TemporaryCase {
  const char* call;  // what fails on the temporary files: every write or every read
  void (*fault)(FaultFileSystem& faults);
  const char* report_start;
};

class TemporarySortFileFails : public PipelineFaults, public ::testing::WithParamInterface<TemporaryCase> {};

TEST_P(TemporarySortFileFails, ErrorNamingItQuitOnlyAndTheFileRemoved) {
  ntx::set_sort_limits(kTinyRuns);
  GetParam().fault(faults_);
  EXPECT_EQ(run({'Q'}), 1);
  const std::vector<std::string>& names = faults_.temporaries_made();
  ASSERT_FALSE(names.empty()) << "the sort never used its temporary file";
  // Named is the last file made: a sort that takes keys while a table is
  // filled leaves a failing file without a word, and the index build that
  // then reads the table makes its own and reports it.
  EXPECT_TRUE(reports().starts_with(std::string(GetParam().report_start) + names.back() + " (DOS Error"))
      << reports();
  EXPECT_NE(reports().find("\r\nCalled from DBCREATEINDEX("), std::string::npos) << reports();
  const std::string box = this->box(0);
  EXPECT_EQ(box.find("Retry"), std::string::npos) << box;
  EXPECT_EQ(box.find("Default"), std::string::npos) << box;
  for (const std::string& name : names)
    EXPECT_FALSE(std::filesystem::exists(name)) << "temporary file left behind: " << name;
  expect_inputs_untouched_and_tables_whole({});
}

INSTANTIATE_TEST_SUITE_P(
    Sort, TemporarySortFileFails,
    ::testing::Values(TemporaryCase{"Write",
                                    [](FaultFileSystem& faults) {
                                      faults.short_writes(FaultFileSystem::temporary_files(), 0, os_code::kDiskFull);
                                    },
                                    "\r\nError DBFNTX/1061  Write error: "},
                      TemporaryCase{"Read",
                                    [](FaultFileSystem& faults) {
                                      faults.short_reads(FaultFileSystem::temporary_files(), 0,
                                                         os_code::kAccessDenied);
                                    },
                                    "\r\nError DBFNTX/1062  Read error: "}),
    [](const ::testing::TestParamInfo<TemporaryCase>& info) { return std::string(info.param.call); });

// The external sort itself, without faults: the same list as the one made
// in memory, and no temporary file left.
TEST_F(PipelineFaults, ExternalSortGivesTheSameList) {
  EXPECT_EQ(run(), 0);
  const std::string in_memory = dir_.read("wrdfrq.txt");
  const std::string words_index = dir_.read("word.ntx");
  ntx::set_sort_limits(kTinyRuns);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(dir_.read("wrdfrq.txt"), in_memory);
  EXPECT_EQ(dir_.read("word.ntx"), words_index);
}

// --- Short reads on a table --------------------------------------------------

TEST_F(PipelineFaults, ShortRecordReadIsAReadErrorWithQuitOnly) {
  // Header and descriptors arrive whole; the first block of records does
  // not. The line table is read record by record by the splitting (the
  // words table, whose index is laid from the words as they are appended,
  // is not read back).
  faults_.short_reads("records.dbf", 200, os_code::kAccessDenied);
  EXPECT_EQ(run({'Q'}), 1);
  EXPECT_TRUE(reports().starts_with("\r\nError DBFNTX/1010  Read error: records.dbf (DOS Error 5)\r\n")) << reports();
  const std::string box = this->box(0);
  EXPECT_EQ(box.find("Retry"), std::string::npos) << box;
  EXPECT_EQ(box.find("Default"), std::string::npos) << box;
  expect_inputs_untouched_and_tables_whole({});
}

TEST_F(PipelineFaults, ShortHeaderReadOffersRetryAndDefault) {
  // Fewer than 32 header bytes when the frequency table is opened.
  faults_.short_reads("wrdfrq.dbf", 16, os_code::kAccessDenied);
  EXPECT_EQ(run({'D', 'Q'}), 1);
  const std::string box = this->box(0);
  EXPECT_NE(box.find("Error DBFNTX/1010  Read error: wrdfrq.dbf"), std::string::npos) << box;
  EXPECT_NE(box.find("Retry"), std::string::npos) << box;
  EXPECT_NE(box.find("Default"), std::string::npos) << box;
  // After Default the work area is empty; the next command says so.
  EXPECT_TRUE(reports().starts_with("\r\nError DBCMD/2001  Workarea not in use: ")) << reports();
  expect_inputs_untouched_and_tables_whole({});
}

// --- A damaged table left by an earlier run ------------------------------------

// "stopword.txt" appears after the tables were laid out, so the stop-word
// stage opens the "stopword.dbf" an earlier run left, and that one is
// damaged: the open reports it (retry and default offered), "Default"
// leaves the work area empty, and the damaged file is left as it was.
struct DamagedCase {
  const char* name;
  std::string bytes;
  const char* box_line;
};

class DamagedLeftover : public PipelineFaults, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedLeftover, OpenReportsItAndDefaultLeavesTheAreaEmpty) {
  dir_.put("stopword.dbf", GetParam().bytes);
  // Not there when the work begins (the stages the title counts) nor for
  // the lay-out.
  AppearsLater appears(faults_, "stopword.txt", 2);
  set_file_system(&appears);
  const int status = run({'D', 'Q'});
  set_file_system(&faults_);
  EXPECT_EQ(status, 1);
  EXPECT_NE(box(0).find(GetParam().box_line), std::string::npos) << box(0);
  EXPECT_NE(box(0).find("Retry"), std::string::npos) << box(0);
  EXPECT_NE(box(0).find("Default"), std::string::npos) << box(0);
  EXPECT_TRUE(reports().starts_with("\r\nError DBCMD/2001  Workarea not in use: ")) << reports();
  EXPECT_EQ(dir_.read("stopword.dbf"), GetParam().bytes) << "the damaged table was changed";
  expect_inputs_untouched_and_tables_whole({"stopword.dbf"});
}

std::string table_header(std::uint8_t version, std::uint16_t header_length) {
  std::string header(32, '\0');
  header[0] = static_cast<char>(version);
  header[8] = static_cast<char>(header_length & 0xFF);
  header[9] = static_cast<char>(header_length >> 8);
  return header;
}

INSTANTIATE_TEST_SUITE_P(
    Leftovers, DamagedLeftover,
    ::testing::Values(
        DamagedCase{"Truncated", std::string("\x03\x7c\x01\x01\x00\x00", 6),
                    "Error DBFNTX/1010  Read error: stopword.dbf"},
        DamagedCase{"UnknownVersion", table_header(0x42, 66) + std::string(40, 'x'),
                    "Error DBFNTX/1012  Corruption detected: stopword.dbf"},
        DamagedCase{"DescriptorsCutShort", table_header(3, 34 + 32 * 5) + std::string(40, 'S'),
                    "Error DBFNTX/1012  Corruption detected: stopword.dbf"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// --- Memory running out -------------------------------------------------------

// Passes everything on, but the `nth` creation of one name runs out of
// memory, as an allocation anywhere in the stage that makes it could.
class MemoryRunsOutAtCreation final : public ForwardingFileSystem {
 public:
  MemoryRunsOutAtCreation(FileSystem& inner, std::string name, int nth)
      : ForwardingFileSystem(inner), name_(std::move(name)), left_(nth) {}
  OpenResult create(const std::string& name) override {
    if (name == name_ && --left_ == 0) throw std::bad_alloc();
    return inner().create(name);
  }

 private:
  std::string name_;
  int left_;
};

struct OutOfMemoryCase {
  const char* stage;
  const char* file;  // created in the stage
  int nth;           // its creation that runs out
  const char* line;  // the one line on standard error
};

class MemoryRunsOut : public PipelineFaults, public ::testing::WithParamInterface<OutOfMemoryCase> {};

// One line naming the stage, status 1, every table closed whole, the
// console given back; never an abort.
TEST_P(MemoryRunsOut, OneLineNamingTheStageAndTheTablesClosed) {
  MemoryRunsOutAtCreation files(faults_, GetParam().file, GetParam().nth);
  EXPECT_EQ(run({}, &files), 1);
  EXPECT_EQ(reports(), GetParam().line);
  EXPECT_TRUE(backend_->boxes.empty()) << box(0);
  EXPECT_GE(backend_->restores, 1);
  expect_inputs_untouched_and_tables_whole({});
  EXPECT_EQ(run(), 0) << reports();  // and a rerun completes
}

INSTANTIATE_TEST_SUITE_P(
    Stages, MemoryRunsOut,
    ::testing::Values(OutOfMemoryCase{"Import", "tempstru.dbf", 1, "\r\nout of memory in the import stage\r\n"},
                      OutOfMemoryCase{"Split", "word.ntx", 1, "\r\nout of memory in the split stage\r\n"},
                      OutOfMemoryCase{"Count", "wrdfrq.dbf", 1, "\r\nout of memory in the count stage\r\n"},
                      OutOfMemoryCase{"StopWords", "word.ntx", 2, "\r\nout of memory in the stop-word stage\r\n"},
                      OutOfMemoryCase{"Rank", "freq.ntx", 1, "\r\nout of memory in the rank stage\r\n"}),
    [](const ::testing::TestParamInfo<OutOfMemoryCase>& info) { return std::string(info.param.stage); });

}  // namespace
}  // namespace wrdfrq
