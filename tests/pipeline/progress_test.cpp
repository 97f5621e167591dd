// Progress in the window title: what is shown, how often, and the measure of
// the bytes read through the file layer.
#include "pipeline/progress.h"

#include <gtest/gtest.h>

#include "files/host_files.h"
#include "files/temp_directory.h"
#include "console/scripted_backend.h"
#include "values/error.h"
#include "values/work_meter.h"

namespace wrdfrq {
namespace {

class TitledBackend : public testing::KeyScriptBackend {
 public:
  explicit TitledBackend(bool title) : KeyScriptBackend({}), title_(title) {}
  bool has_title() const override { return title_; }
  void set_title(std::string_view text) override { titles.emplace_back(text); }
  std::vector<std::string> titles;

 private:
  bool title_;
};

struct TitledConsole {
  explicit TitledConsole(bool title = true)
      : owned(std::make_unique<TitledBackend>(title)), backend(*owned), console(std::move(owned)) {
    set_active_console(&console);
  }
  ~TitledConsole() { set_active_console(nullptr); }
  std::unique_ptr<TitledBackend> owned;
  TitledBackend& backend;
  Console console;
};

// The place is cleared again when a test ends.
struct StagePlace {
  StagePlace(int place, int stages) { set_stage_place(place, stages); }
  ~StagePlace() { set_stage_place(0, 0); }
};

TEST(ProgressTitle, ShowsPlaceStageAndShareAtMostFourTimesASecondNeverGoingBack) {
  TitledConsole c;
  StagePlace place(3, 5);
  double share = 0;
  {
    StageProgress progress("counting", [&share] { return share; }, {});
    update_progress_title(c.console);
    share = 0.5;
    update_progress_title(c.console);  // too soon after the last
    c.backend.sleep_ms(250);
    update_progress_title(c.console);
    share = 0.4;  // a share that goes back is not shown
    c.backend.sleep_ms(250);
    update_progress_title(c.console);
    share = 1.7;
    c.backend.sleep_ms(250);
    update_progress_title(c.console);
  }
  c.backend.sleep_ms(250);
  update_progress_title(c.console);  // between stages: nothing
  EXPECT_EQ(c.backend.titles, (std::vector<std::string>{"wrdfrq: 3/5 counting 0%", "wrdfrq: 3/5 counting 50%",
                                                        "wrdfrq: 3/5 counting 100%"}));
}

TEST(ProgressTitle, TheEndOfAStageShowsAllDoneAtOnceButNotTheEndOfTheProgram) {
  TitledConsole c;
  {
    StageProgress progress("splitting", [] { return 0.3; }, {});
    update_progress_title(c.console);
  }  // within the 250 ms after the last update
  EXPECT_EQ(c.backend.titles, (std::vector<std::string>{"wrdfrq: splitting 30%", "wrdfrq: splitting 100%"}));

  c.backend.titles.clear();
  c.backend.sleep_ms(250);
  try {
    StageProgress progress("ranking", [] { return 0.6; }, {});
    update_progress_title(c.console);
    throw ProgramEnd{0, true};  // a cancel in the middle of the stage
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(c.backend.titles, (std::vector<std::string>{"wrdfrq: ranking 60%"}));
}

// The index builds' steps come from the work meter, counted from the
// stage's beginning; the stage's own share is weighed against them.
TEST(ProgressTitle, IndexBuildsTakeTheirPartOfTheStage) {
  struct Build {
    std::uint64_t steps;
    std::uint64_t done;
  };
  struct Case {
    const char* what;
    BuildPart part;
    double own;
    std::vector<Build> builds;  // the last still under way
    int percent;
  };
  const std::vector<Case> cases = {
      {"a certain build not yet begun", {0.25, true}, 1.0, {}, 75},
      {"a certain build half done", {0.25, true}, 1.0, {{1000, 500}}, 87},  // 75 + 25 / 2
      {"a build that may come, none", {0.5, false}, 0.5, {}, 50},
      {"a build that may come, begun", {0.5, false}, 0.5, {{1000, 250}}, 37},  // 25 + 50 / 4
      {"two builds, the second begun", {0.25, true}, 0.5, {{100, 100}, {300, 0}}, 43},  // 37.5 + 25 / 4
      {"no part for builds", {}, 0.75, {{1000, 1000}}, 75},
  };
  TitledConsole c;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    work_meter().begin(77);  // before the stage, given up: not its work
    work_meter().advance(7);
    c.backend.sleep_ms(250);
    StageProgress progress("stop words", [&test] { return test.own; }, test.part);
    for (const Build& build : test.builds) {
      work_meter().begin(build.steps);
      work_meter().advance(build.done);
    }
    update_progress_title(c.console);
    EXPECT_EQ(c.backend.titles.back(), "wrdfrq: stop words " + std::to_string(test.percent) + "%");
    work_meter().end();
  }
}

TEST(ProgressTitle, FilesReadCountsTheBytesReadOfEachWatchedFile) {
  TitledConsole c;
  testing::TempDirectory dir;
  dir.put("Text.txt", std::string(1000, 'a'));
  dir.put("base.dbf", std::string(100, 'b'));
  dir.put("other.txt", std::string(100, 'c'));
  FileSystem& before = file_system();
  {
    StageProgress progress("importing", files_read({dir / "TEXT.txt", dir / "base.dbf"}), {});
    EXPECT_NE(&file_system(), &before) << "the reads are not watched";
    char buffer[1000];
    // The name as found on disk differs in letter case from the one watched.
    OpenResult text = file_system().open_shared_read(dir / "Text.txt");
    ASSERT_TRUE(text.file);
    text.file->read_at(999, buffer, 1);  // a look at the last byte first
    text.file->read_at(0, buffer, 499);
    OpenResult other = file_system().open_shared_read(dir / "other.txt");
    other.file->read_at(0, buffer, 100);
    c.backend.sleep_ms(250);
    update_progress_title(c.console);
    OpenResult base = file_system().open_shared_read(dir / "base.dbf");
    base.file->read_at(0, buffer, 100);
    c.backend.sleep_ms(250);
    update_progress_title(c.console);
  }
  EXPECT_EQ(&file_system(), &before);
  EXPECT_EQ(c.backend.titles, (std::vector<std::string>{"wrdfrq: importing 25%", "wrdfrq: importing 75%",
                                                        "wrdfrq: importing 100%"}));
}

TEST(ProgressTitle, NothingWithoutATitle) {
  TitledConsole c(/*title=*/false);
  FileSystem& before = file_system();
  {
    StageProgress progress("importing", files_read({"TEXT.txt"}), {});
    EXPECT_EQ(&file_system(), &before) << "the file layer is wrapped for nothing";
    update_progress_title(c.console);
  }  // nor at the end
  EXPECT_TRUE(c.backend.titles.empty());
}

}  // namespace
}  // namespace wrdfrq
