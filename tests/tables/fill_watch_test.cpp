// The fill rule: a watch told each appended record covers the table only
// when it was filled from empty, in order, in this opening, with no record
// changed once written and no error raised on the way.
#include <string>
#include <vector>

#include "tables/fill_watch.h"
#include "tables/store_errors.h"
#include "tables/store_fixture.h"

namespace wrdfrq::testing {
namespace {

enum class Step {
  AppendTold,         // a record appended and filled, then told
  AppendUntold,       // a record appended and filled, not told
  TellAgain,          // the current record told once more
  ChangeLast,         // the last record, still current, changed
  ChangeEarlier,      // record 1 changed, then the last made current again
  DeleteEarlier,      // record 1 flagged deleted, the last current again
  Pack,               // a pack that removes nothing
  RaiseError,         // an error answered "Default"
  Reopen,             // the table closed and opened again in the same area
  AppendInOtherArea,  // another area current, a record appended there and told
};

struct FillCase {
  const char* name;
  int records_before;  // in the table when the watch starts
  std::vector<Step> steps;
  std::string answers;  // what each telling answered: y or n
  bool covers;
};

class FillWatchTest : public StoreTest {
 protected:
  // A new table "t" in area 1, current.
  void start_table() {
    work_areas().close_all();
    erase_file("t.dbf");
    erase_file("other.dbf");
    auto table = TableFile::create("t", {character("A", 4), character("B", 2)});
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(work_areas().install(std::move(table), false));
  }

  void append_one() {
    append_blank();
    assign("A", text("r" + std::to_string(record_number())));
  }

  void tell(FillWatch& watch, std::string& answers) {
    answers += watch.appended(work_areas().current()) ? 'y' : 'n';
  }

  void run(Step step, FillWatch& watch, std::string& answers) {
    switch (step) {
      case Step::AppendTold:
        append_one();
        tell(watch, answers);
        break;
      case Step::AppendUntold:
        append_one();
        break;
      case Step::TellAgain:
        tell(watch, answers);
        break;
      case Step::ChangeLast:
        assign("B", text("zz"));
        break;
      case Step::ChangeEarlier:
      case Step::DeleteEarlier: {
        const std::uint32_t last = record_count();
        go_to(1);
        if (step == Step::ChangeEarlier) assign("B", text("zz"));
        else delete_record();
        go_to(last);
        break;
      }
      case Step::Pack: {
        const std::uint32_t last = record_count();
        pack();
        go_to(last);
        break;
      }
      case Step::RaiseError: {
        ErrorRecord r;
        r.generic_code = generic::kWrite;
        r.can_default = true;
        raise_error(r);
        break;
      }
      case Step::Reopen: {
        const std::uint32_t last = record_count();
        close_area();
        ASSERT_TRUE(use_table("t"));
        go_to(last);
        break;
      }
      case Step::AppendInOtherArea: {
        select_area(2);
        auto other = TableFile::create("other", {character("A", 4)});
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(work_areas().install(std::move(other), false));
        append_blank();
        tell(watch, answers);
        select_area(1);
        break;
      }
    }
  }
};

TEST_F(FillWatchTest, CoversOnlyATableFilledFromEmptyInOrderWithNothingBetween) {
  using S = Step;
  const std::vector<FillCase> cases = {
      {"every record told", 0, {S::AppendTold, S::AppendTold, S::AppendTold}, "yyy", true},
      {"nothing appended", 0, {}, "", true},
      {"records there before the start", 2, {S::AppendTold, S::AppendTold}, "yy", false},
      {"a record not told", 0, {S::AppendTold, S::AppendUntold, S::AppendTold}, "yn", false},
      {"the last record not told", 0, {S::AppendTold, S::AppendUntold}, "y", false},
      {"a record told twice", 0, {S::AppendTold, S::TellAgain, S::AppendTold}, "ynn", false},
      {"the last record changed while current: its content is the watcher's", 0,
       {S::AppendTold, S::AppendTold, S::ChangeLast}, "yy", true},
      {"an earlier record changed, the last current again", 0,
       {S::AppendTold, S::AppendTold, S::ChangeEarlier}, "yy", false},
      {"an earlier record deleted", 0, {S::AppendTold, S::AppendTold, S::DeleteEarlier}, "yy", false},
      {"a change ends the watch for the records after it", 0,
       {S::AppendTold, S::AppendTold, S::ChangeEarlier, S::AppendTold}, "yyn", false},
      {"a pack", 0, {S::AppendTold, S::Pack}, "y", false},
      {"an error raised on the way", 0, {S::AppendTold, S::RaiseError, S::AppendTold}, "yn", false},
      {"an error raised after the last record", 0, {S::AppendTold, S::RaiseError}, "y", false},
      {"the table opened anew", 0, {S::AppendTold, S::Reopen}, "y", false},
      {"a record told from another area", 0, {S::AppendTold, S::AppendInOtherArea, S::AppendTold}, "ynn",
       false},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    start_table();
    for (int i = 0; i < c.records_before; ++i) append_one();

    FillWatch watch(work_areas().current());
    EXPECT_EQ(watch.from_empty(), c.records_before == 0);
    std::string answers;
    for (Step step : c.steps) run(step, watch, answers);
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(watch.covers(work_areas().current()), c.covers);
  }
}

TEST_F(FillWatchTest, NoAreaOrAClosedOneIsNeverWatched) {
  start_table();
  FillWatch none(nullptr);
  EXPECT_FALSE(none.watching());
  EXPECT_FALSE(none.covers(nullptr));

  WorkArea* area = work_areas().current();
  FillWatch open(area);
  EXPECT_TRUE(open.covers(area));
  EXPECT_FALSE(open.covers(nullptr));
  StoreBusy busy;  // keeps the closed area alive to be asked
  close_area();
  EXPECT_FALSE(open.covers(area));
  FillWatch closed(area);
  EXPECT_FALSE(closed.watching());
  EXPECT_FALSE(closed.appended(area));
}

}  // namespace
}  // namespace wrdfrq::testing
