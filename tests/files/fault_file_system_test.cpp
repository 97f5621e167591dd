/*
 * Exercises FaultFileSystem by wrapping it round the POSIX file system and putting it in force, so
 * that calls through file_system() pass through the faults set on it. A test sets a fault, makes
 * the calls, then compares the byte counts and OS codes returned with what really lies in the
 * temporary directory. Handles got from the wrapper share its faults, counters and call log, even
 * when a fault is set after they were opened. A second, parameterised fixture repeats one scheme
 * of five calls for each kind of call. The last test drops the wrapper while a file it gave out is
 * still open.
 */
#include "files/fault_file_system.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "files/temp_directory.h"

namespace wrdfrq {
namespace {

using testing::TempDirectory;

// SetUp keeps the file system that set_file_system displaced, and TearDown puts it back before the
// members are destroyed, so the file system in force never points at a dead faults_. dir_ is
// declared first and so is destroyed last.
class FaultFiles : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = set_file_system(&faults_); }
  void TearDown() override { set_file_system(previous_); }

  TempDirectory dir_;
  FaultFileSystem faults_{posix_file_system()};
  FileSystem* previous_ = nullptr;
};

TEST_F(FaultFiles, InstalledItIsTheFileSystemInForce) {
  EXPECT_EQ(&file_system(), &faults_);
  EXPECT_EQ(&faults_.inner(), &posix_file_system());
}

// A refused creation must leave nothing on disk, and a refused open must leave the content alone.
// One refuse_open covers both the exclusive and the shared open.
TEST_F(FaultFiles, RefusedCreateAndOpenSurfaceWithTheirOsCode) {
  dir_.put("records.dbf", "data");
  faults_.refuse_create(dir_ / "words.dbf", os_code::kAccessDenied);
  faults_.refuse_open(dir_ / "records.dbf", os_code::kInUse);

  OpenResult created = file_system().create(dir_ / "words.dbf");
  EXPECT_FALSE(created.file);
  EXPECT_EQ(created.os_code, os_code::kAccessDenied);
  EXPECT_FALSE(dir_.has("words.dbf"));

  EXPECT_EQ(file_system().open_exclusive(dir_ / "records.dbf").os_code, os_code::kInUse);
  EXPECT_EQ(file_system().open_shared_read(dir_ / "records.dbf").os_code, os_code::kInUse);
  EXPECT_EQ(dir_.read("records.dbf"), "data");

  // Other names pass through.
  EXPECT_TRUE(file_system().create(dir_ / "temp.dbf").file);
}

TEST_F(FaultFiles, RefusalForAnyNameAndWearingOff) {
  // The count of 2 is shared by both kinds of open: the shared read uses up the first refusal, the
  // exclusive open the second, and the third open passes through.
  faults_.refuse_open(FaultFileSystem::kAnyName, os_code::kNotFound, 2);
  dir_.put("TEXT.txt", "x");
  EXPECT_EQ(file_system().open_shared_read(dir_ / "TEXT.txt").os_code, os_code::kNotFound);
  EXPECT_EQ(file_system().open_exclusive(dir_ / "TEXT.txt").os_code, os_code::kNotFound);
  EXPECT_TRUE(file_system().open_shared_read(dir_ / "TEXT.txt").file);  // the retry succeeds

  // Temporary files are refused without a name, and independently of the open refusals above.
  faults_.refuse_temporary(os_code::kAccessDenied, 1);
  EXPECT_EQ(file_system().create_temporary().os_code, os_code::kAccessDenied);
  OpenResult temporary = file_system().create_temporary();
  ASSERT_TRUE(temporary.file);
  // The name is copied while the handle still exists. The temporary file is not made in dir_, so
  // the test has to remove it itself.
  const std::string name = temporary.file->name();
  temporary.file.reset();
  file_system().remove_temporary(name);
}

TEST_F(FaultFiles, ShortReads) {
  dir_.put("words.dbf", std::string(100, 'w'));
  // The cap is per read: 100 bytes asked for give 10 and the code, while a request of exactly 10
  // fits and reports no error.
  faults_.short_reads(dir_ / "words.dbf", 10, os_code::kBadHandle);
  OpenResult opened = file_system().open_exclusive(dir_ / "words.dbf");
  ASSERT_TRUE(opened.file);
  char buffer[100];
  IoResult r = opened.file->read_at(0, buffer, 100);
  EXPECT_EQ(r.bytes, 10u);
  EXPECT_EQ(r.os_code, os_code::kBadHandle);
  r = opened.file->read_at(0, buffer, 10);  // within the cap: no fault
  EXPECT_EQ(r.bytes, 10u);
  EXPECT_EQ(r.os_code, 0);
}

