#include "files/fault_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/temp_directory.h"

namespace wrdfrq {
namespace {

using testing::TempDirectory;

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
  faults_.refuse_open(FaultFileSystem::kAnyName, os_code::kNotFound, 2);
  dir_.put("TEXT.txt", "x");
  EXPECT_EQ(file_system().open_shared_read(dir_ / "TEXT.txt").os_code, os_code::kNotFound);
  EXPECT_EQ(file_system().open_exclusive(dir_ / "TEXT.txt").os_code, os_code::kNotFound);
  EXPECT_TRUE(file_system().open_shared_read(dir_ / "TEXT.txt").file);  // the retry succeeds

  faults_.refuse_temporary(os_code::kAccessDenied, 1);
  EXPECT_EQ(file_system().create_temporary().os_code, os_code::kAccessDenied);
  OpenResult temporary = file_system().create_temporary();
  ASSERT_TRUE(temporary.file);
  const std::string name = temporary.file->name();
  temporary.file.reset();
  file_system().remove_temporary(name);
}

TEST_F(FaultFiles, ShortReads) {
  dir_.put("words.dbf", std::string(100, 'w'));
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
  EXPECT_EQ(b.file->size(), 40u);
  EXPECT_EQ(faults_.bytes_written(), 100u);
}

TEST_F(FaultFiles, FileFillsAfterNBytesOfItsOwn) {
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
  faults_.fail_commit(dir_ / "temp.dbf", os_code::kDiskFull, 1);
  faults_.fail_truncate(dir_ / "temp.dbf", os_code::kAccessDenied);
  OpenResult created = file_system().create(dir_ / "temp.dbf");
  ASSERT_TRUE(created.file);
  EXPECT_EQ(created.file->commit(), os_code::kDiskFull);
  EXPECT_EQ(created.file->commit(), 0);
  EXPECT_EQ(created.file->truncate(50), os_code::kAccessDenied);
  EXPECT_EQ(created.file->size(), 0u);
  faults_.clear();
  EXPECT_EQ(created.file->truncate(50), 0);
  EXPECT_EQ(created.file->size(), 50u);
}

TEST_F(FaultFiles, FaultsFollowTheFinalNameToo) {
  dir_.put("text.TXT", std::string(20, 't'));
  faults_.short_reads(dir_ / "text.TXT", 5);
  OpenResult opened = file_system().open_shared_read(dir_ / "TEXT.txt");
  ASSERT_TRUE(opened.file);
  char buffer[20];
  EXPECT_EQ(opened.file->read_at(0, buffer, 20).bytes, 5u);
}

TEST_F(FaultFiles, CallsAreLoggedInOrder) {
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

TEST(FaultFileSystemLifetime, FilesOutliveIt) {
  TempDirectory dir;
  std::unique_ptr<HostFile> file;
  {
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
