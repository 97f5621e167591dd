// Work areas: numbered slots (1..65534) that each hold one open table with
// its record cursor, one of them current. The registry is program-wide:
// WorkAreas, below, written in work_areas.cpp; the work area itself in
// work_area.cpp.
//
// This header is the table store's face to the index store, the text
// transfer and the stages. The layout of the table file itself is described
// in table_file_format.h.
//
// Re-entry. Every error the store raises goes to the error handler, and the
// handler may come back into the store before it answers: the message box
// waits for a key while the program's cancel ends the run, and ending the
// run closes every table. So a table operation can find, when its raise
// returns or unwinds, that its own work area (or another it holds) was
// closed underneath it. Three things contain that:
// - StoreBusy (store_errors.h), alive while an error is handed over and
//   while a composite command (a pack, a transfer, a walk over a table)
//   runs: while any is alive, a closed work area is not destroyed but moved
//   to the retired list of WorkAreas, so no code still on the stack holds a
//   freed area; the list is emptied at the next close or open when nothing
//   is busy.
// - `closed` on the work area, and a null file in TableFile, TextTable and
//   the index file: set as the close begins, so every operation that
//   resumes after a raise checks it and stops instead of writing to a file
//   that is gone. Closing twice is harmless.
// - A file that failed a write is marked before the error is raised, so a
//   close from inside the handler neither writes it nor reports it again.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tables/field.h"
#include "values/value.h"

namespace wrdfrq {

class ControllingIndex;
class TableFile;

inline constexpr std::uint16_t kMaxWorkArea = 65534;

class WorkArea {
 public:
  WorkArea(std::uint16_t number, std::unique_ptr<TableFile> table, std::string alias);
  ~WorkArea();

  std::uint16_t number() const;
  const std::string& alias() const;
  const std::string& file_name() const;  // final form, extension included
  const std::vector<Field>& fields() const;
  int field_index(std::string_view name) const;  // letter case ignored; -1 if none
  std::uint32_t record_length() const;           // L, deletion flag included
  std::uint32_t header_length() const;           // H
  bool read_only() const;
  // A number that every opening of a table in a work area takes anew, never
  // the same twice in a run: what is cached about a table is keyed on it, as
  // a table opened later may be given the very address of a closed one.
  std::uint64_t open_generation() const;
  // How often a record already in the table has begun to change (a pack
  // counts too); filling a record just appended does not count.
  std::uint64_t revisions() const;

  // Cursor.
  std::uint32_t record_number() const;
  std::uint32_t record_count() const;
  bool eof() const;
  bool bof() const;
  bool found() const;
  void set_found(bool found);
  bool positioned() const;
  void go_top();           // through the controlling index when there is one
  void skip(int n = 1);    // likewise
  // skip(1) where the controlling index has the next entry at hand (see
  // ControllingIndex::skip_at_hand) and the current record is unchanged, so
  // that there is nothing to write back: the same move, which can raise
  // nothing. False, with nothing done, where that does not hold.
  bool skip_at_hand();
  // Whether the shortcuts of a work area may be taken: the steps at hand,
  // blank_text's writing of the text's bytes and a copy's table held whole
  // (copy_reads_table_whole, transfer.h) only. On, unless a test compares
  // them with the general way, which false leaves everything to.
  static void allow_shortcuts(bool allowed);
  static bool shortcuts_allowed();
  // skip_at_hand() and work_tick(), again and again, for as long as the
  // current record's field `field` holds `bytes` as the controlling index's
  // key holds it (ControllingIndex::skip_at_hand_from; the record itself
  // not read) and this area stays current and open; the steps taken. What
  // is left of a run of equal keys is for skip().
  std::uint64_t skip_at_hand_while(int field, std::string_view bytes);
  // The area's own part of a step at hand: allowed, open, current, on a
  // record that is neither changed (nothing to write back) nor read (its
  // fields come from the key).
  bool walks_at_hand() const;
  void go_to(std::uint32_t n);  // by record number: write back, then position
  // go_to(n) for a walk's step at hand: with the current record unchanged
  // and n a record of the table, only the cursor moves; else go_to(n).
  void step_to(std::uint32_t n);
  void go_phantom();            // write back, then the phantom record