TEST_F(FaultFiles, SilentShortWrites) {
  // With no code given, the short write reports 0, so a caller can notice it only by comparing
  // bytes: 3 of the 6 are taken and "abc" is what reaches the disk.
  faults_.short_writes(FaultFileSystem::kAnyName, 3);
  OpenResult created = file_system().create(dir_ / "wrdfrq.txt");
  ASSERT_TRUE(created.file);
  const IoResult w = created.file->write_at(0, "abcdef", 6);
  EXPECT_EQ(w.bytes, 3u);
  EXPECT_EQ(w.os_code, 0);
  created.file.reset();
  EXPECT_EQ(dir_.read("wrdfrq.txt"), "abc");
}

TEST_F(FaultFiles, DiskFillsAfterNBytesInTotal) {
  // One budget of 100 bytes serves both files. The first file takes 60, the second gets the
  // remaining 40 of its 60, and after that even a single byte for the first file is refused.
  faults_.fill_disk_after(100);
  OpenResult a = file_system().create(dir_ / "a.dbf");
  OpenResult b = file_system().create(dir_ / "b.ntx");
  ASSERT_TRUE(a.file && b.file);
  const std::string block(60, 'x');
  IoResult w = a.file->write_at(0, block.data(), 60);
  EXPECT_EQ(w.bytes, 60u);
  EXPECT_EQ(w.os_code, 0);
  w = b.file->write_at(0, block.data(), 60);
  EXPECT_EQ(w.bytes, 40u);
  EXPECT_EQ(w.os_code, os_code::kDiskFull);
  w = a.file->write_at(60, block.data(), 1);
  EXPECT_EQ(w.bytes, 0u);
  EXPECT_EQ(w.os_code, os_code::kDiskFull);
  EXPECT_EQ(b.file->size().bytes, 40u);
  // Counts the bytes accepted, 60 + 40, not the 121 that were asked for.
  EXPECT_EQ(faults_.bytes_written(), 100u);
}

TEST_F(FaultFiles, FileFillsAfterNBytesOfItsOwn) {
  // This limit belongs to one file: b.ntx takes 10 of its 16 bytes, while a.dbf goes on to 32
  // unhindered.
  faults_.fill_file_after(dir_ / "b.ntx", 10, os_code::kAccessDenied);
  OpenResult a = file_system().create(dir_ / "a.dbf");
  OpenResult b = file_system().create(dir_ / "b.ntx");
  ASSERT_TRUE(a.file && b.file);
  const std::string block(16, 'x');
  EXPECT_EQ(a.file->write_at(0, block.data(), 16).bytes, 16u);
  const IoResult w = b.file->write_at(0, block.data(), 16);
  EXPECT_EQ(w.bytes, 10u);
  EXPECT_EQ(w.os_code, os_code::kAccessDenied);
  EXPECT_EQ(a.file->write_at(16, block.data(), 16).bytes, 16u);
}

TEST_F(FaultFiles, FailedCommitAndTruncate) {
  // The commit fault wears off after one failure. The truncate fault has no count and lasts until
  // clear().
  faults_.fail_commit(dir_ / "temp.dbf", os_code::kDiskFull, 1);
  faults_.fail_truncate(dir_ / "temp.dbf", os_code::kAccessDenied);
  OpenResult created = file_system().create(dir_ / "temp.dbf");
  ASSERT_TRUE(created.file);
  EXPECT_EQ(created.file->commit(), os_code::kDiskFull);
  EXPECT_EQ(created.file->commit(), 0);
  EXPECT_EQ(created.file->truncate(50), os_code::kAccessDenied);
  // A size still at 0 shows that the failed truncate did not reach the file.
  EXPECT_EQ(created.file->size().bytes, 0u);
  // Clearing acts on the file that is already open: the same handle can now be extended to 50
  // bytes.
  faults_.clear();
  EXPECT_EQ(created.file->truncate(50), 0);
  EXPECT_EQ(created.file->size().bytes, 50u);
}

