// Line tables and text import: lays out every table of the run from
// structure tables, imports the input text into the base-name table,
// numbers its lines, and copies the lines that hold anything but blanks into
// the line table.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "files/host_files.h"
#include "pipeline/field_slot.h"
#include "pipeline/line_number.h"
#include "pipeline/progress.h"
#include "pipeline/stages.h"
#include "tables/commands.h"
#include "tables/fill_watch.h"
#include "tables/work_area.h"
#include "text/text_transfer.h"
#include "index/index_commands.h"
#include "index/taken_keys.h"
#include "values/value.h"
#include "values/work_poll.h"

namespace wrdfrq {

namespace {

constexpr const char* kLineNumberKey = "nr";
// The line field: 5 + 14 * 256 = 3589 in the line table; the base-name
// table takes 255 + 14 * 256 = 3839 so that longer lines survive there.
constexpr int kLineWidthLow = 5;
constexpr int kLineWidthHigh = 14;
constexpr int kWideLineWidthLow = 255;
constexpr int kNumberWidth = 6;
constexpr int kBlankWidth = 3;
constexpr int kWordWidth = 50;
constexpr int kStopWordWidth = 40;

void describe_field(const char* name, const char* type, int width, int high_width = 0) {
  append_blank();
  assign("FIELD_NAME", text_value(name));
  assign("FIELD_TYPE", text_value(type));
  assign("FIELD_LEN", whole_value(width));
  if (high_width != 0) assign("FIELD_DEC", whole_value(high_width));
}

void delete_all_and_pack() {
  evaluate_over_table([] { delete_record(); });
  pack();
}

// The tables of the run, each created from a structure table.
void lay_out_tables(const std::string& base_name) {
  select_area(1);
  erase_file("tempstru.dbf");
  create_structure_table("tempstru");
  use_table("tempstru");
  describe_field("line", "C", kLineWidthLow, kLineWidthHigh);
  describe_field("nr", "C", kNumberWidth);

  erase_file("records.dbf");
  create_from_structure("records", "tempstru");
  use_table("records");
  erase_file("tempstru.dbf");

  erase_file("temp2.dbf");
  copy_structure("temp2");
  use_table("temp2");  // on the record that describes LINE
  assign("FIELD_LEN", whole_value(kWideLineWidthLow));
  close_area();

  erase_file(base_name + ".dbf");
  create_from_structure(base_name, "temp2");
  use_table(base_name);

  select_area(2);
  use_table("records");
  erase_file("temp1.dbf");
  copy_structure("temp1");
  use_table("temp1");
  delete_all_and_pack();
  describe_field("NR", "C", kNumberWidth);
  describe_field("blank", "C", kBlankWidth);
  describe_field("WORD", "C", kWordWidth);
  close_area();

  erase_file("words.dbf");
  create_from_structure("words", "temp1");

  if (file_exists("stopword.txt")) {
    use_table("temp1");
    delete_all_and_pack();
    describe_field("Stopword", "C", kStopWordWidth);
    erase_file("stopword.dbf");
    create_from_structure("stopword", "temp1");
  }
  use_table("words");
  erase_file("temp1.dbf");
}

// Whether the base-name table is the text as imported, every line numbered
// in order as it came, with no error since: then the text, while it stays
// as it was (its stamp), stands for the table's records but for NR, which
// is the line's number.
struct ImportedText {
  bool numbered_as_imported = false;
  std::optional<FileStamp> stamp;  // the text's, before it was read

