/*
 * Checks the POSIX file system against real files in temporary directories: transfers at offsets,
 * OS codes, exclusive use, lookup by letter case, links standing where a file is to be made, and
 * temporary files. An open handle keeps its file in use, so tests close it before they erase or
 * reopen the name. Where another user or another process is needed, a forked child does that part
 * and reports through a pipe, or is simply killed at the end. Settings of the whole process, such
 * as the umask, TMPDIR, the current directory and the storage-write switches, are put back by the
 * test that changes them.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/host_files.h"
#include "files/temp_directory.h"

namespace wrdfrq {
namespace {

using testing::TempDirectory;
namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so dir_ starts fresh, while host_ refers to the
// one object the whole process shares.
class PosixFiles : public ::testing::Test {
 protected:
  FileSystem& host_ = posix_file_system();
  TempDirectory dir_;
};

// Sizes the text from the file and then cuts it to what was really read. An error is not passed
// on: it shows as a shorter or empty text in the comparison.
std::string read_all(HostFile& file) {
  std::string content(file.size().bytes, '\0');
  const IoResult r = file.read_at(0, content.data(), content.size());
  content.resize(r.bytes);
  return content;
}

// --- Reading and writing ------------------------------------------------------------

TEST_F(PosixFiles, CreateWriteReadAtOffsetsTruncateCommit) {
  OpenResult created = host_.create(dir_ / "words.dbf");
  ASSERT_TRUE(created.file) << created.os_code;
  HostFile& f = *created.file;
  EXPECT_EQ(f.name(), dir_ / "words.dbf");
  EXPECT_EQ(f.size().bytes, 0u);

  EXPECT_EQ(f.write_at(0, "hello", 5).bytes, 5u);
  EXPECT_EQ(f.write_at(10, "world", 5).bytes, 5u);  // leaves a hole of zeros
  EXPECT_EQ(f.size().bytes, 15u);
  char buffer[20] = {};
  // The file is now "hello", five zeros, "world". Four bytes from offset 3 are therefore 'l', 'o'
  // and two zeros, and the expected text needs its explicit length because a literal would end at
  // the first zero.
  IoResult r = f.read_at(3, buffer, 4);
  EXPECT_EQ(r.bytes, 4u);
  EXPECT_EQ(r.os_code, 0);
  EXPECT_EQ(std::string(buffer, 4), std::string("lo\0\0", 4));

  // Past the end: short, without an error.
  r = f.read_at(12, buffer, 10);
  // Of 15 bytes, 3 lie from offset 12 on. A read that starts wholly past the end gives 0 bytes.
  EXPECT_EQ(r.bytes, 3u);
  EXPECT_EQ(r.os_code, 0);
  EXPECT_EQ(f.read_at(100, buffer, 10).bytes, 0u);

  // truncate sets the length in both directions: 15 down to 7, then up to 4096.
  EXPECT_EQ(f.truncate(7), 0);
  EXPECT_EQ(f.size().bytes, 7u);
  EXPECT_EQ(f.truncate(4096), 0);  // extend
  EXPECT_EQ(f.size().bytes, 4096u);
  EXPECT_EQ(f.commit(), 0);
  created.file.reset();
  EXPECT_EQ(fs::file_size(dir_ / "words.dbf"), 4096u);
}

TEST_F(PosixFiles, CreateReplacesAnExistingFile) {
  dir_.put("temp.dbf", "old content");
  OpenResult created = host_.create(dir_ / "temp.dbf");
  ASSERT_TRUE(created.file);
  // The old content is gone as soon as the file is created, before anything is written.
  EXPECT_EQ(created.file->size().bytes, 0u);
  created.file.reset();
  EXPECT_EQ(dir_.read("temp.dbf"), "");
}

TEST_F(PosixFiles, SharedReadCannotWrite) {
  dir_.put("TEXT.txt", "line\r\n");
  OpenResult opened = host_.open_shared_read(dir_ / "TEXT.txt");
  ASSERT_TRUE(opened.file);
  EXPECT_EQ(read_all(*opened.file), "line\r\n");
  // The handle is good for reading only. POSIX answers a write on such a descriptor with EBADF,
  // which reaches the caller as kBadHandle.
  const IoResult w = opened.file->write_at(0, "x", 1);
  EXPECT_EQ(w.bytes, 0u);
  EXPECT_EQ(w.os_code, os_code::kBadHandle);
}

// --- OS codes -------------------------------------------------------------------------

TEST(OsCodes, FromErrno) {
  // Pairs of an errno value and the code expected for it. Several errno values share a code, as
  // the refusals do with 5, while EIO and ENAMETOOLONG come through with their own number.
  const std::vector<std::pair<int, int>> cases = {
      {0, 0},         {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4},      {EACCES, 5},
      {EPERM, 5},     {EEXIST, 5}, {EROFS, 5},   {EISDIR, 5}, {EBADF, 6},       {EWOULDBLOCK, 32},
      {ENOSPC, os_code::kDiskFull}, {EIO, EIO},  {ENAMETOOLONG, ENAMETOOLONG},
  };
  for (const auto& [error_number, code] : cases) EXPECT_EQ(os_code_from_errno(error_number), code) << error_number;
}

TEST_F(PosixFiles, FailuresCarryTheirOsCodes) {
  dir_.put("plain", "x");
  fs::create_directory(dir_ / "folder.dbf");
  // A plain blocking open of a FIFO for reading waits for a writer, and there is none here, so the
  // refusal has to come without waiting.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.txt").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir_ / "device.txt");
  // Each case holds the result of its call, so the calls run in the listed order while the table
  // is being built. It is a plain array because the results own their files and cannot be copied
  // out of an initializer list.
  struct Case {
    const char* what;
    OpenResult result;
    int os_code;
  };
  // A missing directory counts as not found, while a plain file used as a directory gives
  // kNoDirectory. The last name is built with its length, 7, to keep the NUL inside it: cut at the
  // NUL it would be "plain", which exists and would open.
  Case cases[] = {
      {"open missing", host_.open_exclusive(dir_ / "missing.dbf"), os_code::kNotFound},
      {"shared open missing", host_.open_shared_read(dir_ / "TEXT.txt"), os_code::kNotFound},
      {"open in a missing directory", host_.open_exclusive(dir_ / "nodir/x.dbf"), os_code::kNotFound},
      {"create in a missing directory", host_.create(dir_ / "nodir/x.dbf"), os_code::kNotFound},
      {"a file used as a directory", host_.open_exclusive(dir_ / "plain/x.dbf"), os_code::kNoDirectory},
      {"create over a directory", host_.create(dir_ / "folder.dbf"), os_code::kAccessDenied},
      {"open a directory", host_.open_exclusive(dir_ / "folder.dbf"), os_code::kAccessDenied},
      {"shared open a directory", host_.open_shared_read(dir_ / "folder.dbf"), os_code::kAccessDenied},
      {"shared open a FIFO", host_.open_shared_read(dir_ / "fifo.txt"), os_code::kAccessDenied},
      {"shared open a device", host_.open_shared_read(dir_ / "device.txt"), os_code::kAccessDenied},
      {"a name with a NUL", host_.open_exclusive(dir_ / std::string("plain\0x", 7)), os_code::kNotFound},
  };
  for (Case& c : cases) {
    EXPECT_FALSE(c.result.file) << c.what;
    EXPECT_EQ(c.result.os_code, c.os_code) << c.what;
  }
}

// Permissions do not bind root: as root, the checks run in a child process
// that has given up its privileges. `check` returns a description of the
// first failure, or an empty text.
template <typename Check>
void run_unprivileged(const TempDirectory& dir, Check check) {
  // Without root the permissions already bind, so the check runs in this process.
  if (::geteuid() != 0) {
    const std::string failure = check();
    EXPECT_EQ(failure, "");
    return;
  }
  constexpr uid_t kNobody = 65534;
  // A marker text, so that the parent can tell a child that could not change its user from a check
  // that failed.
  static const std::string kCannotDrop = "could not drop privileges";
  // The child works on a copy of the memory, so its findings have to come back through a pipe.
  // That is why a check returns a text: an EXPECT failing in the child would not be seen here.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child ends with _exit, so it neither goes on to further tests nor runs the destructors
  // that would remove the directory under the parent.
  if (child == 0) {
    std::string failure;
    // Handing over the directory and changing the group need root, so the user is changed last.
    // Only the directory itself changes owner: files already in it keep theirs.
    if (::chown(dir.path().c_str(), kNobody, kNobody) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      failure = kCannotDrop;
    } else {
      failure = check();
    }
    (void)!::write(report[1], failure.data(), failure.size());
    ::_exit(0);
  }
  ::close(report[1]);
  // The parent has closed its own writing end first; otherwise the read loop would never meet the
  // end of the data once the child has exited.
  std::string failure;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(report[0], buffer, sizeof buffer)) > 0) failure.append(buffer, static_cast<std::size_t>(n));
  ::close(report[0]);
  // The child is waited for before the directory goes back to root, so it has finished its work
  // there by then.
  int status = 0;
  ::waitpid(child, &status, 0);
  (void)!::chown(dir.path().c_str(), 0, 0);
  if (failure == kCannotDrop) GTEST_SKIP() << "cannot run unprivileged here";
  EXPECT_EQ(failure, "");
}

// The host layer reports a refusal as such (5); that a refused table reads
// as one in use is the table store's rule, not the host layer's.
TEST_F(PosixFiles, ReadOnlyFileOpensAndCreatesAs5) {
  run_unprivileged(dir_, [&]() -> std::string {
    FileSystem& host = posix_file_system();
    // Made inside the check, so that the file belongs to the user the check runs as.
    dir_.put("records.dbf", "data");
    fs::permissions(dir_ / "records.dbf", fs::perms::owner_read);
    OpenResult opened = host.open_exclusive(dir_ / "records.dbf");
    if (opened.file || opened.os_code != os_code::kAccessDenied) return "open gave " + std::to_string(opened.os_code);
    // The directory is writable and would allow the name to be replaced, yet creation must respect
    // the file's own protection and leave its content as it was.
    OpenResult created = host.create(dir_ / "records.dbf");
    if (created.file || created.os_code != os_code::kAccessDenied) return "create gave " + std::to_string(created.os_code);
    if (dir_.read("records.dbf") != "data") return "the read-only file was changed";
    if (!host.open_shared_read(dir_ / "records.dbf").file) return "a shared read was refused";
    return "";
  });
}

// A hard link planted to a file the user may not write is only a name: it
// is removed and the new file made, the target untouched.
TEST_F(PosixFiles, AHardLinkToAFileNotOursIsReplacedByCreate) {
  // Made before privileges are dropped, so under root this directory and its file belong to root.
  TempDirectory outside;
  outside.put("profile", "keep me");
  // With all write bits off, an ordinary user cannot write the file even when the tests were
  // started without root and that user owns it.
  fs::permissions(outside / "profile", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Linked before the change of user, since a system may forbid linking to a file that belongs to
  // someone else.
  fs::create_hard_link(outside / "profile", dir_ / "wrdfrq.txt");
  run_unprivileged(dir_, [&]() -> std::string {
    OpenResult created = posix_file_system().create(dir_ / "wrdfrq.txt");
    if (!created.file) return "create gave " + std::to_string(created.os_code);
    if (created.file->write_at(0, "list", 4).bytes != 4) return "the new file cannot be written";
    return "";
  });
  // Two different files by now: the new one holds what the check wrote, and the old one is still
  // reachable under its other name.
  EXPECT_EQ(outside.read("profile"), "keep me");
  EXPECT_EQ(dir_.read("wrdfrq.txt"), "list");
}

TEST_F(PosixFiles, UnreadableFileSharedOpenIs5) {
  run_unprivileged(dir_, [&]() -> std::string {
    dir_.put("TEXT.txt", "data");
    // The owner may write but not read, so the refusal comes from the missing read permission
    // alone.
    fs::permissions(dir_ / "TEXT.txt", fs::perms::owner_write);
    OpenResult opened = posix_file_system().open_shared_read(dir_ / "TEXT.txt");
    if (opened.file || opened.os_code != os_code::kAccessDenied) return "open gave " + std::to_string(opened.os_code);
    return "";
  });
}

TEST_F(PosixFiles, CreateInAWriteProtectedDirectoryIs5) {
  run_unprivileged(dir_, [&]() -> std::string {
    // Without its write bit the directory takes no new names, though it can still be searched.
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    OpenResult created = posix_file_system().create(dir_ / "words.dbf");
    // Given back before the result is looked at, so that an early return cannot leave a directory
    // whose contents cannot be removed.
    fs::permissions(dir_.path(), fs::perms::owner_all);
    if (created.file || created.os_code != os_code::kAccessDenied) return "create gave " + std::to_string(created.os_code);
    return "";
  });
}

// --- Exclusive use ----------------------------------------------------------------------

TEST_F(PosixFiles, ExclusiveUseWithinThisProcess) {
  OpenResult first = host_.create(dir_ / "wrdfrq.dbf");
  ASSERT_TRUE(first.file);
  ASSERT_EQ(first.file->write_at(0, "keep", 4).bytes, 4u);

  // The attempts are made while first is still open, as the table is built, and judged afterwards.
  struct Case {
    const char* what;
    OpenResult result;
  };
  // The last attempt matters because a creation otherwise makes its own file beside one in another
  // letter case; when that other file is held, it is refused instead.
  Case refused[] = {
      {"second exclusive open", host_.open_exclusive(dir_ / "wrdfrq.dbf")},
      {"shared open", host_.open_shared_read(dir_ / "wrdfrq.dbf")},
      {"create over it", host_.create(dir_ / "wrdfrq.dbf")},
      {"create by another letter case", host_.create(dir_ / "WRDFRQ.DBF")},
  };
  for (Case& c : refused) {
    EXPECT_FALSE(c.result.file) << c.what;
    EXPECT_EQ(c.result.os_code, os_code::kInUse) << c.what;
  }
  EXPECT_FALSE(host_.erase(dir_ / "wrdfrq.dbf"));
  // Read from the disk by the test's own means: a creation that emptied the file before finding it
  // in use would show here.
  EXPECT_EQ(dir_.read("wrdfrq.dbf"), "keep");  // neither emptied nor removed

  // Closing the handle is what ends the exclusive use.
  first.file.reset();
  EXPECT_TRUE(host_.open_exclusive(dir_ / "wrdfrq.dbf").file);
}

TEST_F(PosixFiles, SharedReadersShareButExcludeWriters) {
  dir_.put("stopword.txt", "the\r\n");
  OpenResult a = host_.open_shared_read(dir_ / "stopword.txt");
  OpenResult b = host_.open_shared_read(dir_ / "stopword.txt");
  ASSERT_TRUE(a.file);
  ASSERT_TRUE(b.file);
  // Both readers are still open, so neither an exclusive open nor an erasure may go ahead.
  OpenResult writer = host_.open_exclusive(dir_ / "stopword.txt");
  EXPECT_EQ(writer.os_code, os_code::kInUse);
  EXPECT_FALSE(host_.erase(dir_ / "stopword.txt"));
  EXPECT_TRUE(dir_.has("stopword.txt"));
}

TEST_F(PosixFiles, ExclusiveUseAgainstAnotherProcess) {
  const std::string name = dir_ / "records.dbf";
  dir_.put("records.dbf", "first copy");
  // Through ready the child says whether it holds the file; through done it is told to let go.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OpenResult held = posix_file_system().open_exclusive(name);
    const char status = held.file ? 'y' : 'n';
    (void)!::write(ready[1], &status, 1);
    // The child blocks here and so keeps the file open. When it exits, the system closes its
    // descriptors and with them ends its hold.
    char ignored;
    (void)!::read(done[0], &ignored, 1);
    ::_exit(0);
  }
  char status = 0;
  // Waits until the child has tried its open. Without this the parent might get to the file first
  // and find it free.
  ASSERT_EQ(::read(ready[0], &status, 1), 1);
  ASSERT_EQ(status, 'y');

  EXPECT_EQ(host_.open_exclusive(name).os_code, os_code::kInUse);
  EXPECT_EQ(host_.create(name).os_code, os_code::kInUse);
  EXPECT_FALSE(host_.erase(name));
  EXPECT_EQ(dir_.read("records.dbf"), "first copy");

  // Releases the child, which is then waited for, so that its hold is certainly over before the
  // last open.
  ASSERT_EQ(::write(done[1], "x", 1), 1);
  int child_status = 0;
  ::waitpid(child, &child_status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  EXPECT_TRUE(host_.open_exclusive(name).file);
}

// --- Erase and exists ---------------------------------------------------------------------

TEST_F(PosixFiles, EraseNeverReports) {
  EXPECT_FALSE(host_.erase(dir_ / "nothing.dbf"));
  EXPECT_FALSE(host_.erase(dir_ / "nodir/nothing.dbf"));
  EXPECT_FALSE(host_.erase(""));
  // The directory is empty, so a general removal call would take it. erase has to leave it and
  // answer false.
  fs::create_directory(dir_ / "folder.ntx");
  EXPECT_FALSE(host_.erase(dir_ / "folder.ntx"));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.ntx"));
  dir_.put("word.ndx", "old");
  EXPECT_TRUE(host_.erase(dir_ / "word.ndx"));
  EXPECT_FALSE(dir_.has("word.ndx"));
}

TEST_F(PosixFiles, AnErasedLargeFileIsGoneAtOnce) {
  // Large enough that its blocks are freed off the caller's path.
  {
    OpenResult created = host_.create(dir_ / "records.dbf");
    ASSERT_TRUE(created.file);
    // Sets the length to 32 MiB without writing the bytes. The surrounding block closes the file,
    // as an open one would be refused erasure.
    ASSERT_EQ(created.file->truncate(std::uint64_t{32} << 20), 0);
  }
  EXPECT_TRUE(host_.erase(dir_ / "records.dbf"));
  EXPECT_FALSE(dir_.has("records.dbf"));
  EXPECT_FALSE(host_.exists(dir_ / "records.dbf"));
  OpenResult again = host_.create(dir_ / "records.dbf");  // the name is free for a new file
  ASSERT_TRUE(again.file) << again.os_code;
  EXPECT_EQ(again.file->size().bytes, 0u);
}

// Past several write-back steps, with the storage writes started on the
// helper thread or on the writer's path, and the blocks allocated before
// the writes past the end or not: the same bytes, and a file closed while
// its starts may still be waiting is free to erase and make again.
TEST_F(PosixFiles, WritesStartedBesideAndBlocksAllocatedAheadLeaveTheSameFile) {
  // One block is 1 MiB, and the 40 written below make 40 MiB for each of the four combinations.
  std::vector<char> block(1 << 20);
  std::vector<std::string> contents;
  for (const bool beside : {true, false}) {
    for (const bool ahead : {true, false}) {
      SCOPED_TRACE(std::string(beside ? "started beside" : "started inline") + (ahead ? ", allocated ahead" : ""));
      // These switches hold for the whole process, so both are turned on again after the loops.
      allow_storage_write_helper(beside);
      allow_block_allocation_ahead(ahead);
      {
        OpenResult created = host_.create(dir_ / "records.dbf");
        ASSERT_TRUE(created.file) << created.os_code;
        for (int i = 0; i < 40; ++i) {
          // The letter repeats after 26 blocks, so blocks 0 and 26 would be alike. The byte set
          // next, at i times 997, tells them apart; the largest offset, 39 * 997 = 38883, is well
          // inside the block.
          std::fill(block.begin(), block.end(), static_cast<char>('a' + i % 26));
          block[static_cast<std::size_t>(i) * 997] = static_cast<char>(i);
          ASSERT_EQ(created.file->write_at(std::uint64_t(i) << 20, block.data(), block.size()).bytes, block.size());
        }
        // A record rewritten, the file cut and written past its end again.
        ASSERT_EQ(created.file->write_at(5000, "rewritten", 9).bytes, 9u);
        // Leaves 38 MiB and 7 bytes. The next write starts at 38 MiB, so it covers those 7 bytes
        // and runs past the end, to 38 MiB + 4096.
        ASSERT_EQ(created.file->truncate((std::uint64_t{38} << 20) + 7), 0);
        ASSERT_EQ(created.file->write_at(std::uint64_t{38} << 20, block.data(), 4096).bytes, 4096u);
        ASSERT_EQ(created.file->commit(), 0);
      }
      // Read once the handle is closed, so that each of the four texts is the file as finally
      // left.
      contents.push_back(dir_.read("records.dbf"));
      EXPECT_TRUE(host_.erase(dir_ / "records.dbf"));
      EXPECT_FALSE(dir_.has("records.dbf"));
    }
  }
  allow_storage_write_helper(true);
  allow_block_allocation_ahead(true);
  ASSERT_EQ(contents[0].size(), (std::size_t{38} << 20) + 4096);
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts, some 38 MiB each, if
  // they differed.
  for (std::size_t i = 1; i < contents.size(); ++i) EXPECT_TRUE(contents[0] == contents[i]) << i;
}

// Blocks are allocated for the range written only: a write far past the
// end leaves a hole before it.
TEST_F(PosixFiles, AllocatingAheadLeavesAHoleAHole) {
  {
    OpenResult created = host_.create(dir_ / "word.ntx");
    ASSERT_TRUE(created.file);
    const std::vector<char> page(1 << 20, 'x');
    // One MiB written at 63 MiB makes the file 64 MiB long, with a hole in front of the data.
    ASSERT_EQ(created.file->write_at(std::uint64_t{63} << 20, page.data(), page.size()).bytes, page.size());
  }
  struct stat st;
  ASSERT_EQ(::stat((dir_ / "word.ntx").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, std::int64_t{64} << 20);
  // st_blocks counts units of 512 bytes. The limit of 4 MiB leaves room for the 1 MiB written and
  // the file system's own needs, but is far below the 64 MiB a filled hole would take.
  EXPECT_LT(std::int64_t{st.st_blocks} * 512, std::int64_t{4} << 20);
}

TEST_F(PosixFiles, AStampChangesWithEveryWriteEvenWithinOneClockTick) {
  // Neither a missing name nor a directory has a stamp.
  EXPECT_FALSE(host_.stamp(dir_ / "missing.dbf").has_value());
  fs::create_directory(dir_ / "folder.ntx");
  EXPECT_FALSE(host_.stamp(dir_ / "folder.ntx").has_value());

  OpenResult created = host_.create(dir_ / "WORD.NTX");
  ASSERT_TRUE(created.file);
  ASSERT_EQ(created.file->write_at(0, "abc", 3).bytes, 3u);
  // The file was created as WORD.NTX: the lookup for a stamp ignores letter case as an open does.
  std::optional<FileStamp> before = host_.stamp(dir_ / "word.ntx");  // found as open finds it
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->size, 3u);
  EXPECT_EQ(host_.stamp(dir_ / "word.ntx"), before);  // nothing written: equal
  // The same bytes again, at once: the file times may not move, the stamp does.
  ASSERT_EQ(created.file->write_at(0, "abc", 3).bytes, 3u);
  std::optional<FileStamp> after_write = host_.stamp(dir_ / "word.ntx");
  EXPECT_NE(after_write, before);
  // The length is 3 already, so nothing in the file changes, yet the call counts as a change and
  // the stamp must differ.
  ASSERT_EQ(created.file->truncate(3), 0);
  EXPECT_NE(host_.stamp(dir_ / "word.ntx"), after_write);
}

TEST_F(PosixFiles, ExistsSeesOnlyOrdinaryVisibleFiles) {
  dir_.put("stopword.txt", "");
  dir_.put(".hidden.txt", "");
  fs::create_directory(dir_ / "folder.txt");
  // A link to an ordinary file counts as a file, while the link to a device further down does not:
  // what decides is the thing it leads to.
  fs::create_symlink(dir_ / "stopword.txt", dir_ / "link.txt");
  ASSERT_EQ(::mkfifo((dir_ / "fifo.txt").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir_ / "device.txt");
  struct Case {
    std::string name;
    bool exists;
  };
  // STOPWORD.TXT is found by ignoring case, but "stopword" is not, as the extension belongs to the
  // name. The hidden file is passed over even under its exact name, and a trailing slash asks for
  // a directory.
  const std::vector<Case> cases = {
      {"stopword.txt", true},  {"STOPWORD.TXT", true}, {"stopword", false},
      {".hidden.txt", false},  {"folder.txt", false},  {"missing.txt", false},
      {"link.txt", true},      {"stopword.txt/", false}, {"fifo.txt", false},
      {"device.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(host_.exists(dir_ / c.name), c.exists) << c.name;
}

TEST_F(PosixFiles, ADirectoryNamedStopwordTxtIsNoFile) {
  // Under this name an ordinary file would be found; here it is a directory and must count as
  // absent.
  fs::create_directory(dir_ / "stopword.txt");
  EXPECT_FALSE(host_.exists(dir_ / "stopword.txt"));
}

// --- Letter case ----------------------------------------------------------------------------

TEST_F(PosixFiles, LetterCaseIsIgnoredWhenNoExactNameExists) {
  dir_.put("text.TXT", "input");
  OpenResult opened = host_.open_shared_read(dir_ / "TEXT.txt");
  ASSERT_TRUE(opened.file) << opened.os_code;
  // name() gives the name found in the directory, not the one asked for.
  EXPECT_EQ(opened.file->name(), dir_ / "text.TXT");
  EXPECT_EQ(read_all(*opened.file), "input");
  opened.file.reset();

  // Creating makes the file under the exact name given: a file of the name
  // in another case is not taken (it could have been planted there).
  dir_.put("records.dbf", "old");
  // Both files now stand side by side, which takes a file system that tells letter case apart.
  OpenResult created = host_.create(dir_ / "RECORDS.DBF");
  ASSERT_TRUE(created.file);
  EXPECT_EQ(created.file->name(), dir_ / "RECORDS.DBF");
  created.file.reset();
  EXPECT_TRUE(dir_.has("RECORDS.DBF"));
  EXPECT_EQ(dir_.read("records.dbf"), "old");
  // With both present, the exact name is the one erased, and records.dbf stays.
  EXPECT_TRUE(host_.erase(dir_ / "RECORDS.DBF"));

  // A new file takes the case it was created under.
  OpenResult fresh = host_.create(dir_ / "Words.DBF");
  ASSERT_TRUE(fresh.file);
  EXPECT_EQ(fresh.file->name(), dir_ / "Words.DBF");
  fresh.file.reset();
  EXPECT_TRUE(fs::exists(dir_ / "Words.DBF"));

  // The same call again: no exact name is left, so this time the lookup ignoring case finds
  // records.dbf and removes it.
  EXPECT_TRUE(host_.erase(dir_ / "RECORDS.DBF"));
  EXPECT_FALSE(dir_.has("records.dbf"));
}

TEST_F(PosixFiles, ExactNameWinsElseFirstInByteOrder) {
  dir_.put("tEXT.txt", "lower t");
  dir_.put("Text.txt", "upper T");
  // A failed open comes back as "os" and its code, so that a mismatch shows the reason instead of
  // an empty text.
  const auto content_of = [&](const std::string& name) {
    OpenResult opened = host_.open_shared_read(dir_ / name);
    return opened.file ? read_all(*opened.file) : "os " + std::to_string(opened.os_code);
  };
  EXPECT_EQ(content_of("TEXT.txt"), "upper T");  // 'T' (0x54) before 't' (0x74)
  EXPECT_EQ(content_of("tEXT.txt"), "lower t");  // the exact name wins
  dir_.put("TEXT.TXT", "capitals");
  EXPECT_EQ(content_of("text.txt"), "capitals");  // "TEXT.TXT" < "Text.txt" < "tEXT.txt"
}

TEST_F(PosixFiles, OnlyAsciiLettersAreFolded) {
  // In UTF-8 the small e acute is c3 a9 and the capital c3 89, which differ by the same bit 0x20
  // as ASCII letters do. Those bytes must match exactly, while the 't' between them may change
  // case.
  dir_.put("\xc3\xa9t\xc3\xa9.txt", "e acute");
  EXPECT_FALSE(host_.exists(dir_ / "\xc3\x89T\xc3\x89.TXT"));
  EXPECT_TRUE(host_.exists(dir_ / "\xc3\xa9T\xc3\xa9.TXT"));
  dir_.put("a_b.txt", "");
  // The literal is split after \x7f because the B that follows would otherwise be read as another
  // hexadecimal digit.
  EXPECT_FALSE(host_.exists(dir_ / "A\x7f" "B.txt"));  // '_' (0x5f) and 0x7f differ by the case bit
}

TEST_F(PosixFiles, LookupInTheCurrentDirectory) {
  dir_.put("text.txt", "input");
  dir_.put("records.dbf", "old");
  // The current directory belongs to the whole process. Results are kept in variables and the old
  // directory restored before the checks are made.
  const fs::path previous = fs::current_path();
  fs::current_path(dir_.path());
  const bool found = host_.exists("TEXT.txt");
  OpenResult opened = host_.open_shared_read("TEXT.txt");
  const std::string opened_name = opened.file ? opened.file->name() : "";
  opened.file.reset();
  host_.erase("RECORDS.DBF");
  fs::current_path(previous);
  EXPECT_TRUE(found);
  // A name given without a directory comes back without one, with no "./" put in front.
  EXPECT_EQ(opened_name, "text.txt");
  EXPECT_FALSE(dir_.has("records.dbf"));
}

// --- Links planted in the directory ---------------------------------------------------------

// What a creation through each kind of planted name must leave: a new,
// empty, ordinary file under the name, of mode 0666 less the umask, and the
// file the name led to exactly as it was.
TEST_F(PosixFiles, CreateMakesANewFileWhereALinkStoodAndLeavesItsTargetAlone) {
  TempDirectory outside;
  // The umask can be read only by setting it, so it is changed for a moment and put straight back.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  // Lambdas without captures convert to plain function pointers, so each case can carry its own
  // way of planting the name.
  struct Case {
    const char* what;
    void (*plant)(const TempDirectory& dir, const TempDirectory& outside, const std::string& name);
  };
  // The link to nothing yet is there because an open that creates through it would make the .new
  // file outside, which is checked for below. In the last case the name leads to its target
  // through two links.
  const Case cases[] = {
      {"symlink to a file",
       [](const TempDirectory& d, const TempDirectory& o, const std::string& n) { fs::create_symlink(o / n, d / n); }},
      {"hard link",
       [](const TempDirectory& d, const TempDirectory& o, const std::string& n) { fs::create_hard_link(o / n, d / n); }},
      {"symlink to nothing yet",
       [](const TempDirectory& d, const TempDirectory& o, const std::string& n) {
         fs::create_symlink(o / (n + ".new"), d / n);
       }},
      {"symlink to a symlink",
       [](const TempDirectory& d, const TempDirectory& o, const std::string& n) {
         fs::create_symlink(o / n, o / (n + ".link"));
         fs::create_symlink(o / (n + ".link"), d / n);
       }},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Each case gets its own name, wrdfrq0.txt and so on, so that what one leaves behind cannot
    // affect the next.
    const std::string name = "wrdfrq" + std::to_string(i++) + ".txt";
    outside.put(name, "keep me");
    // Mode 0640, unlike the mode a new file gets under the usual umask, so taking over the old
    // file's mode would show.
    fs::permissions(outside / name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    c.plant(dir_, outside, name);
    OpenResult created = host_.create(dir_ / name);
    ASSERT_TRUE(created.file) << c.what << ": " << created.os_code;
    EXPECT_EQ(created.file->write_at(0, "list", 4).bytes, 4u);
    created.file.reset();
    EXPECT_EQ(outside.read(name), "keep me") << c.what;
    EXPECT_FALSE(fs::exists(outside / (name + ".new"))) << c.what;
    // For the hard link the count had been 2: back at 1, the name in dir_ was removed and no
    // longer shares the file.
    EXPECT_EQ(fs::hard_link_count(outside / name), 1u) << c.what;
    // symlink_status looks at the name itself. Following it would accept a link that leads to an
    // ordinary file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / name))) << c.what;
    EXPECT_EQ(dir_.read(name), "list") << c.what;
    struct stat st;
    ASSERT_EQ(::lstat((dir_ / name).c_str(), &st), 0);
    // With a umask of 022 this is 0644.
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << c.what;
  }
}

// The erasure before a creation removes a planted link as a name: what it
// leads to is neither opened nor removed, even when someone holds it.
TEST_F(PosixFiles, EraseRemovesALinkWithoutOpeningWhatItLeadsTo) {
  TempDirectory outside;
  outside.put("target", "keep me");
  // Holding the target makes the test tell: an erasure that opened the file behind the link would
  // find it in use and be refused.
  OpenResult held = host_.open_exclusive(outside / "target");
  ASSERT_TRUE(held.file);
  fs::create_symlink(outside / "target", dir_ / "word.ndx");
  EXPECT_TRUE(host_.erase(dir_ / "word.ndx"));
  // Asks about the link itself, since following it would say something about the target instead.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "word.ndx")));
  EXPECT_EQ(outside.read("target"), "keep me");
}

TEST_F(PosixFiles, CreateNeverTakesAFileOfTheNameInAnotherLetterCase) {
  TempDirectory outside;
  outside.put("target", "keep me");
  // A lookup ignoring case would follow this link to the target, so creation must go by the exact
  // name alone.
  fs::create_symlink(outside / "target", dir_ / "WORDS.DBF");
  OpenResult created = host_.create(dir_ / "words.dbf");
  ASSERT_TRUE(created.file);
  EXPECT_EQ(created.file->write_at(0, "table", 5).bytes, 5u);
  created.file.reset();
  EXPECT_EQ(outside.read("target"), "keep me");
  EXPECT_EQ(dir_.read("words.dbf"), "table");
}

// A second process plants links under the name as fast as it can while
// this one creates and writes: a creation may give up (5), but nothing is
// ever written outside the directory.
TEST_F(PosixFiles, CreateAgainstARacingPlanterNeverWritesThroughALink) {
  TempDirectory outside;
  outside.put("target", "keep me");
  const std::string name = dir_ / "words.dbf";
  const std::string target = outside / "target";
  const pid_t planter = ::fork();
  ASSERT_GE(planter, 0);
  if (planter == 0) {
    // The link is made under a side name and then renamed over the real one. The rename replaces
    // whatever stands there in one step, so a link can turn up between any two steps of a
    // creation.
    const std::string planted = name + ".planted";
    // Runs until the parent kills it after its 2000 rounds.
    for (;;) {
      (void)!::symlink(target.c_str(), planted.c_str());
      (void)!::rename(planted.c_str(), name.c_str());
    }
  }
  int made = 0, refused = 0;
  for (int i = 0; i < 2000; ++i) {
    OpenResult created = host_.create(name);
    // Giving up is allowed, but only with this code.
    if (!created.file) {
      EXPECT_EQ(created.os_code, os_code::kAccessDenied);
      ++refused;
      continue;
    }
    ++made;
    // The result is not looked at, since the name may have been replaced by now: what counts is
    // that the bytes did not land in the target.
    created.file->write_at(0, "written", 7);
  }
  ::kill(planter, SIGKILL);
  ::waitpid(planter, nullptr, 0);
  EXPECT_EQ(outside.read("target"), "keep me") << made << " made, " << refused << " refused";
  // If each creation had been refused, the check on the target would prove nothing.
  EXPECT_GT(made, 0);
}

// A file the layer made is opened again only while its name leads to it.
TEST_F(PosixFiles, AFileMadeIsReopenedOnlyWhereTheNameStillLeadsToIt) {
  TempDirectory outside;
  struct Case {
    const char* what;
    void (*replace)(const TempDirectory& dir, const TempDirectory& outside);
  };
  // Each case changes the name in another way. With a second name it is still the same file, but
  // it can now be reached from elsewhere too, and that is refused as well. In the last case the
  // name is gone, and the lookup must not fall back on one in another letter case.
  const Case cases[] = {
      {"replaced by a symlink",
       [](const TempDirectory& d, const TempDirectory& o) {
         fs::remove(d / "words.dbf");
         fs::create_symlink(o / "target", d / "words.dbf");
       }},
      {"replaced by a hard link",
       [](const TempDirectory& d, const TempDirectory& o) {
         fs::remove(d / "words.dbf");
         fs::create_hard_link(o / "target", d / "words.dbf");
       }},
      {"replaced by another file",
       [](const TempDirectory& d, const TempDirectory& o) {
         fs::rename(d / "words.dbf", o / "moved");  // kept, so that its inode number is not taken again
         d.put("words.dbf", "other");
       }},
      {"given a second name",
       [](const TempDirectory& d, const TempDirectory& o) {
         // Clears away a name left by an earlier run of the case; removing a name that does not
         // exist is no error.
         fs::remove(o / "second");
         fs::create_hard_link(d / "words.dbf", o / "second");
       }},
      {"removed, another letter case planted",
       [](const TempDirectory& d, const TempDirectory& o) {
         fs::remove(d / "words.dbf");
         fs::create_symlink(o / "target", d / "WORDS.DBF");
       }},
  };
  for (const Case& c : cases) {
    // Each case starts with an empty directory. The one outside is kept, and only its target is
    // written anew.
    for (const auto& entry : fs::directory_iterator(dir_.path())) fs::remove(entry.path());
    outside.put("target", "keep me");
    // The result is a temporary object, so the file is closed at the end of the statement and the
    // next open does not find it in use.
    ASSERT_TRUE(host_.create(dir_ / "words.dbf").file);
    // The counter-check: as long as nothing has been changed, the same open succeeds.
    OpenResult unchanged = host_.open_exclusive(dir_ / "words.dbf");
    EXPECT_TRUE(unchanged.file) << c.what;
    unchanged.file.reset();
    c.replace(dir_, outside);
    for (auto open : {&FileSystem::open_exclusive, &FileSystem::open_shared_read}) {
      const OpenResult opened = (host_.*open)(dir_ / "words.dbf");
      EXPECT_FALSE(opened.file) << c.what;
      // The code is the same as for a lack of permission; not_the_file_made is what lets a caller
      // tell the two apart.
      EXPECT_EQ(opened.os_code, os_code::kAccessDenied) << c.what;
      EXPECT_TRUE(opened.not_the_file_made) << c.what;
    }
    EXPECT_EQ(outside.read("target"), "keep me") << c.what;
  }
}

// The texts the program reads and never made are found through links, as
// the README advises for a text kept elsewhere.
TEST_F(PosixFiles, AFileNotMadeHereIsOpenedThroughALink) {
  TempDirectory outside;
  outside.put("book.txt", "words\r\n");
  // Set beside the test before, this shows that a link alone is no reason to refuse: what counts
  // is whether the layer made a file under that name.
  fs::create_symlink(outside / "book.txt", dir_ / "TEXT.txt");
  OpenResult opened = host_.open_shared_read(dir_ / "TEXT.txt");
  ASSERT_TRUE(opened.file) << opened.os_code;
  EXPECT_EQ(read_all(*opened.file), "words\r\n");
  EXPECT_FALSE(opened.not_the_file_made);
}

TEST_F(PosixFiles, AReadOnlyFileOrAHeldFileIsNotReplacedByCreate) {
  // Held: covered against this process and another above. A directory:
  fs::create_directory(dir_ / "freq.ntx");
  // A directory is neither removed nor replaced, even when it is empty.
  EXPECT_EQ(host_.create(dir_ / "freq.ntx").os_code, os_code::kAccessDenied);
  EXPECT_TRUE(fs::is_directory(dir_ / "freq.ntx"));
  // A FIFO's name goes like a link's; nothing is opened through it.
  ASSERT_EQ(::mkfifo((dir_ / "temp.dbf").c_str(), 0600), 0);
  OpenResult created = host_.create(dir_ / "temp.dbf");
  ASSERT_TRUE(created.file) << created.os_code;
  // The name now stands for an ordinary file. Opening the FIFO for writing instead could have
  // waited for a reader.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "temp.dbf")));
}

// --- Temporary files ------------------------------------------------------------------------

TEST_F(PosixFiles, TemporaryFilesGoToTmpdir) {
  const char* saved = std::getenv("TMPDIR");
  // Copied, because setenv may make the pointer from getenv invalid. The pointer itself then tells
  // only whether the variable was set at all.
  const std::string saved_value = saved ? saved : "";
  ::setenv("TMPDIR", dir_.path().c_str(), 1);
  OpenResult a = host_.create_temporary();
  OpenResult b = host_.create_temporary();
  // The environment is restored before the first ASSERT, which would leave the test at once on
  // failure. A variable that was not set is removed again, not left empty.
  if (saved) ::setenv("TMPDIR", saved_value.c_str(), 1); else ::unsetenv("TMPDIR");
  ASSERT_TRUE(a.file);
  ASSERT_TRUE(b.file);
  // rfind with position 0 can match only at the start, so this asks whether the name begins with
  // the directory.
  EXPECT_EQ(a.file->name().rfind(dir_.path() + "/", 0), 0u) << a.file->name();
  EXPECT_NE(a.file->name(), b.file->name());
  EXPECT_EQ(a.file->write_at(0, "run", 3).bytes, 3u);
  // Neither the group nor others have any permission on the file.
  EXPECT_EQ(fs::status(a.file->name()).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
  const std::string name = a.file->name();
  a.file.reset();
  host_.remove_temporary(name);
  EXPECT_FALSE(fs::exists(name));
}

TEST_F(PosixFiles, TemporaryFileWithoutTmpdirIsInTmp) {
  const char* saved = std::getenv("TMPDIR");
  const std::string saved_value = saved ? saved : "";
  ::unsetenv("TMPDIR");
  OpenResult t = host_.create_temporary();
  // If the variable was not set before, there is nothing to restore.
  if (saved) ::setenv("TMPDIR", saved_value.c_str(), 1);
  ASSERT_TRUE(t.file) << t.os_code;
  EXPECT_EQ(t.file->name().rfind("/tmp/", 0), 0u) << t.file->name();
  // This file lies in /tmp, where dir_ does not clear up, so the test removes it by name.
  const std::string name = t.file->name();
  t.file.reset();
  host_.remove_temporary(name);
  EXPECT_FALSE(fs::exists(name));
}

TEST_F(PosixFiles, MissingTmpdirIsReported) {
  const char* saved = std::getenv("TMPDIR");
  const std::string saved_value = saved ? saved : "";
  ::setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
  OpenResult t = host_.create_temporary();
  if (saved) ::setenv("TMPDIR", saved_value.c_str(), 1); else ::unsetenv("TMPDIR");
  // A TMPDIR that leads nowhere is an error for the caller: the file is not quietly made in /tmp
  // instead.
  EXPECT_FALSE(t.file);
  EXPECT_EQ(t.os_code, os_code::kNotFound);
}

// --- The file system in force ------------------------------------------------------------------

TEST(FileSystemInForce, IsTheHostsUnlessReplaced) {
  EXPECT_EQ(&file_system(), &posix_file_system());
  class Refusing : public FileSystem {
   public:
    bool erase(const std::string&) override { return false; }
    bool exists(const std::string&) override { return true; }
    OpenResult create(const std::string&) override { return {nullptr, os_code::kAccessDenied}; }
    OpenResult open_exclusive(const std::string&) override { return {nullptr, os_code::kInUse}; }
    OpenResult open_shared_read(const std::string&) override { return {nullptr, os_code::kInUse}; }
    OpenResult create_temporary() override { return {nullptr, os_code::kAccessDenied}; }
    void remove_temporary(const std::string&) override {}
  } refusing;
  FileSystem* previous = set_file_system(&refusing);
  EXPECT_EQ(&file_system(), &refusing);
  EXPECT_TRUE(file_system().exists("anything"));
  // Put back while refusing still exists, since it is a local object and dies with this test.
  set_file_system(previous);
  EXPECT_EQ(&file_system(), &posix_file_system());
  // A null pointer chooses the host's file system, so file_system() has something to refer to even
  // then.
  set_file_system(nullptr);
  EXPECT_EQ(&file_system(), &posix_file_system());
}

}  // namespace
}  // namespace wrdfrq
