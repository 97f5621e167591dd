// The text table: a fixed-width text file presented to the transfer loop as
// a table with the other side's fields. One line is one record; the fields
// stand in field order without separators, each exactly its width.
//
// Import reads lines up to the line end. A line ends at CR LF, and also at a
// line feed alone (text made on this host ends its lines that way); a
// carriage return alone is data. A line longer than the record gives its
// first record-length bytes and the rest of it is skipped. A byte 26 that is
// the very last byte of the file is not data. A UTF-8 byte-order mark that
// opens the file is no part of the first line (editors on some hosts put it
// there); the same bytes anywhere else are data.
//
// Export writes each record as record-length bytes and CR LF at the end of
// the file; close adds one byte 26 when something was written, then commits.
//
// Buffers: import reads the file in chunks of kChunkBytes and cuts the lines
// out of them (one read per chunk, whatever the line lengths); export
// collects whole lines in a buffer of kChunkBytes and writes it in one piece
// when it is full and at close. Memory is bounded by the chunk and one record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/host_files.h"
#include "tables/transfer.h"

namespace wrdfrq {

class TextTable final : public TransferSource, public TransferDestination {
 public:
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
  static constexpr char kCarriageReturn = '\r';
  static constexpr char kLineFeed = '\n';
  static constexpr char kEndOfFileMark = 26;
  static constexpr std::string_view kLineEnd = "\r\n";
  static constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

  // Opens the text (default extension ".txt") read-only and shared, raising
  // "Open error" SDF/1001 with retry and default and the host's OS code (2
  // missing, 5 not readable or not an ordinary file, 32 held exclusively);
  // null after default.
  static std::unique_ptr<TextTable> open_for_import(std::string_view name, std::vector<Field> fields);
  // The same, raising nothing: null when the file cannot be opened or its
  // size read.
  static std::unique_ptr<TextTable> open_for_import_quietly(std::string_view name, std::vector<Field> fields);
  // Creates the text (default extension ".txt"), replacing any file, raising
  // "Create error" SDF/1004 with retry and default; null after default.
  static std::unique_ptr<TextTable> create_for_export(std::string_view name, std::vector<Field> fields);

  ~TextTable() override;
  TextTable(const TextTable&) = delete;
  TextTable& operator=(const TextTable&) = delete;

  const std::string& file_name() const { return file_name_; }
  std::uint32_t record_length() const { return record_length_; }  // without flag and line end
  std::uint32_t record_number() const { return record_number_; }
  std::uint32_t record_count() const { return record_count_; }

  // Both sides.
  const std::vector<Field>& fields() const override { return fields_; }

  // Import.
  void go_top() override;
  bool at_end() override { return !positioned_; }
  void skip() override;
  bool deleted() override { return false; }
  bool gives_images() const override { return plain_fields_; }
  std::string_view record_image() override;  // blank flag byte, then the record
  Value field_value(int index) override;

  // Export.
  bool accepts_images() const override { return plain_fields_; }
  void append_blank() override;
  void put_record_image(std::string_view image) override;
  bool assign_field(int index, const Value& value) override;
  void delete_record() override;  // withdraws the record not yet written

  // Writes the waiting record, the end-of-file mark when something was
  // written, commits and closes. Safe to call twice.
  void close();

 private:
  // The opened text made ready to read: its size, the end-of-file mark,
  // the byte order mark, the first line. `report`: a failure is raised.
  static std::unique_ptr<TextTable> start_import(std::unique_ptr<HostFile> file, const std::string& final_name,
                                                 std::vector<Field> fields, bool report);
  TextTable(std::unique_ptr<HostFile> file, std::string file_name, std::vector<Field> fields,
            bool read_only);
  // Import: the next line into the record; false at the end of the text.
  bool read_line();
  void blank_record();  // the record all blanks, as past the last line
  bool refill();
  void skip_byte_order_mark();
  // Export.
  bool refuse_write();
  void write_waiting_record();
  void write_out(const char* data, std::size_t length);
  void flush_out();

  std::unique_ptr<HostFile> file_;
  std::string file_name_;
  std::vector<Field> fields_;
  std::uint32_t record_length_ = 0;
  bool plain_fields_ = true;
  bool read_only_ = true;
  bool failed_ = false;

  // Record buffer: one flag byte (always blank), the record, the line end.
  std::string record_;
  std::uint32_t record_number_ = 0;
  std::uint32_t record_count_ = 0;
  bool positioned_ = false;

  // Import reading.
  std::uint64_t data_start_ = 0;  // past a byte-order mark that opens the file
  std::uint64_t data_end_ = 0;    // file size less a final byte 26
  std::uint64_t next_read_ = 0;
  std::unique_ptr<char[]> chunk_;
  std::size_t chunk_pos_ = 0;
  std::size_t chunk_end_ = 0;
  // Import: the record bytes after the flag that may differ from blanks
  // (the last line's, cut to the record); the rest are blanks.
  std::size_t record_laid_ = 0;

  // Export writing.
  bool waiting_ = false;  // a record is appended and not yet written
  bool written_since_flush_ = false;
  std::uint64_t file_size_ = 0;  // lines written so far
  std::uint64_t out_offset_ = 0;  // where the buffered bytes go
  std::string out_;
};

}  // namespace wrdfrq
