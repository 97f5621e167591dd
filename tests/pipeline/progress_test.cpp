// Progress in the window title: what is shown, how often, and the measure of
// the bytes read through the file layer.
#include "pipeline/progress.h"

#include <gtest/gtest.h>

#include "files/host_files.h"
#include "files/temp_directory.h"
#include "pipeline/scripted_console.h"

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

TEST(ProgressTitle, ShowsTheStageAndItsShareAtMostFourTimesASecond) {
  TitledConsole c;
  double share = 0;
  {
    StageProgress progress("counting", [&share] { return share; });
    update_progress_title(c.console);
    share = 0.5;
    update_progress_title(c.console);  // too soon after the last
    c.backend.sleep_ms(250);
    update_progress_title(c.console);
    c.backend.sleep_ms(250);
    update_progress_title(c.console);  // the same title is not sent again
    share = 1.7;
    c.backend.sleep_ms(250);
    update_progress_title(c.console);
  }
  c.backend.sleep_ms(250);
  update_progress_title(c.console);  // between stages: nothing
  EXPECT_EQ(c.backend.titles,
            (std::vector<std::string>{"wrdfrq: counting 0%", "wrdfrq: counting 50%", "wrdfrq: counting 100%"}));
}

TEST(ProgressTitle, FilesReadCountsTheBytesReadOfEachWatchedFile) {
  TitledConsole c;
  testing::TempDirectory dir;
  dir.put("Text.txt", std::string(1000, 'a'));
  dir.put("base.dbf", std::string(100, 'b'));
  dir.put("other.txt", std::string(100, 'c'));
  FileSystem& before = file_system();
  {
    StageProgress progress("importing", files_read({dir / "TEXT.txt", dir / "base.dbf"}));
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
  EXPECT_EQ(c.backend.titles, (std::vector<std::string>{"wrdfrq: importing 25%", "wrdfrq: importing 75%"}));
}

TEST(ProgressTitle, NothingWithoutATitle) {
  TitledConsole c(/*title=*/false);
  FileSystem& before = file_system();
  StageProgress progress("importing", files_read({"TEXT.txt"}));
  EXPECT_EQ(&file_system(), &before) << "the file layer is wrapped for nothing";
  update_progress_title(c.console);
  EXPECT_TRUE(c.backend.titles.empty());
}

}  // namespace
}  // namespace wrdfrq