  // The current record.
  bool deleted();                               // false on the phantom record
  std::string_view record_image();              // L bytes, deletion flag first
  std::string_view field_bytes(int index);      // the stored bytes of one field
  Value read_field(int index);
  // Stores a value (raising width/type errors through the handler); false
  // when the assignment failed.
  bool assign_field(int index, const Value& value);
  // The same with a text, which a character field takes without passing
  // through a value.
  bool assign_text(int index, std::string_view text);
  // The same with a whole number. Where the field is numeric without
  // decimals and the number is not negative and fits its width (shortcuts
  // allowed), the digits are laid right-aligned after blanks, as the
  // encoding lays them, without a value in between; otherwise through
  // assign_field, which raises the width error.
  bool assign_whole(int index, std::int64_t number);
  // assign_text(index, {}) where the field's bytes from `text_length` on
  // are known to be blanks: a trim of the field found them so in the record
  // as it is in the buffer, unchanged since. Where the record is read and
  // unchanged and the field is a character field, only the bytes before
  // `text_length` are written; otherwise assign_text(index, {}).
  bool blank_text(int index, std::size_t text_length);
  void put_record_image(std::string_view image);  // whole-record copy into the buffer
  void append_blank();
  // append_blank, then put_record_image(image). An image of the whole
  // record is laid in place of the blank record, which it would replace
  // byte for byte anyway; any other image, or with shortcuts off, goes the
  // two steps.
  void append_image(std::string_view image);
  // Append blank followed by assigning each text to its field, in one step
  // (a words table gets a record per word this way).
  void append_record(std::span<const FieldText> texts);
  void delete_record();
  void write_back();
  bool record_changed() const;
  bool record_appended() const;

  // Whole-table operations.
  void pack();
  // Records [first, first + count) as raw L-byte images, read straight from
  // the table file in large blocks (pending writes are flushed first).
  void read_records(std::uint32_t first, std::uint32_t count, char* destination);

  // The controlling index (none after opening).
  ControllingIndex* controlling_index() const;
  void set_controlling_index(std::unique_ptr<ControllingIndex> index);
  // Closes the index and the table (pending changes written, file committed).
  void close();
  bool closed() const;

  TableFile& table();
  const TableFile& table() const;

 private:
  [[gnu::noinline]] void write_back_changed();
  // append_blank with `record` (L bytes) laid as the new record; false when
  // nothing was appended (the area closed, the table read-only or full).
  bool append_laying(const char* record);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The registry (work_areas.cpp).
class WorkAreas {
 public:
  std::uint16_t current_number() const;
  // Null when empty. Inline: a walk asks for the current area at every record.
  WorkArea* current() { return area(current_); }
  WorkArea* area(std::uint16_t number) {
    return number == 0 || number >= areas_.size() ? nullptr : areas_[number].get();
  }
  std::uint16_t first_free() const;
  void select(std::uint16_t number);     // 0: the first free area
  // Digits select by number, "A".."K" by letter, otherwise an alias.
  void select(std::string_view text);
  // Installs an opened or created table in the current area (registering
  // the alias when one is given); false after an alias error (the table is
  // closed again).
  bool install(std::unique_ptr<TableFile> table, bool with_alias);
  void close_current();
  void close_all();
  // Closes the table of one work area (empty afterwards); the current
  // number does not change.
  void close_area(std::uint16_t number);

 private:
  void free_retired_if_idle();

  std::uint16_t current_ = 1;
  std::vector<std::unique_ptr<WorkArea>> areas_;  // index = number; [0] unused
  // Closed areas kept alive while store code that may still refer to them
  // is on the stack (see StoreBusy); freed when nothing is busy.
  std::vector<std::unique_ptr<WorkArea>> retired_;
};

// The program-wide registry. Inline: a walk asks for it at every record.
inline WorkAreas& work_areas() {
  static WorkAreas registry;
  return registry;
}

}  // namespace wrdfrq