TEST_F(FaultFiles, FaultsFollowTheFinalNameToo) {
  dir_.put("text.TXT", std::string(20, 't'));
  // The fault is set on the name the file has on disk, but the open asks for another letter case.
  // It must still apply once the lookup has settled on text.TXT, giving 5 of the 20 bytes.
  faults_.short_reads(dir_ / "text.TXT", 5);
  OpenResult opened = file_system().open_shared_read(dir_ / "TEXT.txt");
  ASSERT_TRUE(opened.file);
  char buffer[20];
  EXPECT_EQ(opened.file->read_at(0, buffer, 20).bytes, 5u);
}

TEST_F(FaultFiles, CallsAreLoggedInOrder) {
  // Nothing of this name exists yet, but the erasure is logged all the same. Closing the file
  // further down adds no entry.
  file_system().erase(dir_ / "words.dbf");
  OpenResult created = file_system().create(dir_ / "words.dbf");
  ASSERT_TRUE(created.file);
  created.file->commit();
  created.file.reset();
  file_system().exists(dir_ / "stopword.txt");
  const std::vector<std::string> expected = {
      "erase " + (dir_ / "words.dbf"),
      "create " + (dir_ / "words.dbf"),
      "commit " + (dir_ / "words.dbf"),
      "exists " + (dir_ / "stopword.txt"),
  };
  EXPECT_EQ(faults_.calls(), expected);
}

// --- The n-th call of a kind -------------------------------------------------

using Call = FaultFileSystem::Call;

// What the i-th call of a kind gave: its OS code, and whether what it was
// to do is done (a file made or opened, bytes moved, a length set), where
// that can be seen.
struct CallOutcome {
  int os_code;
  // Empty where nothing can be observed, as for a commit; the tests then check the code alone.
  std::optional<bool> done;
};

// The parameter is the kind of call under test. SetUp lays out files so that make_call can be run
// for i from 1 to 5 with any kind, and a call that failed shows in the file it was aimed at.
class NthCall : public FaultFiles, public ::testing::WithParamInterface<Call> {
 protected:
  void SetUp() override {
    FaultFiles::SetUp();
    dir_.put("o.dbf", "o");
    dir_.put("q.dbf", "q");
    dir_.put("p.dbf", "abcd");
    for (int i = 1; i <= 5; ++i) dir_.put("e" + std::to_string(i) + ".dbf", "e");
    // Opened through the wrapper, so that reads, writes, commits and the like on this handle are
    // counted and can be failed. The open itself counts too, which is why the tally is taken after
    // it.
    file_ = faults_.open_exclusive(dir_ / "p.dbf").file;
    ASSERT_TRUE(file_);
    calls_before_ = faults_.call_count(GetParam());
  }
  void TearDown() override {
    file_.reset();
    // Removal goes through the inner file system, past whatever fault the test left set.
    for (const std::string& name : faults_.temporaries_made()) faults_.inner().remove_temporary(name);
    FaultFiles::TearDown();
  }

