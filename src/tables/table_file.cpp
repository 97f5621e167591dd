/*
 * Serves a table's records by number through two memory buffers, a read-ahead window and a
 * write-behind run. Creating or opening a table must first settle the header length and the record
 * length, because each record offset and buffer size is computed from them. Reads and
 * single-record writes look in the run and the window before they turn to the file. Buffered
 * records leave through one write routine, which marks the table failed on a short write and
 * refuses later ones. Raising an error may run a handler that closes this very table, so several
 * paths test the file or the failed mark again before going on.
 */
#include "tables/table_file.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "files/file_name.h"
#include "tables/store_errors.h"
#include "values/bytes.h"
#include "values/work_poll.h"

namespace wrdfrq {

using namespace table_format;

// --- TableFile -------------------------------------------------------------

TableFile::TableFile(std::unique_ptr<HostFile> file, std::string file_name, OpenMode mode)
    : file_(std::move(file)), file_name_(std::move(file_name)), mode_(mode) {}

TableFile::~TableFile() {
  // Closing is the work area's job; a file still open here (a failed
  // creation or open) is dropped without writing anything.
  file_.reset();
}

std::unique_ptr<TableFile> TableFile::create(std::string_view name, std::vector<Field> fields) {
  const std::string final_name = with_default_extension(name, kTableExtension);
  // Tested before the host file is obtained, so too many fields leave the disk untouched. With 34
  // + 32n bytes, 2046 fields give 65506 and pass; 2047 give 65538 and are refused.
  if (header_length_for(fields.size()) > kMaxHeaderLength) {
    raise_file_error(kTableDriver, generic::kCreate, sub_code::kTooLong, final_name, 0, Offer{});
    return nullptr;
  }

  std::unique_ptr<HostFile> host = obtain_file(kTableDriver, final_name, FileAccess::Create);
  if (!host) return nullptr;

  // The constructor is private, so make_unique cannot be used. From here on each early return
  // destroys the table and drops the host file with it.
  std::unique_ptr<TableFile> table(new TableFile(std::move(host), final_name, OpenMode::Exclusive));
  // Starts at 1 for the deletion flag. The sum is kept in 64 bits and tested after each field, so
  // it cannot wrap before the limit is noticed.
  std::uint64_t record_length = 1;
  for (const Field& field : fields) {
    if (field.type != FieldType::Character && field.type != FieldType::Numeric) {
      raise_file_error(kTableDriver, generic::kCreate, sub_code::kBadType, final_name, 0, Offer{});
      return nullptr;
    }
    // A negative width counts as 0; cast directly it would become a huge unsigned number.
    record_length += static_cast<std::uint64_t>(std::max(field.width, 0));
    if (record_length > kMaxRecordLength) {
      raise_file_error(kTableDriver, generic::kCreate, sub_code::kTooLong, final_name, 0, Offer{});
      return nullptr;
    }
  }
  // Names are normalized before they are stored and encoded, since pairing by name later compares
  // them with a plain inequality.
  for (Field& field : fields) field.name = normalize_field_name(field.name);
  // Must run before the move below: it sets the offsets inside the list as well as giving the
  // record length.
  table->record_length_ = lay_out_fields(fields);
  table->fields_ = std::move(fields);
  table->header_length_ = header_length_for(table->fields_.size());
  table->record_count_ = 0;

  // The whole empty table in one write: header, descriptors, 13, 0, 26.
  encode_header(table->header_, today(), 0, table->header_length_, table->record_length_);
  // One byte more than the header, for the end-of-file mark. Two fields give a header of 98 and an
  // image of 99 bytes: terminator at 96, filler at 97, mark at 98.
  std::string image(table->header_length_ + 1, '\0');
  std::memcpy(image.data(), table->header_.data(), kHeaderSize);
  std::size_t at = kHeaderSize;
  for (const Field& field : table->fields_) {
    DescriptorImage slot = encode_descriptor(field);
    std::memcpy(image.data() + at, slot.data(), kDescriptorSize);
    at += kDescriptorSize;
  }
  image[at++] = kHeaderTerminator;
  image[at++] = kHeaderFiller;
  image[at] = kEndOfFileMark;
  if (!table->write_bytes(0, image.data(), image.size())) return nullptr;
  // True of an empty table; write_record withdraws it at the first record flagged deleted.
  table->no_deleted_record_ = true;
  return table;
}

std::unique_ptr<TableFile> TableFile::open(std::string_view name, OpenMode mode) {
  const std::string final_name = with_default_extension(name, kTableExtension);
  std::unique_ptr<HostFile> host = obtain_file(
      kTableDriver, final_name, mode == OpenMode::Exclusive ? FileAccess::Exclusive : FileAccess::SharedRead);
  if (!host) return nullptr;
  std::unique_ptr<TableFile> table(new TableFile(std::move(host), final_name, mode));
  // The order matters: the descriptor slots are counted from the header length, and the record
  // count is divided by the record length that the descriptors add up to. The record count and
  // record length stored in the header are not used.
  if (!table->read_header() || !table->read_fields()) return nullptr;
  if (!table->refresh_record_count()) return nullptr;
  table->no_deleted_record_ = table->record_count_ == 0;  // an empty table has none
  return table;
}

// Loops until a full header with a known version is read or the answer to the error is something
// other than Retry. A short read is a read error; a full read with an unknown version is
// corruption.
bool TableFile::read_header() {
  for (;;) {
    IoResult got = file_->read_at(0, header_.data(), kHeaderSize);
    if (got.bytes == kHeaderSize) {
      if (known_version(header_[kVersionOffset])) break;
      if (raise_file_error(kTableDriver, generic::kCorruption, sub_code::kCorruption, file_name_, 0,
                           Offer{true, true}) != Answer::Retry)
        return false;
      continue;
    }
    if (raise_file_error(kTableDriver, generic::kRead, sub_code::kRead, file_name_, got.os_code,
                         Offer{true, true}) != Answer::Retry)
      return false;
  }
  // Only the length is taken from the decoded header. The raw image stays in header_, because
  // rewrite_header passes that same image to encode_header.
  header_length_ = decode_header(header_).header_length;
  return true;
}

bool TableFile::read_fields() {
  // Descriptor slots: whole slots only.
  const std::size_t slots = header_length_ > kHeaderSize ? (header_length_ - kHeaderSize) / kDescriptorSize : 0;
  std::vector<std::uint8_t> descriptors(slots * kDescriptorSize);
  for (;;) {
    IoResult got = descriptors.empty() ? IoResult{}
                                       : file_->read_at(kHeaderSize, descriptors.data(), descriptors.size());
    if (got.bytes == descriptors.size()) break;
    // A short read without a host error means the file ends inside its descriptors, which is
    // reported as corruption and not as a read error.
    const bool host_error = got.os_code != 0;
    if (raise_file_error(kTableDriver, host_error ? generic::kRead : generic::kCorruption,
                         host_error ? sub_code::kRead : sub_code::kCorruption, file_name_, got.os_code,
                         Offer{true, true}) != Answer::Retry)
      return false;
  }

  std::vector<Field> fields;
  std::uint64_t record_length = 1;
  for (std::size_t i = 0; i < slots; ++i) {
    const std::uint8_t* slot = descriptors.data() + i * kDescriptorSize;
    // A terminator at the start of a slot ends the list early, so a header may be longer than its
    // fields need.
    if (slot[0] == static_cast<std::uint8_t>(kHeaderTerminator)) break;
    std::optional<Field> field = decode_descriptor(slot);
    if (field) record_length += static_cast<std::uint64_t>(field->width);
    // Tested after each field, so an oversized record is refused at the field that passes the
    // limit. The answer is ignored here: nothing leads to another try.
    if (!field || record_length > kMaxRecordLength) {
      raise_file_error(kTableDriver, generic::kCorruption, sub_code::kCorruption, file_name_, 0,
                       Offer{false, true});
      return false;
    }
    fields.push_back(std::move(*field));
  }
  record_length_ = lay_out_fields(fields);
  fields_ = std::move(fields);
  return true;
}

// Works from the file size, and the division drops the end-of-file mark or a partial last record.
// With a header of 98 and records of 21 bytes, a file of 162 bytes gives 64 / 21 = 3 records.
bool TableFile::refresh_record_count() {
  for (;;) {
    // Tested in each round, because the handler of the error below may have closed the table
    // before answering.
    if (!file_) return false;
    const SizeResult size = file_->size();
    if (size.os_code == os_code::kNone) {
      const std::uint64_t count = size.bytes > header_length_ ? (size.bytes - header_length_) / record_length_ : 0;
      record_count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX));
      return true;
    }
    if (raise_file_error(kTableDriver, generic::kRead, sub_code::kRead, file_name_, size.os_code,
                         Offer{true, true}) != Answer::Retry)
      return false;
  }
}

