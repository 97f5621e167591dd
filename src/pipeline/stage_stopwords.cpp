// STOPWORD, stop-word and numeric-word removal: loads "stopword.txt" into
// the stop-word table, deletes each listed word from the frequency table,
// then every word that reads as a number above zero, and packs.
//
// A stop word deletes only the word equal to it: it is sought as the whole
// 50-byte key, so "the" never takes "then", and a blank line in the list
// deletes nothing.
#include "index/index_commands.h"
#include "pipeline/field_slot.h"
#include "pipeline/progress.h"
#include "pipeline/stages.h"
#include "tables/commands.h"
#include "text/text_transfer.h"
#include "values/call_chain.h"
#include "values/value.h"
#include "values/work_poll.h"

namespace wrdfrq {

namespace {

constexpr std::size_t kKeyWidth = 50;  // the width of WORD, and of its key
constexpr char kKeyPad = ' ';

void load_stop_words() {
  if (!file_exists("stopword.txt")) return;  // gone since MAIN looked: use what the table holds
  evaluate_over_table([] { delete_record(); });
  pack();
  import_text("stopword.txt");
}

// Sets the deletion flag of the word equal to each stop word.
void delete_stop_words() {
  FieldSlot stop_word("STOPWORD");
  Value key{std::string()};
  go_top();
  while (!at_end()) {
    std::string_view sought = trim_trailing_blanks(stop_word.bytes());
    if (!sought.empty()) {
      std::string& text = std::get<std::string>(key);
      text.assign(sought.substr(0, kKeyWidth));
      text.resize(kKeyWidth, kKeyPad);
      select_area(1);
      seek(key);
      if (found()) delete_record();
      select_area(2);
    }
    skip();
    work_tick();
  }
}

}  // namespace

void remove_stop_words() {
  StepGuard guard("STOPWORD");
  // Loaded and sought; tested and packed. The word index is built over the
  // frequency table first, and again by the pack.
  StageProgress progress("stop words", ticks_per_record({1, 2}, 2), {0.3});
  select_area(1);
  use_table("wrdfrq");
  erase_file("word.ntx");
  create_index("word", "word");

  select_area(2);
  use_table("stopword");
  load_stop_words();
  delete_stop_words();

  select_area(1);
  FieldSlot word("WORD");
  const Number zero = Number::whole_number(0);
  evaluate_over_table([] { delete_record(); }, [&word, &zero] {
    return compare_number(text_to_number(trim_trailing_blanks(word.bytes())), zero) > 0;
  });
  pack();  // the open index "word" is rebuilt for the packed table
  stage_reset();
}

}  // namespace wrdfrq
