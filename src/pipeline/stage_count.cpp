// WRDFRQ, word counting: reads the words table in WORD order, so that equal
// words stand together, and appends one record per run of equal words with
// the run's length to the frequency table "wrdfrq.dbf".
#include "index/index_commands.h"
#include "pipeline/field_slot.h"
#include "pipeline/progress.h"
#include "pipeline/stages.h"
#include "tables/commands.h"
#include "values/call_chain.h"
#include "values/value.h"
#include "values/work_poll.h"

namespace wrdfrq {

namespace {

// The frequency table's layout is the words table's, with NR made numeric.
void create_frequency_table() {
  select_area(1);
  use_table("words");
  erase_file("wrdfrq.dbf");
  erase_file("temp1.dbf");
  copy_structure("temp1");

  select_area(2);
  use_table("temp1");  // on the record that describes NR
  assign("FIELD_NAME", text_value("NR"));
  assign("FIELD_TYPE", text_value("N"));
  create_from_structure("wrdfrq", "temp1");
  use_table("wrdfrq");
  // wrdfrq.ntx follows every append below; nothing here moves through it.
  erase_file("wrdfrq.ndx");
  create_index("wrdfrq", "nr");
  erase_file("temp1.dbf");

  select_area(1);
  erase_file("word.ndx");
  create_index("word", "word");
}

}  // namespace

void count_words() {
  StepGuard guard("WRDFRQ");
  // A tick per word counted. The split's word index is taken as it is;
  // should it be built again (it reads the words table), that comes first
  // and takes about as long as the count.
  StageProgress progress("counting", ticks_per_record({1}, 1), {0.5, false});
  create_frequency_table();

  FieldSlot word("WORD");
  FieldSlot counted_word("WORD");
  FieldSlot count_field("NR");
  std::string group;  // the 50 bytes of the word being counted

  go_top();
  while (!at_end()) {
    std::int64_t count = 0;
    group.assign(word.bytes());
    const int word_field = word.character_field();
    // The end test matters for the empty word: the phantom record's WORD is
    // 50 blanks too, and must not be counted. The steps within a page of
    // the word index are taken at hand, each as the loop below takes it.
    for (;;) {
      count += static_cast<std::int64_t>(skip_at_hand_while(word_field, group));
      if (!text_equal(word.bytes(), group) || at_end()) break;
      ++count;
      skip();
      work_tick();
    }
    select_area(2);
    append_blank();
    counted_word.assign_text(group);
    count_field.assign_number(count);  // a count of 1000000 raises the width error
    select_area(1);
  }
  stage_reset();
}

}  // namespace wrdfrq
