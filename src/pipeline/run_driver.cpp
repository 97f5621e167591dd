// MAIN: the dialogue, then the five stages in order, with a stage reset
// between them (not between the import and the splitting, which goes on
// with the tables the import left open).
#include "index/remembered_builds.h"
#include "pipeline/dialogue.h"
#include "pipeline/progress.h"
#include "pipeline/stage_profile.h"
#include "pipeline/stages.h"
#include "tables/commands.h"
#include "values/call_chain.h"
#include "values/error.h"

namespace wrdfrq {

namespace {
// The stages of a run, the stop-word stage only with "stopword.txt".
constexpr int kStagesWithoutStopWords = 4;
constexpr int kStagesWithStopWords = 5;

std::string_view g_working_stage = "the dialogue";

// The stage that begins: its place in the title and its name for a failure.
void enter_stage(std::string_view name, int place, int stages) {
  g_working_stage = name;
  set_stage_place(place, stages);
}
}  // namespace

std::string_view working_stage() { return g_working_stage; }

void stage_reset() { close_all_areas(); }

void start_run() {
  stage_reset();
  ntx::remembered_builds().forget_all();
  set_stage_place(0, 0);
  g_working_stage = "the dialogue";
}

void run_main(Console& console) {
  StepGuard guard("MAIN");
  start_run();
  std::optional<std::string> base_name = ask_base_name(console);
  if (!base_name) throw ProgramEnd{0, true};  // two Esc: nothing has been touched

  show_working_screen(console);
  // The number of stages the title shows is fixed now; whether the
  // stop-word stage runs is still the test's just before it.
  const int stages = file_exists("stopword.txt") ? kStagesWithStopWords : kStagesWithoutStopWords;
  {
    StageProfile profile("import");
    enter_stage("the import stage", 1, stages);
    import_lines(*base_name);
  }
  {
    StageProfile profile("split");
    enter_stage("the split stage", 2, stages);
    split_words();
    stage_reset();
  }
  {
    StageProfile profile("count");
    enter_stage("the count stage", 3, stages);
    count_words();
    stage_reset();
  }
  {
    StageProfile profile("stopwords");
    enter_stage("the stop-word stage", 4, stages);
    if (file_exists("stopword.txt")) remove_stop_words();
    stage_reset();
  }
  {
    StageProfile profile("rank");
    enter_stage("the rank stage", stages, stages);
    rank_and_export();
    stage_reset();
  }
  enter_stage("the end", 0, 0);
}

}  // namespace wrdfrq
