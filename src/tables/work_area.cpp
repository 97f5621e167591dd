#include "tables/work_area.h"

#include <cassert>
#include <cstring>
#include <exception>

#include "tables/controlling_index.h"
#include "tables/field_values.h"
#include "tables/store_errors.h"
#include "tables/table_file.h"
#include "values/bytes.h"
#include "values/work_poll.h"

namespace wrdfrq {

using table_format::kDeletedFlag;
using table_format::kDeletionFlagOffset;

// Invariants: `record` always holds L bytes; on the phantom record (not
// positioned) it is the blank record and buffer_valid is true; `changed`
// implies positioned; `appended` implies changed.
struct WorkArea::Impl {
  std::uint16_t number = 0;
  std::uint64_t open_generation = 0;
  std::uint64_t revisions = 0;
  std::string alias;
  std::unique_ptr<TableFile> table;
  std::unique_ptr<ControllingIndex> index;
  std::string record;
  std::string blank;
  std::uint32_t record_number = 1;
  bool bof = true;
  bool eof = true;
  bool found = false;
  bool positioned = false;
  bool buffer_valid = true;
  bool changed = false;
  bool appended = false;
  bool closed = false;

  void to_phantom() {
    record_number = table->record_count() + 1;
    eof = bof = true;
    positioned = false;
    record = blank;
    buffer_valid = true;
    check();
  }

  // The invariants above, checked where the cursor moves or a record is read
  // or changed; a closed area (closed while an error was handled) holds none.
  void check() const {
    if (closed) return;
    assert(record.size() == blank.size());
    assert(positioned || (buffer_valid && record == blank));
    assert(!changed || positioned);
    assert(!appended || changed);
  }
};

namespace {
std::uint64_t g_open_generation = 0;
}  // namespace

WorkArea::WorkArea(std::uint16_t number, std::unique_ptr<TableFile> table, std::string alias)
    : impl_(std::make_unique<Impl>()) {
  impl_->number = number;
  impl_->open_generation = ++g_open_generation;
  impl_->alias = std::move(alias);
  impl_->table = std::move(table);
  impl_->blank.assign(impl_->table->record_length(), ' ');
  impl_->to_phantom();
}

WorkArea::~WorkArea() = default;

std::uint16_t WorkArea::number() const { return impl_->number; }
const std::string& WorkArea::alias() const { return impl_->alias; }
const std::string& WorkArea::file_name() const { return impl_->table->file_name(); }
const std::vector<Field>& WorkArea::fields() const { return impl_->table->fields(); }

int WorkArea::field_index(std::string_view name) const {
  const std::string wanted = ascii_upper(name);
  const std::vector<Field>& list = fields();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].name == wanted) return static_cast<int>(i);
  return -1;
}

std::uint32_t WorkArea::record_length() const { return impl_->table->record_length(); }
std::uint32_t WorkArea::header_length() const { return impl_->table->header_length(); }
bool WorkArea::read_only() const { return impl_->table->read_only(); }
std::uint64_t WorkArea::open_generation() const { return impl_->open_generation; }
std::uint64_t WorkArea::revisions() const { return impl_->revisions; }

std::uint32_t WorkArea::record_number() const { return impl_->record_number; }
std::uint32_t WorkArea::record_count() const { return impl_->table->record_count(); }
bool WorkArea::eof() const { return impl_->eof; }
bool WorkArea::bof() const { return impl_->bof; }
bool WorkArea::found() const { return impl_->found; }
void WorkArea::set_found(bool found) { impl_->found = found; }
bool WorkArea::positioned() const { return impl_->positioned; }
bool WorkArea::record_changed() const { return impl_->changed; }
bool WorkArea::record_appended() const { return impl_->appended; }
bool WorkArea::closed() const { return impl_->closed; }
TableFile& WorkArea::table() { return *impl_->table; }
const TableFile& WorkArea::table() const { return *impl_->table; }
ControllingIndex* WorkArea::controlling_index() const { return impl_->index.get(); }

void WorkArea::set_controlling_index(std::unique_ptr<ControllingIndex> index) {
  impl_->index = std::move(index);
}

void WorkArea::go_top() {
  write_back();
  if (impl_->closed) return;
  if (impl_->index) {
    impl_->index->go_top(*this);
  } else {
    go_to(1);
  }
}

