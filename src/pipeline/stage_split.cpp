// Word splitting: every line of the line table into one words-table record
// per word occurrence, then the line table erased and the words indexed.
//
// A line is cut at every blank: each blank that follows a blank or begins
// the line gives an empty word, and the cutting goes on while the rest of
// the line holds any byte other than a blank. The words of a line are read
// straight from LINE instead of rewriting the 3589-byte field once per word;
// LINE gets once the value the cutting leaves, all blanks.
#include "index/index_commands.h"
#include "pipeline/field_slot.h"
#include "pipeline/progress.h"
#include "pipeline/stages.h"
#include "tables/commands.h"
#include "values/value.h"
#include "values/work_poll.h"

namespace wrdfrq {

namespace {

constexpr std::size_t kWordWidth = 50;
constexpr char kBlank = ' ';

}  // namespace

void split_words() {
  StageProgress progress("splitting", records_passed(1));
  FieldSlot line("LINE");
  FieldSlot line_number("NR");
  FieldSlot word("WORD");
  FieldSlot word_line_number("NR");
  std::string text;    // the line, copied before LINE is rewritten
  std::string number;  // the line's NR, all 6 bytes

  go_top();
  while (!at_end()) {
    text.assign(line.bytes());
    number.assign(line_number.bytes());
    std::string_view rest = trim_trailing_blanks(text);
    if (!rest.empty()) line.assign_text({});
    // Invariant: rest is empty or ends with a byte other than a blank, so
    // every cut leaves either nothing or a rest with a word in it.
    while (!rest.empty()) {
      std::size_t blank = rest.find(kBlank);
      std::string_view found = rest.substr(0, blank);  // the whole rest without a blank
      rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
      select_area(2);
      append_blank();
      word.assign_text(found.substr(0, kWordWidth));
      word_line_number.assign_text(number);
      select_area(1);
      work_tick();
    }
    skip();
    work_tick();
  }

  close_area();
  erase_file("RECORDS.DBF");
  erase_file("temp1.dbf");
  erase_file("temp2.dbf");
  select_area(2);
  erase_file("word.ntx");
  create_index("word", "word");
}

}  // namespace wrdfrq
