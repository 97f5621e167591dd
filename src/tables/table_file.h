// The table file on disk: a 32-byte header, one 32-byte descriptor per
// field, the bytes 13 and 0, the records of L bytes one after another, and
// the end-of-file mark 26. Every offset and size of that layout is named
// here, and the header and descriptors are encoded and decoded only here.
//
// TableFile owns the open host file. It reads and writes whole records by
// number and keeps the header; the cursor and the record being edited live
// in the work area.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/host_files.h"
#include "tables/field.h"

namespace wrdfrq {

namespace table_format {
// File layout.
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr char kHeaderTerminator = 13;
inline constexpr char kHeaderFiller = 0;    // the byte after the terminator
inline constexpr std::size_t kHeaderTailSize = 2;  // terminator and filler
inline constexpr char kEndOfFileMark = 26;

// Header offsets.
inline constexpr std::size_t kVersionOffset = 0;
inline constexpr std::size_t kYearOffset = 1;
inline constexpr std::size_t kMonthOffset = 2;
inline constexpr std::size_t kDayOffset = 3;
inline constexpr std::size_t kRecordCountOffset = 4;   // 4 bytes
inline constexpr std::size_t kHeaderLengthOffset = 8;  // 2 bytes
inline constexpr std::size_t kRecordLengthOffset = 10; // 2 bytes
inline constexpr std::size_t kReservedOffset = 12;     // 16 bytes, kept on rewrite
inline constexpr std::size_t kTableFlagsOffset = 28;
inline constexpr std::size_t kCodePageOffset = 29;     // kept on rewrite
inline constexpr std::size_t kReservedTailOffset = 30; // 2 bytes, kept on rewrite

inline constexpr std::uint8_t kVersionPlain = 3;
inline constexpr std::uint8_t kTableFlagBit = 0x01;
inline constexpr int kYearBase = 1900;

// Descriptor offsets.
inline constexpr std::size_t kNameOffset = 0;
inline constexpr std::size_t kNameSize = 11;        // byte 10 always 0
inline constexpr std::size_t kStoredNameLength = 10;
inline constexpr std::size_t kTypeOffset = 11;
inline constexpr std::size_t kWidthOffset = 16;     // width, or its low byte for "C"
inline constexpr std::size_t kDecimalsOffset = 17;  // decimals, or the width's high byte for "C"
inline constexpr std::size_t kFieldFlagsOffset = 18;

// Record layout.
inline constexpr std::size_t kDeletionFlagOffset = 0;
inline constexpr char kLiveFlag = ' ';
inline constexpr char kDeletedFlag = '*';
inline constexpr char kBlank = ' ';

// Limits.
inline constexpr std::uint32_t kMaxHeaderLength = 65535;
inline constexpr std::uint32_t kMaxRecordLength = 65535;
inline constexpr int kMaxNumericWidth = 255;
inline constexpr int kMaxDecimals = 255;
inline constexpr int kMaxCharacterWidth = 65535;
inline constexpr std::size_t kMaxNameInMemory = 63;

// H = 34 + 32n.
constexpr std::uint32_t header_length_for(std::size_t field_count) {
  return static_cast<std::uint32_t>(kHeaderSize + kDescriptorSize * field_count + kHeaderTailSize);
}

static_assert(kReservedTailOffset + 2 == kHeaderSize, "the header's fields fill its 32 bytes");
static_assert(kRecordLengthOffset + 2 == kReservedOffset && kReservedOffset + 16 == kTableFlagsOffset);
static_assert(kNameOffset + kNameSize == kTypeOffset && kFieldFlagsOffset < kDescriptorSize,
              "the descriptor's fields lie within its 32 bytes");
static_assert(header_length_for(0) == 34);

// Whether a version byte is one of the known table kinds (plain tables and
// the variants with memo files or encryption).
bool known_version(std::uint8_t version);
}  // namespace table_format

using HeaderImage = std::array<std::uint8_t, table_format::kHeaderSize>;
using DescriptorImage = std::array<std::uint8_t, table_format::kDescriptorSize>;

struct LocalDate {
  int year = 1900;  // full year
  int month = 1;
  int day = 1;
};
LocalDate today();

// --- Encoding and decoding of the header and the descriptors -----------------
void encode_header(HeaderImage& image, LocalDate date, std::uint32_t record_count,
                   std::uint32_t header_length, std::uint32_t record_length);
struct DecodedHeader {
  std::uint8_t version = 0;
  std::uint32_t record_count = 0;
  std::uint32_t header_length = 0;
  std::uint32_t record_length = 0;
};
DecodedHeader decode_header(const HeaderImage& image);

DescriptorImage encode_descriptor(const Field& field);
// The field a descriptor slot describes; nullopt when its name is empty or
// its type letter is not one this store knows.
std::optional<Field> decode_descriptor(const std::uint8_t* slot);

// Field names as stored in memory: leading blanks, tabs, CR and LF skipped,
// trailing blanks cut, letters a-z upper-cased.
std::string normalize_field_name(std::string_view raw);

// Assigns record offsets from 1 (after the deletion flag); returns L.
std::uint32_t lay_out_fields(std::vector<Field>& fields);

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
  bool is_open() const { return file_ != nullptr; }
  bool failed() const { return failed_; }

  // Count after appends (kept in memory until the header is rewritten).
  void set_record_count(std::uint32_t count) { record_count_ = count; }
  // Shared tables: the count recomputed from the file size.
  void refresh_record_count();
  void mark_header_pending() { header_pending_ = true; }
  bool header_pending() const { return header_pending_; }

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
  bool header_pending_ = false;
  bool written_ = false;  // something reached the file since open/create
  bool failed_ = false;   // a write failed: nothing more is written
  bool no_deleted_record_ = false;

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