void WorkArea::skip(int n) {
  write_back();
  if (impl_->closed) return;
  if (impl_->index) {
    impl_->index->skip(*this, n);
    if (n > 0) impl_->bof = false;
    return;
  }
  const std::int64_t target = std::int64_t{impl_->record_number} + n;
  if (target < 1) {
    go_to(1);
    impl_->bof = true;  // a move that ended before the first record
    return;
  }
  go_to(target > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(target));
  if (n > 0) impl_->bof = false;
}

namespace {
bool g_shortcuts_allowed = true;
}  // namespace

void WorkArea::allow_shortcuts(bool allowed) { g_shortcuts_allowed = allowed; }
bool WorkArea::shortcuts_allowed() { return g_shortcuts_allowed; }

bool WorkArea::skip_at_hand() {
  Impl& s = *impl_;
  if (!g_shortcuts_allowed || s.closed || s.changed || !s.positioned || !s.index) return false;
  if (!s.index->skip_at_hand(*this)) return false;
  s.bof = false;
  return true;
}

bool WorkArea::walks_at_hand() const {
  const Impl& s = *impl_;
  return g_shortcuts_allowed && !s.closed && !s.changed && s.positioned && !s.buffer_valid &&
         work_areas().current() == this;
}

std::uint64_t WorkArea::skip_at_hand_while(int field, std::string_view bytes) {
  StoreBusy busy;  // a handler called by the tick may close this area: it stays valid until we leave
  // Each step ends in go_to, which leaves the beginning-of-table flag false.
  return impl_->index ? impl_->index->skip_at_hand_while(*this, field, bytes) : 0;
}

void WorkArea::go_to(std::uint32_t n) {
  write_back();
  Impl& s = *impl_;
  if (s.closed) return;
  // A table opened shared (read-only) may have grown since it was opened.
  if (s.table->read_only() && n > s.table->record_count()) s.table->refresh_record_count();
  if (n >= 1 && n <= s.table->record_count()) {
    s.record_number = n;
    s.eof = s.bof = false;
    s.positioned = true;
    s.buffer_valid = false;  // read when a value is first needed
  } else {
    s.to_phantom();
  }
  s.found = false;
  assert(!s.positioned || (s.record_number >= 1 && s.record_number <= s.table->record_count()));
}

void WorkArea::step_to(std::uint32_t n) {
  Impl& s = *impl_;
  if (s.changed || s.closed || n == 0 || n > s.table->record_count()) {
    go_to(n);
    return;
  }
  // What go_to sets for a record of the table.
  s.record_number = n;
  s.eof = s.bof = false;
  s.positioned = true;
  s.buffer_valid = false;
  s.found = false;
}

void WorkArea::go_phantom() {
  write_back();
  if (impl_->closed) return;
  impl_->to_phantom();
  impl_->found = false;
}

namespace {
// Reads the current record into the buffer when it has not been read yet.
template <class State>
void ensure_read(State& s) {
  if (s.buffer_valid || !s.positioned || s.closed) return;
  if (!s.table->read_record(s.record_number, s.record.data())) s.record = s.blank;
  s.buffer_valid = true;
  s.check();
}
}  // namespace

bool WorkArea::deleted() {
  ensure_read(*impl_);
  return impl_->positioned && impl_->record[kDeletionFlagOffset] == kDeletedFlag;
}

std::string_view WorkArea::record_image() {
  ensure_read(*impl_);
  return impl_->record;
}

std::string_view WorkArea::field_bytes(int index) {
  Impl& s = *impl_;
  // A record not yet read whose field is the controlling key: the key holds
  // the field's stored bytes, so the record need not be read for them.
  if (!s.buffer_valid && s.positioned && !s.closed && s.index) {
    std::string_view from_key;
    if (s.index->current_key_field(*this, index, from_key)) return from_key;
  }
  ensure_read(s);
  const Field& field = fields()[static_cast<std::size_t>(index)];
  return std::string_view(impl_->record).substr(static_cast<std::size_t>(field.offset),
                                                 static_cast<std::size_t>(field.width));
}

Value WorkArea::read_field(int index) {
  return decode_field(fields()[static_cast<std::size_t>(index)], field_bytes(index));
}

namespace {
// The first change of a record that was not appended lets the index note
// its key as it still is, and counts as a revision.
template <class State>
void mark_changed(WorkArea& area, State& s) {
  if (s.changed) return;
  if (!s.appended) {
    ++s.revisions;
    if (s.index) s.index->note_key(area);
  }
  s.changed = true;
  s.check();
}
}  // namespace

