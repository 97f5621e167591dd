// The real binary under the process's limits: a file-size limit that a
// table passes, and an address space too small for the stages. Each ends
// as a failure the program knows, never by a signal: one report, status 1,
// every table closed whole.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "files/temp_directory.h"
#include "reliability/child_process.h"
#include "reliability/run_files.h"

namespace wrdfrq::reliability {
namespace {

using testing::TempDirectory;

void expect_other_tables_whole(const TempDirectory& dir, const std::string& failed) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".dbf" || name == failed) continue;
    EXPECT_TRUE(table_whole(dir.read(name))) << name << " was left half-written";
  }
}

std::function<void()> limit(int resource, rlim_t bytes) {
  return [resource, bytes] {
    const rlimit wanted{bytes, bytes};
    if (::setrlimit(resource, &wanted) != 0) _exit(124);
  };
}

// The base-name table (3846 bytes a line) passes 1 MiB during the import.
TEST(ProcessLimits, AFileSizeLimitIsAWriteErrorOfTheFileThatPassesIt) {
  TempDirectory dir;
  const std::string text = sample_text(400);
  dir.put("TEXT.txt", text);
  ChildProcess child(WRDFRQ_BINARY, dir.path(), " \nQ\nQ\n", false, false, limit(RLIMIT_FSIZE, 1 << 20));
  const Finished done = child.wait();
  ASSERT_TRUE(done.exited) << "ended by signal " << done.status;
  EXPECT_EQ(done.status, 1);
  EXPECT_NE(done.output.find("Error DBFNTX/1011  Write error: TEXT.dbf"), std::string::npos) << done.output;
  EXPECT_TRUE(done.errors.starts_with("\r\nError DBFNTX/1011  Write error: TEXT.dbf (DOS Error 27)\r\n"))
      << done.errors;
  EXPECT_EQ(dir.read("TEXT.txt"), text);
  expect_other_tables_whole(dir, "TEXT.dbf");
}

// 2 MiB of text in a 24 MiB address space: memory runs out in a stage.
TEST(ProcessLimits, MemoryRunningOutEndsWithOneLineAndTheTablesClosed) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own memory does not fit an address-space limit";
#endif
  TempDirectory dir;
  std::string text;
  for (int line = 0; text.size() < (2u << 20); ++line) {
    for (int w = 0; w < 12; ++w) text += (w ? " w" : "w") + std::to_string((line * 7919 + w * 104729) % 50000);
    text += "\r\n";
  }
  dir.put("TEXT.txt", text);
  ChildProcess child(WRDFRQ_BINARY, dir.path(), " \nQ\nQ\n", false, false, limit(RLIMIT_AS, 24u << 20));
  const Finished done = child.wait();
  ASSERT_TRUE(done.exited) << "ended by signal " << done.status;
  EXPECT_EQ(done.status, 1);
  EXPECT_TRUE(done.errors.starts_with("\r\nout of memory in the ")) << done.errors;
  EXPECT_TRUE(done.errors.ends_with(" stage\r\n")) << done.errors;
  EXPECT_EQ(done.errors.find("terminate"), std::string::npos);
  EXPECT_EQ(dir.read("TEXT.txt"), text);
  expect_other_tables_whole(dir, "");
}

}  // namespace
}  // namespace wrdfrq::reliability