  // Makes the i-th call (i from 1) of the kind under test. Creations and erasures use a fresh name
  // for each i, so that the result of an earlier call cannot pass for this one.
  CallOutcome make_call(int i) {
    const std::string nth = std::to_string(i);
    char buffer[4] = {};
    switch (GetParam()) {
      case Call::kCreate: {
        const int code = file_system().create(dir_ / ("c" + nth + ".dbf")).os_code;
        return {code, dir_.has("c" + nth + ".dbf")};
      }
      case Call::kOpen: {
        // Exclusive and shared opens both count.
        OpenResult opened = i % 2 == 0 ? file_system().open_shared_read(dir_ / "o.dbf")
                                       : file_system().open_exclusive(dir_ / "q.dbf");
        // The handle closes on return, so the next exclusive open of q.dbf does not find it in
        // use.
        return {opened.os_code, opened.file != nullptr};
      }
      case Call::kTemporary: {
        OpenResult made = file_system().create_temporary();
        return {made.os_code, made.file != nullptr};
      }
      case Call::kRead: {
        const IoResult r = file_->read_at(0, buffer, 4);
        return {r.os_code, r.bytes == 4};
      }
      case Call::kWrite: {
        const std::string letters = "VWXYZ";
        // Call i puts the i-th letter at offset i - 1: the third writes 'X' at offset 2, and the
        // fifth makes the 4-byte file one byte longer.
        const IoResult w = file_->write_at(static_cast<std::uint64_t>(i - 1), &letters[static_cast<std::size_t>(i - 1)], 1);
        return {w.os_code, w.bytes == 1};
      }
      case Call::kCommit:
        return {file_->commit(), std::nullopt};
      case Call::kTruncate: {
        // Each call asks for a different length, so a failed one shows: if the third fails, the
        // size stays 12 instead of becoming 13. The size() call that follows is of another kind
        // and does not disturb the count.
        const int code = file_->truncate(static_cast<std::uint64_t>(10 + i));
        return {code, file_->size().bytes == static_cast<std::uint64_t>(10 + i)};
      }
      case Call::kSize: {
        const SizeResult size = file_->size();
        return {size.os_code, size.bytes == 4};
      }
      case Call::kErase: {
        // An erasure gives no code; a name left in place stands for the refusal.
        file_system().erase(dir_ / ("e" + nth + ".dbf"));
        const bool removed = !dir_.has("e" + nth + ".dbf");
        // kBadHandle is the code both tests give their faults, so an erasure can go through the
        // same comparison as the other kinds.
        return {removed ? os_code::kNone : os_code::kBadHandle, removed};
      }
    }
    // For a kind without a case above: -1 matches neither code the tests expect.
    return {-1, false};
  }

  std::unique_ptr<HostFile> file_;
  // Calls of this kind that SetUp itself made, namely the open of p.dbf when the kind is kOpen.
  std::uint64_t calls_before_ = 0;
};

TEST_P(NthCall, FailsThatCallOnlyAndDoesNothing) {
  // The count starts when the fault is set: for kOpen one open has already been made in SetUp, yet
  // it is the third call of the loop that fails.
  faults_.fail_call(GetParam(), 3, os_code::kBadHandle);
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    const CallOutcome outcome = make_call(i);
    EXPECT_EQ(outcome.os_code, i == 3 ? os_code::kBadHandle : os_code::kNone);
    if (outcome.done) {
      EXPECT_EQ(*outcome.done, i != 3);
    }
  }
  // The failed call is counted along with the four that succeeded.
  EXPECT_EQ(faults_.call_count(GetParam()), calls_before_ + 5);
  ASSERT_EQ(faults_.failed_calls().size(), 1u);
  const std::string kind(FaultFileSystem::call_name(GetParam()));
  const std::string listed = faults_.failed_calls()[0];
  switch (GetParam()) {
    case Call::kCreate:
      EXPECT_EQ(listed, "create " + (dir_ / "c3.dbf"));
      break;
    case Call::kOpen:
      EXPECT_EQ(listed, "open " + (dir_ / "q.dbf"));
      break;
    case Call::kTemporary:
      EXPECT_EQ(listed, "temporary");
      break;
    case Call::kErase:
      EXPECT_EQ(listed, "erase " + (dir_ / "e3.dbf"));
      break;
    default:
      EXPECT_EQ(listed, kind + " " + (dir_ / "p.dbf"));
  }
  // "abcd" gets V and W at offsets 0 and 1, keeps its 'c' at 2, gets Y at 3 and grows by Z at 4.
  if (GetParam() == Call::kWrite) {
    EXPECT_EQ(dir_.read("p.dbf"), "VWcYZ");  // the third write left out
  }
}

// From the n-th call on, every call of the kind fails: a disk that stays
// broken.
TEST_P(NthCall, FromTheNthEveryCallFails) {
  faults_.fail_calls_from(GetParam(), 3, os_code::kBadHandle);
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    const CallOutcome outcome = make_call(i);
    EXPECT_EQ(outcome.os_code, i >= 3 ? os_code::kBadHandle : os_code::kNone);
    if (outcome.done) {
      EXPECT_EQ(*outcome.done, i < 3);
    }
  }
  // Calls 3, 4 and 5 are each listed.
  EXPECT_EQ(faults_.failed_calls().size(), 3u);
}

// The call's name becomes the test's suffix. GoogleTest wants such names unique and made of
// letters, digits or underscores, so call_name has to keep to that.
INSTANTIATE_TEST_SUITE_P(Kinds, NthCall,
                         ::testing::Values(Call::kCreate, Call::kOpen, Call::kTemporary, Call::kRead, Call::kWrite,
                                           Call::kCommit, Call::kTruncate, Call::kSize, Call::kErase),
                         [](const ::testing::TestParamInfo<Call>& info) {
                           return std::string(FaultFileSystem::call_name(info.param));
                         });