bool WorkArea::assign_field(int index, const Value& value) {
  Impl& s = *impl_;
  if (s.closed) return false;
  ensure_read(s);
  if (!s.positioned) return true;  // the phantom record takes nothing
  mark_changed(*this, s);
  const Field& field = fields()[static_cast<std::size_t>(index)];
  switch (encode_field(field, value, s.record.data() + field.offset)) {
    case StoreOutcome::Stored:
      return true;
    case StoreOutcome::TooWide:
      raise_operation_error(kTableDriver, generic::kDataWidth, sub_code::kDataWidth, field.name,
                            Offer{false, true});
      break;
    case StoreOutcome::WrongType:
      raise_operation_error(kTableDriver, generic::kDataType, sub_code::kDataType, field.name,
                            Offer{false, true});
      break;
  }
  // After the default answer the assignment counts as done, unless the
  // work area was closed while the error was handled.
  return !s.closed;
}

bool WorkArea::assign_text(int index, std::string_view text) {
  const Field& field = fields()[static_cast<std::size_t>(index)];
  if (field.type != FieldType::Character) return assign_field(index, Value(std::string(text)));
  // What assign_field does with a text, which cannot fail here.
  Impl& s = *impl_;
  if (s.closed) return false;
  ensure_read(s);
  if (!s.positioned) return true;
  mark_changed(*this, s);
  store_text(field, text, s.record.data() + field.offset);
  return true;
}

bool WorkArea::assign_whole(int index, std::int64_t number) {
  const Field& field = fields()[static_cast<std::size_t>(index)];
  Impl& s = *impl_;
  char digits[20];  // the lowest first
  int count = 0;
  if (g_shortcuts_allowed && field.type == FieldType::Numeric && field.decimals == 0 && number >= 0) {
    for (auto rest = static_cast<std::uint64_t>(number);; rest /= 10) {
      digits[count++] = static_cast<char>('0' + rest % 10);
      if (rest < 10) break;
    }
  }
  if (count == 0 || count > field.width || s.closed) return assign_field(index, Value(Number::whole_number(number)));
  // What assign_field does with such a number, which cannot fail here.
  ensure_read(s);
  if (!s.positioned) return true;
  mark_changed(*this, s);
  char* out = s.record.data() + field.offset;
  const int lead = field.width - count;
  std::memset(out, ' ', static_cast<std::size_t>(lead));
  for (int i = 0; i < count; ++i) out[lead + i] = digits[count - 1 - i];
  return true;
}

bool WorkArea::blank_text(int index, std::size_t text_length) {
  Impl& s = *impl_;
  const Field& field = fields()[static_cast<std::size_t>(index)];
  const std::size_t width = static_cast<std::size_t>(field.width);
  if (!g_shortcuts_allowed || field.type != FieldType::Character || s.closed || !s.positioned ||
      !s.buffer_valid || s.changed || text_length > width)
    return assign_text(index, {});
  char* bytes = s.record.data() + field.offset;
  assert(trim_trailing_blanks(std::string_view(bytes, width)).size() <= text_length);
  mark_changed(*this, s);
  std::memset(bytes, ' ', text_length);
  return true;
}

void WorkArea::put_record_image(std::string_view image) {
  Impl& s = *impl_;
  if (s.closed) return;
  ensure_read(s);
  if (!s.positioned) return;
  mark_changed(*this, s);
  std::memcpy(s.record.data(), image.data(), std::min(image.size(), s.record.size()));
}

namespace {
void refuse_write(TableFile& table) {
  raise_file_error(kTableDriver, generic::kWriteNotAllowed, sub_code::kWriteNotAllowed,
                   table.file_name(), 0, Offer{});
}
}  // namespace

void WorkArea::append_blank() { append_laying(impl_->blank.data()); }

void WorkArea::append_image(std::string_view image) {
  if (g_shortcuts_allowed && image.size() == impl_->record.size()) {
    // Not appended: the image goes where the two steps would put it.
    if (!append_laying(image.data())) put_record_image(image);
    return;
  }
  append_blank();
  put_record_image(image);
}

bool WorkArea::append_laying(const char* record) {
  write_back();
  Impl& s = *impl_;
  if (s.closed) return false;
  if (s.table->read_only()) {
    refuse_write(*s.table);
    return false;
  }
  if (!s.table->count_appended_record() || s.closed) return false;
  std::memcpy(s.record.data(), record, s.record.size());  // L bytes
  s.record_number = s.table->record_count();
  s.appended = s.changed = true;
  s.table->mark_header_pending();
  s.positioned = s.buffer_valid = true;
  s.eof = s.bof = s.found = false;
  s.check();
  return true;
}