bool TableFile::write_bytes(std::uint64_t offset, const char* data, std::size_t length) {
  if (failed_ || !file_) return false;
  IoResult done = file_->write_at(offset, data, length);
  // Set before the result is looked at: a short write may still have changed the file, and close
  // decides by this mark whether to commit.
  written_ = true;
  if (done.bytes < length) {
    raise_write_error(done.os_code);
    return false;
  }
  return true;
}

bool TableFile::count_appended_record() {
  // Tested before the increment, which at the largest 32-bit count would wrap to 0. A refusal goes
  // through raise_write_error and so marks the whole table failed.
  if (record_count_ >= largest_record_count_) {
    raise_write_error(os_code::kFileTooLarge);
    return false;
  }
  ++record_count_;
  return true;
}

void TableFile::raise_write_error(int os_code) {
  // Marked first: the handler may close every table before it answers, and
  // a failed file must not be written (or reported) again.
  failed_ = true;
  raise_file_error(kTableDriver, generic::kWrite, sub_code::kWrite, file_name_, os_code, Offer{});
}

bool TableFile::load_window(std::uint32_t first) {
  // The dirty records live only in the window, which is about to be overwritten.
  flush_window();
  if (!file_) return false;  // closed while a write error was handled
  if (!window_) {
    // With records of 100 bytes this is 10485 records. The array is kept from one load to the
    // next, so the capacity is worked out only when there is no window.
    window_capacity_ = static_cast<std::uint32_t>(std::max<std::size_t>(1, kReadAheadBytes / record_length_));
    window_.reset(new char[std::size_t{window_capacity_} * record_length_]);
  }
  // Going on forward reads more each time; a jump reads a little.
  const std::uint32_t small = static_cast<std::uint32_t>(std::max<std::size_t>(1, kFirstLoadBytes / record_length_));
  const bool continues = window_count_ > 0 && first == window_first_ + window_count_;
  // With records of 100 bytes a jump loads 4096 / 100 = 40 records; going on from their end loads
  // 80, then 160, up to the capacity. Records above 4096 bytes start with 1.
  window_load_ = continues ? std::min(window_capacity_, std::max(window_load_, small) * 2)
                           : std::min(window_capacity_, small);
  // Only records that exist in the file are read ahead.
  std::uint32_t wanted = window_load_;
  // With 100 records, a load at 90 is cut to 11. A start beyond the count is not cut; the read
  // itself then shows what the file holds.
  if (first <= record_count_) wanted = std::min(wanted, record_count_ - first + 1);
  // The file must hold what the run would still write there.
  if (run_count_ > 0 && run_first_ < first + wanted && first < run_first_ + run_count_) {
    flush_writes();
    if (!file_) return false;
  }
  // Emptied before the read, so a failed load leaves no record that seems valid.
  window_count_ = 0;
  window_first_ = first;
  const std::size_t bytes = std::size_t{wanted} * record_length_;
  IoResult got = file_->read_at(record_offset(first), window_.get(), bytes);
  // Whole records only. Fewer than wanted is accepted; an error is raised only when not even the
  // first one came.
  window_count_ = static_cast<std::uint32_t>(got.bytes / record_length_);
  check_buffers();
  if (window_count_ > 0) return true;
  raise_file_error(kTableDriver, generic::kRead, sub_code::kRead, file_name_, got.os_code, Offer{});
  return false;
}

