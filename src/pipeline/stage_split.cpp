// Word splitting: every line of the line table into one words-table record
// per word occurrence, then the line table erased and the words indexed.
//
// A line is cut into words by the one rule of values/word_cutting.h. The
// words of a line are read from a copy of its words (LINE up to its
// trailing blanks) instead of rewriting the 3589-byte field once per word;
// LINE gets once, before the first word is appended, the value the cutting
// leaves, all blanks.
//
// Each word's record is appended in one command with its two fields; the
// word index is laid from the words taken as they are appended, so that its
// build does not read the words table back.
#include <array>

#include "index/index_commands.h"
#include "index/taken_keys.h"
#include "pipeline/field_slot.h"
#include "pipeline/progress.h"
#include "pipeline/stages.h"
#include "tables/commands.h"
#include "values/value.h"
#include "values/word_cutting.h"
#include "values/work_poll.h"

namespace wrdfrq {

namespace {

constexpr const char* kWordKey = "word";

}  // namespace

void split_words() {
  // The word index, laid from the words taken, takes about a third of the
  // time of the lines' walk before it.
  StageProgress progress("splitting", records_passed(1), {0.25});
  FieldSlot line("LINE");
  FieldSlot line_number("NR");
  FieldSlot word("WORD");
  FieldSlot word_line_number("NR");
  std::string text;    // the line's words, copied before LINE is rewritten
  std::string number;  // the line's NR, all 6 bytes

  go_top();
  select_area(2);
  ntx::TakenKeys taken(kWordKey, ntx::TakenKeys::Runs::AsBuild);
  select_area(1);
  while (!at_end()) {
    text.assign(trim_trailing_blanks(line.bytes()));
    number.assign(line_number.bytes());
    if (!text.empty()) {
      // Only the words are blanked: the rest of LINE is blank already.
      line.blank_text(text.size());
      // The words go to area 2, which stays current for the whole line.
      select_area(2);
      const int word_field = word.character_field();
      const int number_field = word_line_number.character_field();
      std::array<FieldText, 2> fields{{{word_field, {}}, {number_field, number}}};
      cut_words(text, [&](std::string_view found) {
        if (word_field >= 0 && number_field >= 0) {
          fields[0].text = found;
          append_record(fields);
        } else {
          // Not the words table's layout: the same steps one by one, each
          // raising what it raises.
          append_blank();
          word.assign_text(found);
          word_line_number.assign_text(number);
        }
        taken.take();
        work_tick();
      });
      select_area(1);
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
  create_index(kWordKey, kWordKey, taken);
}

}  // namespace wrdfrq
