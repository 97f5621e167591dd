// Ranking and export: drops the empty words and the words that begin with a
// control byte, orders the rest by descending count (equal counts in word
// order), rewrites "wrdfrq.dbf" in that order by way of "temp.dbf", and
// exports it as "wrdfrq.txt".
#include "index/index_commands.h"
#include "pipeline/field_slot.h"
#include "pipeline/progress.h"
#include "pipeline/stages.h"
#include "tables/commands.h"
#include "text/text_transfer.h"
#include "values/value.h"

namespace wrdfrq {

namespace {

// Whether a stored word is left out of the list: trimmed, it compares below
// a single blank (it is empty or begins with a byte below 32). A word whose
// first byte is above the blank never does, and is told so without the trim.
bool left_out(std::string_view stored) {
  if (!stored.empty() && static_cast<unsigned char>(stored.front()) > ' ') return false;
  return text_less(trim_trailing_blanks(stored), " ");
}

}  // namespace

void rank_and_export() {
  // Tested, packed, copied twice, exported; and the index on the count.
  StageProgress progress("ranking", ticks_per_record({1}, 5), {0.2});
  use_table("wrdfrq");
  FieldSlot word("WORD");
  evaluate_over_table([] { delete_record(); }, [&word] { return left_out(word.bytes()); });
  pack();
  create_index("freq", "-nr");

  erase_file("temp.dbf");
  copy_table("temp");
  use_table("temp");
  erase_file("wrdfrq.dbf");
  copy_table("wrdfrq");
  use_table("wrdfrq");
  go_top();
  export_text("wrdfrq.txt");
  stage_reset();
}

}  // namespace wrdfrq