// Consists of asserts alone, so it does nothing in a build with NDEBUG.
void TableFile::check_buffers() const {
  assert(window_count_ <= window_capacity_ && run_count_ <= run_capacity_);
  // The dirty span lies within the window.
  assert(dirty_end_ <= dirty_first_ ||
         (window_first_ <= dirty_first_ && dirty_end_ <= window_first_ + window_count_));
  // No record is dirty in both: the run and the dirty span do not meet.
  assert(run_count_ == 0 || dirty_end_ <= dirty_first_ || dirty_end_ <= run_first_ ||
         run_first_ + run_count_ <= dirty_first_);
}

bool TableFile::read_record(std::uint32_t k, char* destination) {
  if (!file_ || k == 0) return false;
  // The run is asked first because its records may not have reached the file yet. The range is
  // tested by subtraction, as first + count could overflow near the largest record number.
  if (run_count_ > 0 && k >= run_first_ && k - run_first_ < run_count_) {
    std::memcpy(destination, run_.get() + std::size_t{k - run_first_} * record_length_, record_length_);
    return true;
  }
  if (window_count_ == 0 || k < window_first_ || k - window_first_ >= window_count_) {
    if (!load_window(k)) return false;
  }
  std::memcpy(destination, window_.get() + std::size_t{k - window_first_} * record_length_, record_length_);
  return true;
}

