// A table file read front to back, for programs that only look at a run's
// tables: the header and field descriptors decoded by the tables layer's
// codec (tables/table_file_format.h), the records read through the host
// file layer in large blocks, never one read per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/host_files.h"
#include "tables/field.h"

namespace wrdfrq::corpus {

class TableReader {
 public:
  // Opens `path` shared for reading and decodes its layout; null and
  // `problem` set when it cannot be read or is not a table.
  static std::unique_ptr<TableReader> open(const std::string& path, std::string& problem,
                                           FileSystem& files = file_system());

  const std::vector<Field>& fields() const { return fields_; }
  // The field of that name (upper case), or null.
  const Field* field(std::string_view name) const;
  // Whether the fields are exactly these, in this order: name, type, width.
  bool has_layout(std::initializer_list<std::pair<std::string_view, int>> character_fields) const;

  // Records the file holds (whole records between the header and the end).
  std::uint64_t record_count() const { return record_count_; }
  std::uint32_t record_length() const { return record_length_; }

  // The next record (deletion flag at byte 0), or null at the end or after
  // a read failure (then `failed()`); valid until a call past the records
  // buffered now.
  const char* next();
  // Records the next calls hand out from the block already read: they stay
  // valid together.
  std::size_t records_buffered() const { return block_records_ - block_next_; }
  // The bytes read at a time (tests make it small); before the first next().
  void set_block_bytes(std::size_t bytes) { block_bytes_ = bytes; }
  // Hands out only the records [first, end) (counted from 0) from now on,
  // so that a few readers can share a table by ranges; before the first next().
  void keep_to_range(std::uint64_t first, std::uint64_t end);
  bool failed() const { return failed_; }
  const std::string& name() const { return name_; }

 private:
  static constexpr std::size_t kBlockBytes = std::size_t{4} << 20;
  std::size_t block_bytes_ = kBlockBytes;
  bool fill();

  std::unique_ptr<HostFile> file_;
  std::string name_;
  std::vector<Field> fields_;
  std::uint32_t header_length_ = 0;
  std::uint32_t record_length_ = 0;
  std::uint64_t record_count_ = 0;
  std::uint64_t records_read_ = 0;  // handed out, or passed by keep_to_range
  std::uint64_t end_record_ = 0;    // where next() stops: record_count_ unless a range is kept
  std::vector<char> block_;
  std::size_t block_records_ = 0, block_next_ = 0;
  bool failed_ = false;
};

}  // namespace wrdfrq::corpus