TEST_F(FaultFiles, NthCallCountsOnlyTheSelectedFiles) {
  OpenResult a = file_system().create(dir_ / "a.dbf");
  OpenResult b = file_system().create(dir_ / "b.dbf");
  ASSERT_TRUE(a.file && b.file);
  // The two writes to a.dbf below do not advance the count, so the second write to b.dbf is the
  // one that fails. The next one, at the same offset, passes, which gives "13".
  faults_.fail_call(Call::kWrite, 2, os_code::kDiskFull, dir_ / "b.dbf");
  EXPECT_EQ(b.file->write_at(0, "1", 1).bytes, 1u);
  EXPECT_EQ(a.file->write_at(0, "1", 1).bytes, 1u);
  EXPECT_EQ(a.file->write_at(1, "2", 1).bytes, 1u);
  const IoResult second = b.file->write_at(1, "2", 1);
  EXPECT_EQ(second.bytes, 0u);
  EXPECT_EQ(second.os_code, os_code::kDiskFull);
  EXPECT_EQ(b.file->write_at(1, "3", 1).bytes, 1u);
  EXPECT_EQ(faults_.failed_calls(), std::vector<std::string>{"write " + (dir_ / "b.dbf")});
  EXPECT_EQ(dir_.read("a.dbf"), "12");
  EXPECT_EQ(dir_.read("b.dbf"), "13");
}

// Temporary files have names nobody knows in advance: a selector picks them
// all, and leaves the named files alone.
TEST_F(FaultFiles, TemporaryFilesAreSelectedAsSuch) {
  // A cap of 0 bytes with a code makes a write fail outright, with nothing stored.
  faults_.short_writes(FaultFileSystem::temporary_files(), 0, os_code::kDiskFull);
  faults_.short_reads(FaultFileSystem::temporary_files(), 1, os_code::kAccessDenied);
  OpenResult named = file_system().create(dir_ / "named.dbf");
  OpenResult temporary = file_system().create_temporary();
  ASSERT_TRUE(named.file && temporary.file);
  EXPECT_EQ(faults_.temporaries_made(), std::vector<std::string>{temporary.file->name()});

  const IoResult w = temporary.file->write_at(0, "ab", 2);
  EXPECT_EQ(w.bytes, 0u);
  EXPECT_EQ(w.os_code, os_code::kDiskFull);
  EXPECT_EQ(named.file->write_at(0, "ab", 2).bytes, 2u);
  char buffer[2];
  EXPECT_EQ(named.file->read_at(0, buffer, 2).bytes, 2u);
  faults_.clear();
  // Writes have to work again first, so that there are two bytes for the read to be cut short on.
  ASSERT_EQ(temporary.file->write_at(0, "ab", 2).bytes, 2u);
  // Set anew after clear(), the selector still recognises the temporary file that was already
  // open.
  faults_.short_reads(FaultFileSystem::temporary_files(), 1, os_code::kAccessDenied);
  const IoResult r = temporary.file->read_at(0, buffer, 2);
  EXPECT_EQ(r.bytes, 1u);
  EXPECT_EQ(r.os_code, os_code::kAccessDenied);

  const std::string name = temporary.file->name();
  temporary.file.reset();
  file_system().remove_temporary(name);
}

// A file must keep working after the wrapper that gave it out is gone, with that wrapper's faults
// gone too.
TEST(FaultFileSystemLifetime, FilesOutliveIt) {
  TempDirectory dir;
  std::unique_ptr<HostFile> file;
  {
    // Used directly and never put in force, so file_system() is not left pointing at it when the
    // block ends.
    FaultFileSystem faults(posix_file_system());
    faults.fill_disk_after(0);
    file = faults.create(dir / "late.dbf").file;
    ASSERT_TRUE(file);
    EXPECT_EQ(file->write_at(0, "x", 1).bytes, 0u);
  }
  EXPECT_EQ(file->write_at(0, "x", 1).bytes, 1u);  // passes through now
  EXPECT_EQ(file->commit(), 0);
}

}  // namespace
}  // namespace wrdfrq
