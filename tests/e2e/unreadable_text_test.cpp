// The real binary, keys piped, on an input text or "stopword.txt" that is
// there but may not be read. Permissions do not bind root, so when the tests
// run as root the program runs as user "nobody"; a host that does not let
// the tests give up their privileges skips these cases.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <map>
#include <string>

#include "files/temp_directory.h"
#include "reliability/child_process.h"

namespace wrdfrq::e2e {
namespace {

using reliability::ChildProcess;
using reliability::Finished;
using testing::TempDirectory;

namespace fs = std::filesystem;

// What a child that could not give up root's privileges exits with.
constexpr int kCouldNotDropPrivileges = 122;
constexpr mode_t kNoPermissions = 0;
constexpr mode_t kOpenToAll = 0777;

// A blank for the first screen, Enter for the default base name.
const std::string kDefaultName = " \n";

std::string open_error_box(const std::string& file, int os_code) {
  return "Error SDF/1001  Open error: " + file + "\r\n(DOS Error " + std::to_string(os_code) +
         ") (Quit, Retry, Default) ";
}

class UnreadableText : public ::testing::Test {
 protected:
  // A directory the unprivileged program may write in.
  static void open_to_all(const TempDirectory& dir) { ASSERT_EQ(::chmod(dir.path().c_str(), kOpenToAll), 0); }

  // Runs the program in `dir` with `keys`, unprivileged. False when the
  // privileges could not be given up (the test is then skipped).
  bool run(const TempDirectory& dir, const std::string& keys, Finished& done) {
    ChildProcess child(WRDFRQ_BINARY, dir.path(), keys, false, /*as_nobody=*/::geteuid() == 0);
    done = child.wait();
    return !(done.exited && done.status == kCouldNotDropPrivileges);
  }

  static std::map<std::string, std::string> files_but(const TempDirectory& dir, const std::string& left_out) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name != left_out) files[name] = dir.read(name);
    }
    return files;
  }
};

// The same box as for a missing text, with the host's code for a refused
// access; "Retry" asks again, and after "Default" the run goes on exactly
// as after "Default" for a missing text: the same screens but for the
// code, the same files, an empty list.
TEST_F(UnreadableText, OpenErrorBoxThenDefaultGoesOnAsForAMissingText) {
  TempDirectory unreadable, missing;
  open_to_all(unreadable);
  open_to_all(missing);
  unreadable.put("TEXT.txt", "one two two\r\n");
  ASSERT_EQ(::chmod((unreadable / "TEXT.txt").c_str(), kNoPermissions), 0);
  const std::string keys = kDefaultName + "R\nD\n";

  Finished refused, absent;
  if (!run(unreadable, keys, refused)) GTEST_SKIP() << "cannot run unprivileged here";
  ASSERT_TRUE(run(missing, keys, absent));
  ASSERT_TRUE(refused.exited) << "ended by signal " << refused.status;
  EXPECT_NE(refused.output.find(open_error_box("TEXT.txt", 5) + "R\r\n" + open_error_box("TEXT.txt", 5) + "D"),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.errors, "");
  EXPECT_EQ(unreadable.read("wrdfrq.txt"), "");

  std::string expected_output = absent.output;
  for (std::size_t at; (at = expected_output.find("(DOS Error 2)")) != std::string::npos;)
    expected_output.replace(at, 13, "(DOS Error 5)");
  EXPECT_EQ(refused.output, expected_output);
  EXPECT_EQ(absent.status, 0);
  EXPECT_EQ(files_but(unreadable, "TEXT.txt"), files_but(missing, "TEXT.txt"));
  EXPECT_EQ(::chmod((unreadable / "TEXT.txt").c_str(), 0600), 0);
  EXPECT_EQ(unreadable.read("TEXT.txt"), "one two two\r\n") << "the input was modified";
}

TEST_F(UnreadableText, QuitWritesTheReportWithTheHostsCode) {
  TempDirectory dir;
  open_to_all(dir);
  dir.put("TEXT.txt", "one two two\r\n");
  ASSERT_EQ(::chmod((dir / "TEXT.txt").c_str(), kNoPermissions), 0);
  Finished done;
  if (!run(dir, kDefaultName + "Q\n", done)) GTEST_SKIP() << "cannot run unprivileged here";
  ASSERT_TRUE(done.exited) << "ended by signal " << done.status;
  EXPECT_EQ(done.status, 1);
  EXPECT_TRUE(done.errors.starts_with("\r\nError SDF/1001  Open error: TEXT.txt (DOS Error 5)\r\nCalled from "))
      << done.errors;
  EXPECT_FALSE(dir.has("wrdfrq.txt"));
}

// An unreadable "stopword.txt" raises the same box; after "Default" no stop
// word is read, which leaves the list of a run with an empty
// "stopword.txt": only the numbers are left out.
TEST_F(UnreadableText, UnreadableStopWordsThenDefaultLeavesOutOnlyNumbers) {
  const std::string text = "the cat the 7 dog\r\n";
  TempDirectory unreadable, empty;
  open_to_all(unreadable);
  open_to_all(empty);
  unreadable.put("TEXT.txt", text);
  unreadable.put("stopword.txt", "the\r\n");
  ASSERT_EQ(::chmod((unreadable / "stopword.txt").c_str(), kNoPermissions), 0);
  empty.put("TEXT.txt", text);
  empty.put("stopword.txt", "");

  Finished refused, plain;
  if (!run(unreadable, kDefaultName + "D\n", refused)) GTEST_SKIP() << "cannot run unprivileged here";
  ASSERT_TRUE(run(empty, kDefaultName, plain));
  ASSERT_TRUE(refused.exited) << "ended by signal " << refused.status;
  EXPECT_NE(refused.output.find(open_error_box("stopword.txt", 5) + "D"), std::string::npos) << refused.output;
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.errors, "");
  const std::string expected = "     2   the" + std::string(47, ' ') + "\r\n" +  //
                               "     1   cat" + std::string(47, ' ') + "\r\n" +  //
                               "     1   dog" + std::string(47, ' ') + "\r\n\x1a";
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(empty.read("wrdfrq.txt"), expected);
  EXPECT_EQ(unreadable.read("wrdfrq.txt"), expected);
}

// A text held exclusively by another process is "in use" (32), which is
// still passed over without a box: nothing is imported and the list is
// empty. Only a refused access shows.
TEST_F(UnreadableText, TextHeldByAnotherProcessIsPassedOverInSilence) {
  TempDirectory dir;
  open_to_all(dir);
  dir.put("TEXT.txt", "one two two\r\n");
  ASSERT_EQ(::chmod((dir / "TEXT.txt").c_str(), 0644), 0);
  const int holder = ::open((dir / "TEXT.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  Finished done;
  const bool ran = run(dir, kDefaultName, done);
  ::close(holder);
  if (!ran) GTEST_SKIP() << "cannot run unprivileged here";
  ASSERT_TRUE(done.exited) << "ended by signal " << done.status;
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.errors, "");
  EXPECT_EQ(done.output.find("Open error"), std::string::npos) << done.output;
  EXPECT_EQ(dir.read("wrdfrq.txt"), "");
}

}  // namespace
}  // namespace wrdfrq::e2e
