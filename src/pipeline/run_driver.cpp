// MAIN: the dialogue, then the five stages in order, with a stage reset
// between them (not between the import and the splitting, which goes on
// with the tables the import left open).
#include "index/remembered_builds.h"
#include "pipeline/dialogue.h"
#include "pipeline/stage_profile.h"
#include "pipeline/stages.h"
#include "tables/commands.h"
#include "values/call_chain.h"
#include "values/error.h"

namespace wrdfrq {

void stage_reset() { close_all_areas(); }

void start_run() {
  stage_reset();
  ntx::remembered_builds().forget_all();
}

void run_main(Console& console) {
  StepGuard guard("MAIN");
  start_run();
  std::optional<std::string> base_name = ask_base_name(console);
  if (!base_name) throw ProgramEnd{0, true};  // two Esc: nothing has been touched

  show_working_screen(console);
  {
    StageProfile profile("import");
    import_lines(*base_name);
  }
  {
    StageProfile profile("split");
    split_words();
    stage_reset();
  }
  {
    StageProfile profile("count");
    count_words();
    stage_reset();
  }
  {
    StageProfile profile("stopwords");
    if (file_exists("stopword.txt")) remove_stop_words();
    stage_reset();
  }
  {
    StageProfile profile("rank");
    rank_and_export();
    stage_reset();
  }
}

}  // namespace wrdfrq