void TableFile::write_record(std::uint32_t k, const char* source) {
  // Done before the early return, so a dropped write withdraws the mark too. Writing a live record
  // over a deleted one does not bring it back.
  if (source[kDeletionFlagOffset] == kDeletedFlag) no_deleted_record_ = false;
  if (failed_ || !file_ || k == 0) return;
  const bool in_run = run_count_ > 0 && k >= run_first_ && k - run_first_ < run_count_;
  if (!in_run && window_count_ > 0 && k >= window_first_ && k - window_first_ < window_count_) {
    std::memcpy(window_.get() + std::size_t{k - window_first_} * record_length_, source, record_length_);
    if (dirty_end_ <= dirty_first_) {
      dirty_first_ = k;
      dirty_end_ = k + 1;
    } else {
      // The span may take in records that were not changed: after writes to 10 and 15 it is [10,
      // 16), and 11 to 14 go back as the window holds them.
      dirty_first_ = std::min(dirty_first_, k);
      dirty_end_ = std::max(dirty_end_, k + 1);
    }
    check_buffers();
    return;
  }

  if (!run_) {
    run_capacity_ = static_cast<std::uint32_t>(std::max<std::size_t>(1, kWriteBehindBytes / record_length_));
    run_.reset(new char[std::size_t{run_capacity_} * record_length_]);
  }
  // A run of 3 records from 101 is continued only by 104, and only while there is room. A record
  // already in the run is overwritten in place.
  const bool next = run_count_ > 0 && k == run_first_ + run_count_ && run_count_ < run_capacity_;
  if (!in_run && !next) {
    flush_writes();
    // A handler called by the failed flush may have closed the table and freed run_, so nothing
    // may be copied into it.
    if (failed_) return;
    run_first_ = k;
    run_count_ = 0;
  }
  if (!in_run) ++run_count_;
  std::memcpy(run_.get() + std::size_t{k - run_first_} * record_length_, source, record_length_);
  check_buffers();
}

void TableFile::flush_window() {
  if (dirty_end_ <= dirty_first_) return;
  const std::uint32_t first = dirty_first_;
  const std::uint32_t end = dirty_end_;
  // Cleared before the write, so a handler that closes the table meanwhile finds nothing pending.
  // After a failure these changes are given up.
  dirty_first_ = dirty_end_ = 0;
  write_bytes(record_offset(first), window_.get() + std::size_t{first - window_first_} * record_length_,
              std::size_t{end - first} * record_length_);
}

void TableFile::flush_writes() {
  flush_window();
  if (run_count_ == 0) return;
  const std::uint32_t count = run_count_;
  // Cleared first for the same reason as the dirty span. If writing the window failed, write_bytes
  // refuses this run as well.
  run_count_ = 0;
  write_bytes(record_offset(run_first_), run_.get(), std::size_t{count} * record_length_);
}

void TableFile::flush() { flush_writes(); }

