// The real binary in a directory shared with someone hostile, who has
// planted a symbolic or a hard link under every name the program writes,
// each leading to a file of their choosing outside the directory; and who
// re-plants them in a loop while the program runs. Nothing outside the
// directory may change, and where the run gets to its end the list is right.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files/temp_directory.h"
#include "reliability/child_process.h"
#include "reliability/run_files.h"

namespace wrdfrq::reliability {
namespace {

using testing::TempDirectory;
namespace fs = std::filesystem;

// Every name a run with stop words writes, the base-name table included.
const std::vector<std::string> kWrittenNames = {
    "tempstru.dbf", "records.dbf", "temp1.dbf",  "temp2.dbf", "TEXT.dbf",   "words.dbf",  "stopword.dbf",
    "wrdfrq.dbf",   "temp.dbf",    "nr.ntx",     "word.ntx",  "wrdfrq.ntx", "freq.ntx",   "wrdfrq.txt",
};

// Blank for the first screen, the default base name, "Quit" at any box.
const std::string kKeys = " \nQ\nQ\nQ\n";

struct Planted {
  const char* kind;
  bool hard;
};

class PlantedLinks : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedLinks, NothingOutsideChangesAndTheListIsRight) {
  const std::string text = sample_text(300, 120);
  TempDirectory clean, shared, outside;
  for (TempDirectory* dir : {&clean, &shared}) {
    dir->put("TEXT.txt", text);
    dir->put("stopword.txt", sample_stopwords());
  }
  ASSERT_EQ(ChildProcess(WRDFRQ_BINARY, clean.path(), kKeys).wait().status, 0);

  std::map<std::string, std::string> kept;
  for (const std::string& name : kWrittenNames) {
    kept[name] = "belongs to someone else: " + name + "\n";
    outside.put(name, kept[name]);
    if (GetParam().hard) {
      fs::create_hard_link(outside / name, shared / name);
    } else {
      fs::create_symlink(outside / name, shared / name);
    }
  }
  const Finished done = ChildProcess(WRDFRQ_BINARY, shared.path(), kKeys).wait();
  ASSERT_TRUE(done.exited) << "ended by signal " << done.status;
  EXPECT_EQ(done.status, 0) << done.errors;
  EXPECT_EQ(done.errors, "");
  for (const std::string& name : kWrittenNames) {
    EXPECT_EQ(outside.read(name), kept[name]) << name << " was written through";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shared / name)) || !fs::exists(fs::symlink_status(shared / name)))
        << name;
  }
  EXPECT_EQ(shared.read("wrdfrq.txt"), clean.read("wrdfrq.txt"));
  EXPECT_EQ(shared.read("TEXT.txt"), text);
}

INSTANTIATE_TEST_SUITE_P(EveryName, PlantedLinks,
                         ::testing::Values(Planted{"Symbolic", false}, Planted{"Hard", true}),
                         [](const auto& info) { return std::string(info.param.kind); });

// A process that puts a link back under every name, one name every `pace`
// microseconds (0: as fast as it can), until it is killed.
pid_t start_planter(const TempDirectory& shared, const TempDirectory& outside, useconds_t pace) {
  const pid_t planter = ::fork();
  if (planter != 0) return planter;
  for (;;) {
    for (const std::string& name : kWrittenNames) {
      const std::string planted = shared / (name + ".planted");
      (void)!::symlink((outside / name).c_str(), planted.c_str());
      (void)!::rename(planted.c_str(), (shared / name).c_str());
      if (pace > 0) ::usleep(pace);
    }
  }
}

// Five runs while another process re-plants the links, each run at
// another pace, so that the runs meet them at different stages. A run may
// end at a Create or Open error (a name kept coming back), which is fine;
// a byte written outside is not.
TEST(PlantedLinksInALoop, NeverWriteOutside) {
  const std::string text = sample_text(200, 80);
  TempDirectory shared, outside;
  shared.put("TEXT.txt", text);
  shared.put("stopword.txt", sample_stopwords());
  for (const std::string& name : kWrittenNames) outside.put(name, "keep " + name);

  std::string endings;
  for (useconds_t pace : {0u, 200u, 1000u, 3000u, 10000u}) {
    const pid_t planter = start_planter(shared, outside, pace);
    ASSERT_GE(planter, 0);
    const Finished done = ChildProcess(WRDFRQ_BINARY, shared.path(), kKeys + "Q\nQ\nQ\nQ\nQ\n").wait();
    ::kill(planter, SIGKILL);
    ::waitpid(planter, nullptr, 0);
    EXPECT_TRUE(done.exited) << "ended by signal " << done.status;
    const std::size_t line_end = done.errors.find('\n', 2);
    endings += std::to_string(pace) + "us: " + std::to_string(done.status) + " " +
               done.errors.substr(0, line_end == std::string::npos ? std::string::npos : line_end) + "\n";
  }
  for (const std::string& name : kWrittenNames)
    EXPECT_EQ(outside.read(name), "keep " + name) << name << " was written through\n" << endings;
  EXPECT_EQ(shared.read("TEXT.txt"), text);
}

}  // namespace
}  // namespace wrdfrq::reliability