  bool stands_for_table(const std::string& text_name) const {
    return numbered_as_imported && stamp && file_system().stamp(text_name) == stamp;
  }
};

ImportedText import_and_number(const std::string& base_name) {
  select_area(1);
  // The field's two positions after the number stay blank.
  FieldSlot number("NR");
  std::array<char, kLineNumberWidth> number_text;
  auto assign_number = [&](std::int64_t line) { number.assign_text(line_number_text(line, number_text)); };

  // Each line is numbered as it is imported, before its record is first
  // written, so the table is written once; the file is the same as after an
  // import followed by a numbering pass. Should the import not have numbered
  // every record, that pass runs. The numbers are taken as keys of the
  // line-number index on the way, so that its build need not read every
  // record back; it does when they cannot stand for the table.
  std::int64_t numbered = 0;
  ntx::TakenKeys taken(kLineNumberKey);
  ImportedText imported{false, file_system().stamp(base_name + ".txt")};
  FillWatch lines(work_areas().current());
  import_text(base_name + ".txt", [&] {
    assign_number(++numbered);
    taken.take();
    lines.appended(work_areas().current());
  });
  if (numbered != static_cast<std::int64_t>(record_count())) {
    go_top();
    std::int64_t counter = 0;
    while (!at_end()) {
      assign_number(++counter);
      skip();
      work_tick();
    }
  }
  erase_file("nr.ntx");
  create_index("nr", kLineNumberKey, taken);
  go_top();
  imported.numbered_as_imported =
      lines.covers(work_areas().current()) && numbered == static_cast<std::int64_t>(record_count());
  return imported;
}

// The blank lines noted while they are appended: at most this many record
// numbers (4 MB) are kept; a text with more searches the table instead.
constexpr std::size_t kMostNotedBlankLines = std::size_t{1} << 20;
// Each noted blank line is reached by its number, which reads and writes
// back a few kB of its own; more than one line in this many, and a pass
// over the table in large blocks costs less.
constexpr std::uint32_t kDenseBlankLines = 16;

// Copies the lines into the narrower line table and drops the blank ones.
// A line counts as blank only when all of it is blank, so that words after
// a long run of leading blanks still reach the count.
//
// Each line is looked at as it is appended, cut to the line table's width,
// and the blank ones are noted, so that dropping them needs no pass over
// the whole table (none at all when there is no blank line). The notes
// stand for the table only when they cover it (the table filled from empty
// as FillWatch sees it, every record looked at) and were not too many to
// keep; otherwise, and when blank lines are dense, the table is searched as
// before.
//
// Where the text stands for the base-name table (ImportedText) the lines are
// read from the text again, a tenth of the table's size, each numbered as
// the import numbered it; the records are those the table would give.
void copy_non_blank_lines(const std::string& base_name, const ImportedText& imported) {
  use_table("records");
  const std::string text_name = base_name + ".txt";
  const bool from_text = imported.stands_for_table(text_name);
  FieldSlot line("LINE");
  FieldSlot number("NR");
  std::array<char, kLineNumberWidth> number_text;
  std::int64_t copied = 0;
  // Looked at from the front: a line that is not blank shows it at once.
  auto blank = [&line] { return line.bytes().find_first_not_of(' ') == std::string_view::npos; };

  FillWatch fill(work_areas().current());
  bool noting = fill.from_empty();
  std::vector<std::uint32_t> blank_records;
  auto after_each_line = [&] {
    // The same number the import gave the line, also where the table's
    // records come after all (the text would not open).
    if (from_text) number.assign_text(line_number_text(++copied, number_text));
    if (!noting) return;
    if (!fill.appended(work_areas().current())) {
      noting = false;
    } else if (blank()) {
      if (blank_records.size() < kMostNotedBlankLines) {
        blank_records.push_back(fill.told());
      } else {
        noting = false;
      }
    }
    if (!noting) std::vector<std::uint32_t>().swap(blank_records);
  };
  if (from_text) {
    append_from_table_by_its_text(base_name, text_name, after_each_line);
  } else {
    append_from(base_name, after_each_line);
  }

  const bool sound = noting && fill.covers(work_areas().current());
  if (sound && blank_records.size() <= fill.told() / kDenseBlankLines) {
    for (std::uint32_t record : blank_records) {
      go_to(record);
      delete_record();
      work_tick();
    }
  } else {
    go_top();
    evaluate_over_table([] { delete_record(); }, blank);
  }
  pack();
}

}  // namespace

void import_lines(const std::string& base_name) {
  // The text read, then the line table filled with as many lines: a half
  // each. The line-number index, laid from the numbers taken, is a small
  // part.
  bool copying = false;
  std::uint32_t lines = 0;
  StageProgress progress(
      "importing",
      [&copying, &lines, text_read = files_read({base_name + ".txt"})] {
        if (!copying) return 0.5 * text_read();
        const WorkArea* line_table = work_areas().area(1);
        const double filled = lines == 0 || line_table == nullptr
                                  ? 1.0
                                  : std::min(1.0, static_cast<double>(line_table->record_count()) / lines);
        return 0.5 + 0.5 * filled;
      },
      {0.05});
  lay_out_tables(base_name);
  const ImportedText imported = import_and_number(base_name);
  lines = record_count();
  copying = true;
  copy_non_blank_lines(base_name, imported);
}

}  // namespace wrdfrq
