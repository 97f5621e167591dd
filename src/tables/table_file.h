// TableFile owns the open host file of a table (its layout is named and
// encoded in table_file_format.h). It reads and writes whole records by
// number and keeps the header; the cursor and the record being edited live
// in the work area.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/host_files.h"
#include "tables/field.h"
#include "tables/table_file_format.h"

namespace wrdfrq {

enum class OpenMode { Exclusive, SharedReadOnly };

// An open table file.
//
// Buffers (invisible from outside). Two of them, each about 1 MB:
// - The window holds consecutive records as they are now. A read outside it
//   loads it at that record: a walk that keeps going forward doubles the
//   load up to the whole window, a jump starts again with a few kB, so both
//   sequential and keyed access read little more than they use. A write to
//   a record inside the window changes it there and widens the window's
//   dirty span, written back in one piece when the window moves.
// - The run collects writes to consecutive records outside the window
//   (appends, the kept records of a pack), written in one piece when a write
//   does not continue it or it is full.
// - Held whole (hold_whole), the window is widened to every record of a
//   table of at most kWholeTableBytes and filled in one read: a walk that
//   jumps about the table (a copy in index order) then reads it once. It
//   keeps the window's rules above, and release_whole gives it back.
// No record is dirty in both. Both go to the file before the header is
// rewritten, before read_records and at close, so a later read always sees
// earlier writes and the file on disk at every flush, header rewrite and
// close holds exactly the table's layout.
class TableFile {
 public:
  static constexpr std::size_t kReadAheadBytes = std::size_t{1} << 20;
  static constexpr std::size_t kWriteBehindBytes = std::size_t{1} << 20;
  static constexpr std::size_t kFirstLoadBytes = std::size_t{4} << 10;

  // Creates the file (default extension ".dbf") for the fields given,
  // raising the create errors; null when the creation failed.
  static std::unique_ptr<TableFile> create(std::string_view name, std::vector<Field> fields);
  // Opens and checks the file (default extension ".dbf"); null on failure.
  static std::unique_ptr<TableFile> open(std::string_view name, OpenMode mode);

  ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  const std::string& file_name() const { return file_name_; }
  const std::vector<Field>& fields() const { return fields_; }
  std::uint32_t header_length() const { return header_length_; }
  std::uint32_t record_length() const { return record_length_; }
  std::uint32_t record_count() const { return record_count_; }
  bool read_only() const { return mode_ == OpenMode::SharedReadOnly; }
  bool failed() const { return failed_; }

  // Count after appends (kept in memory until the header is rewritten).
  void set_record_count(std::uint32_t count) { record_count_ = count; }
  // One record more: false, after the write error "file too large", when
  // the count would pass what the header's 4 bytes hold (the records after
  // it could never be counted, nor named by an index).
  bool count_appended_record();
  static constexpr std::uint32_t kLargestRecordCount = UINT32_MAX;
  // Tests: a smaller largest count stands for the format's.
  void set_largest_record_count(std::uint32_t count) { largest_record_count_ = count; }
  // The count recomputed from the file size (at open, and for shared
  // tables); false when the size could not be had (a read error raised).
  bool refresh_record_count();
  void mark_header_pending() { header_pending_ = true; }

  // Nothing written since open, and nothing waiting to be written.
  bool unchanged_since_open() const {
    return !written_ && !header_pending_ && run_count_ == 0 && dirty_end_ <= dirty_first_;
  }
  // True while every record written since this program created the table,
  // opened it empty, or last packed it is live: then no record is flagged
  // deleted. A table opened with records is not known to be so.
  bool holds_no_deleted_record() const { return no_deleted_record_ && !failed_; }
  void note_no_deleted_record() { no_deleted_record_ = true; }

  // Reads record k (1-based) into `destination` (L bytes). A short read
  // raises "Read error" 1010; false then.
  bool read_record(std::uint32_t k, char* destination);
  // Writes record k from `source` (L bytes); a failed write raises
  // "Write error" 1011 when it reaches the file.
  void write_record(std::uint32_t k, const char* source);
  // The largest table whose records are held whole in memory.
  static constexpr std::size_t kWholeTableBytes = std::size_t{24} << 20;
  // Every record read into the window at once, when they are at most
  // kWholeTableBytes; otherwise false with the window as it was. A read
  // that falls short raises the "Read error" 1010 of a window load, and
  // gives false.
  bool hold_whole();
  // The window back to its own size (pending writes written first).
  void release_whole();
  bool held_whole() const { return held_whole_; }
  // Tests: a smaller bound stands for kWholeTableBytes.
  void set_whole_table_bytes(std::size_t bytes) { whole_table_bytes_ = bytes; }
  // Records [first, first + count) straight into `destination`.
  bool read_records(std::uint32_t first, std::uint32_t count, char* destination);
  // Pending writes to the file.
  void flush();
  // Header with today's date and the count, the end-of-file mark after the
  // last record, the file cut after it.
  void rewrite_header();
  // Writes what is pending, the header when due, commits and closes. Never
  // raises for a file that already failed; safe to call twice.
  void close();

 private:
  TableFile(std::unique_ptr<HostFile> file, std::string file_name, OpenMode mode);
  // The two steps of open: the header (a known version), then the field
  // descriptors; each raises its errors and gives false when given up.
  bool read_header();
  bool read_fields();
  // The buffers' invariants (see above), checked as they change.
  void check_buffers() const;
  std::uint64_t record_offset(std::uint32_t k) const {
    return header_length_ + std::uint64_t{k - 1} * record_length_;
  }
  bool write_bytes(std::uint64_t offset, const char* data, std::size_t length);
  void raise_write_error(int os_code);
  bool load_window(std::uint32_t first);
  void flush_window();
  void flush_writes();

  std::unique_ptr<HostFile> file_;
  std::string file_name_;
  OpenMode mode_;
  HeaderImage header_{};
  std::vector<Field> fields_;
  std::uint32_t header_length_ = 0;
  std::uint32_t record_length_ = 1;
  std::uint32_t record_count_ = 0;
  std::uint32_t largest_record_count_ = kLargestRecordCount;
  bool header_pending_ = false;
  bool written_ = false;  // something reached the file since open/create
  bool failed_ = false;   // a write failed: nothing more is written
  bool no_deleted_record_ = false;
  bool held_whole_ = false;
  std::size_t whole_table_bytes_ = kWholeTableBytes;

  // Window: records [window_first_, window_first_ + window_count_), dirty
  // span [dirty_first_, dirty_end_) when dirty_end_ > dirty_first_.
  std::unique_ptr<char[]> window_;
  std::uint32_t window_capacity_ = 0;  // in records
  std::uint32_t window_first_ = 0;
  std::uint32_t window_count_ = 0;
  std::uint32_t window_load_ = 0;      // records the next load asks for
  std::uint32_t dirty_first_ = 0;
  std::uint32_t dirty_end_ = 0;
  // Write-behind run: records [run_first_, run_first_ + run_count_).
  std::unique_ptr<char[]> run_;
  std::uint32_t run_capacity_ = 0;
  std::uint32_t run_first_ = 0;
  std::uint32_t run_count_ = 0;
};

}  // namespace wrdfrq