void WorkArea::append_record(std::span<const FieldText> texts) {
  append_blank();
  Impl& s = *impl_;
  // The blank record just appended is current, read and changed: a text
  // goes straight into its character field, as assign_text would put it.
  // The field is still blank there the first time it is given, so only the
  // text's bytes are copied; a field given again is laid whole.
  const bool appended = s.appended && !s.closed;
  std::uint64_t given = 0;  // fields 0..63 given a text so far
  for (const FieldText& text : texts) {
    const Field& field = fields()[static_cast<std::size_t>(text.field)];
    if (appended && field.type == FieldType::Character) {
      const std::uint64_t bit = text.field < 64 ? std::uint64_t{1} << text.field : 0;
      if (bit != 0 && (given & bit) == 0) {
        given |= bit;
        const std::size_t kept = std::min(text.text.size(), static_cast<std::size_t>(field.width));
        if (kept > 0) std::memcpy(s.record.data() + field.offset, text.text.data(), kept);
      } else {
        store_text(field, text.text, s.record.data() + field.offset);
      }
    } else {
      assign_text(text.field, text.text);
    }
  }
}

void WorkArea::delete_record() {
  Impl& s = *impl_;
  if (s.closed) return;
  ensure_read(s);
  if (!s.positioned) return;
  mark_changed(*this, s);
  s.record[kDeletionFlagOffset] = kDeletedFlag;
}

// Asked at every move: the test is kept apart from the writing so that it
// is laid into the moves.
void WorkArea::write_back() {
  if (impl_->changed && !impl_->closed) write_back_changed();
}

void WorkArea::write_back_changed() {
  Impl& s = *impl_;
  // Cleared before the write: a handler that closes this area while a write
  // error is reported must not write the record a second time.
  s.changed = false;
  const bool was_appended = s.appended;
  s.appended = false;
  if (s.table->read_only()) {
    refuse_write(*s.table);
    return;
  }
  s.table->write_record(s.record_number, s.record.data());
  if (was_appended) s.table->mark_header_pending();
  if (s.index && !s.closed) s.index->upkeep(*this, was_appended);
}

void WorkArea::pack() {
  Impl& s = *impl_;
  if (s.closed) return;
  if (s.table->read_only()) {
    refuse_write(*s.table);
    return;
  }
  write_back();
  if (s.closed) return;
  ++s.revisions;
  TableFile& table = *s.table;
  const std::uint32_t count = table.record_count();
  std::uint32_t kept = count;
  // With no record flagged deleted the pass would read every record and
  // write none: it is left out.
  if (!table.holds_no_deleted_record()) {
    std::string scratch(table.record_length(), ' ');
    kept = 0;
    // Each kept record moves at most once, down to its new place; records
    // already in place are not written.
    for (std::uint32_t i = 1; i <= count; ++i) {
      work_tick();
      if (s.closed) return;
      if (!table.read_record(i, scratch.data())) return;
      if (scratch[kDeletionFlagOffset] == kDeletedFlag) continue;
      ++kept;
      if (kept != i) table.write_record(kept, scratch.data());
    }
    table.note_no_deleted_record();
  }
  if (kept != count) {
    table.set_record_count(kept);
    table.rewrite_header();
  }
  go_to(1);
  if (s.index && !s.closed) s.index->rebuild(*this);
  go_top();
}

void WorkArea::read_records(std::uint32_t first, std::uint32_t count, char* destination) {
  if (impl_->closed || count == 0) return;
  impl_->table->read_records(first, count, destination);
}

void WorkArea::close() {
  Impl& s = *impl_;
  if (s.closed) return;
  // Every step runs even when an earlier one ends the program; the first
  // such end is passed on afterwards.
  std::exception_ptr first_error;
  try {
    write_back();
  } catch (...) {
    first_error = std::current_exception();
  }
  std::unique_ptr<ControllingIndex> index = std::move(s.index);
  if (index) {
    try {
      index->close();
    } catch (...) {
      if (!first_error) first_error = std::current_exception();
    }
  }
  s.closed = true;
  try {
    s.table->close();
  } catch (...) {
    if (!first_error) first_error = std::current_exception();
  }
  s.positioned = false;
  s.eof = s.bof = true;
  if (index && !first_error && !s.table->failed()) index->table_closed(s.table->file_name());
  if (first_error) std::rethrow_exception(first_error);
}

}  // namespace wrdfrq