// False also means that the table was already held, so only a caller that got true should call
// release_whole.
bool TableFile::hold_whole() {
  if (held_whole_ || !file_ || failed_ || record_count_ == 0) return false;
  const std::size_t bytes = std::size_t{record_count_} * record_length_;
  if (bytes > whole_table_bytes_) return false;
  flush_writes();
  if (!file_ || failed_) return false;
  // Read into a separate array, so a short read leaves the present window usable.
  std::unique_ptr<char[]> whole(new char[bytes]);
  const IoResult got = file_->read_at(record_offset(1), whole.get(), bytes);
  if (got.bytes != bytes) {
    // The error a load of the window raises; afterwards the window loads
    // as always.
    raise_file_error(kTableDriver, generic::kRead, sub_code::kRead, file_name_, got.os_code, Offer{});
    return false;
  }
  window_ = std::move(whole);
  // Capacity and count become the record count, so records appended afterwards fall outside the
  // window and collect in the run.
  window_capacity_ = window_count_ = window_load_ = record_count_;
  window_first_ = 1;
  held_whole_ = true;
  check_buffers();
  return true;
}

void TableFile::release_whole() {
  if (!held_whole_) return;
  held_whole_ = false;
  flush_window();
  // Freed and not just emptied: load_window works out its normal capacity only when window_ is
  // null.
  window_.reset();
  window_capacity_ = window_count_ = window_load_ = 0;
  window_first_ = 0;
}

bool TableFile::read_records(std::uint32_t first, std::uint32_t count, char* destination) {
  if (!file_) return false;
  // The read below bypasses both buffers, so their records must be in the file first. The caller
  // gives a first of at least 1 and room for count records.
  flush_writes();
  if (!file_) return false;
  const std::size_t bytes = std::size_t{count} * record_length_;
  IoResult got = file_->read_at(record_offset(first), destination, bytes);
  if (got.bytes == bytes) return true;
  raise_file_error(kTableDriver, generic::kRead, sub_code::kRead, file_name_, got.os_code, Offer{});
  return false;
}

void TableFile::rewrite_header() {
  flush_writes();
  if (failed_ || !file_) return;
  // With a header of 98 and 3 records of 21 bytes the mark goes to 161 and the file is cut to 162.
  // At the largest count the + 1 wraps to 0, and the k - 1 in record_offset wraps back to the
  // right value.
  const std::uint64_t end = record_offset(record_count_ + 1);
  const char mark = kEndOfFileMark;
  if (!write_bytes(end, &mark, 1)) return;
  if (int os = file_->truncate(end + 1); os != 0) {
    raise_write_error(os);
    return;
  }
  // Records cut away are no longer in the read-ahead window.
  if (window_count_ > 0) {
    // A window of 41 to 80 with 50 records left keeps 10. The flush above emptied the dirty span,
    // so the trim cannot leave it outside the window.
    if (window_first_ > record_count_) window_count_ = 0;
    else window_count_ = std::min(window_count_, record_count_ - window_first_ + 1);
  }
  // The header goes last, after the records and the mark it counts on. It stays pending unless
  // this write succeeds.
  encode_header(header_, today(), record_count_, header_length_, record_length_);
  if (!write_bytes(0, reinterpret_cast<const char*>(header_.data()), kHeaderSize)) return;
  header_pending_ = false;
}

void TableFile::close() {
  if (!file_) return;
  // The file is closed whatever happens below, also when the handler ends
  // the program from inside a write error.
  const ScopeExit release([this] {
    file_.reset();
    window_.reset();
    run_.reset();
    window_count_ = run_count_ = 0;
    window_capacity_ = 0;
    held_whole_ = false;
    dirty_first_ = dirty_end_ = 0;
  });
  if (failed_ || read_only()) return;
  // Needed although rewrite_header flushes too, because records may be changed in place with no
  // header pending.
  flush_writes();
  if (!failed_ && header_pending_) rewrite_header();
  // Without a write there is nothing to commit. The commit comes after the header, so it covers
  // that as well.
  if (!failed_ && written_) {
    if (int os = file_->commit(); os != 0) raise_write_error(os);
  }
}

}  // namespace wrdfrq
