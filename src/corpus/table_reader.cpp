/*
 * Opening checks the header and field descriptors, lays out the fields and derives the record
 * count from the file's size; a reader is returned only if all of this succeeds, otherwise null
 * with the reason in `problem`. next() then hands out records in file order from a block that
 * fill() reloads when it is used up. A returned record lies in that block, so it lasts only until
 * a reload.
 */
#include "corpus/table_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "tables/table_file_format.h"

namespace wrdfrq::corpus {

using namespace table_format;

std::unique_ptr<TableReader> TableReader::open(const std::string& path, std::string& problem, FileSystem& files) {
  OpenResult opened = files.open_shared_read(path);
  if (!opened.file) {
    problem = opened.os_code == os_code::kNotFound ? "not found" : "cannot be read (OS code " + std::to_string(opened.os_code) + ")";
    return nullptr;
  }
  auto reader = std::unique_ptr<TableReader>(new TableReader);
  reader->file_ = std::move(opened.file);
  reader->name_ = path;
  HeaderImage header{};
  if (reader->file_->read_at(0, header.data(), header.size()).bytes != header.size() ||
      !known_version(header[kVersionOffset])) {
    problem = "is not a table file";
    return nullptr;
  }
  const DecodedHeader decoded = decode_header(header);
  reader->header_length_ = decoded.header_length;
  // The comparison keeps the unsigned subtraction from wrapping on a short header length, and the
  // division drops a partial descriptor at the end.
  const std::size_t slots =
      decoded.header_length > kHeaderSize ? (decoded.header_length - kHeaderSize) / kDescriptorSize : 0;
  std::vector<std::uint8_t> descriptors(slots * kDescriptorSize);
  if (!descriptors.empty() &&
      reader->file_->read_at(kHeaderSize, descriptors.data(), descriptors.size()).bytes != descriptors.size()) {
    problem = "is not a table file (its field descriptors are cut short)";
    return nullptr;
  }
  for (std::size_t i = 0; i < slots; ++i) {
    const std::uint8_t* slot = descriptors.data() + i * kDescriptorSize;
    // The terminator may come before the slots run out; what follows it is not decoded.
    if (slot[0] == static_cast<std::uint8_t>(kHeaderTerminator)) break;
    std::optional<Field> field = decode_descriptor(slot);
    if (!field) {
      problem = "is not a table file (a field descriptor is unreadable)";
      return nullptr;
    }
    reader->fields_.push_back(std::move(*field));
  }
  reader->record_length_ = lay_out_fields(reader->fields_);
  if (reader->record_length_ > kMaxRecordLength) {
    problem = "is not a table file (its records are too long)";
    return nullptr;
  }
  // What the file holds decides, as for the store: a header count left
  // behind by a program that stopped is not trusted.
  const SizeResult size_result = reader->file_->size();
  if (size_result.os_code != 0) {
    problem = "cannot be read (its size is not known: OS code " + std::to_string(size_result.os_code) + ")";
    return nullptr;
  }
  const std::uint64_t size = size_result.bytes;
  // A partial last record is not counted: a 100-byte header, 50-byte records and 275 bytes in all
  // give 3. A file no longer than its header gives 0.
  reader->record_count_ = size > reader->header_length_ ? (size - reader->header_length_) / reader->record_length_ : 0;
  reader->end_record_ = reader->record_count_;
  return reader;
}

const Field* TableReader::field(std::string_view name) const {
  for (const Field& field : fields_)
    if (field.name == name) return &field;
  return nullptr;
}

bool TableReader::has_layout(std::initializer_list<std::pair<std::string_view, int>> character_fields) const {
  // Equal sizes keep `wanted` within the list below; the fields must also match in order.
  if (fields_.size() != character_fields.size()) return false;
  auto wanted = character_fields.begin();
  for (const Field& field : fields_) {
    if (field.name != wanted->first || field.type != FieldType::Character || field.width != wanted->second)
      return false;
    ++wanted;
  }
  return true;
}

void TableReader::keep_to_range(std::uint64_t first, std::uint64_t end) {
  // A block already loaded would still serve records from the old position, so the range must be
  // set before reading starts. An empty range, first equal to end, is allowed.
  assert(records_read_ == 0 && block_records_ == 0 && first <= end && end <= record_count_);
  records_read_ = first;
  end_record_ = end;
}

bool TableReader::fill() {
  const std::uint64_t left = end_record_ - records_read_;
  if (left == 0) return false;
  // A record longer than the block size is still read, one at a time.
  const std::size_t per_block = std::max<std::size_t>(1, block_bytes_ / record_length_);
  const std::size_t records = static_cast<std::size_t>(std::min<std::uint64_t>(left, per_block));
  block_.resize(per_block * record_length_);
  // records_read_ counts from the file's first record, also within a range, and fill() runs only
  // when the block is used up, so it names the next record to load: with a 100-byte header and
  // 50-byte records, record 3 starts at 250.
  const std::uint64_t offset = header_length_ + records_read_ * record_length_;
  const std::size_t bytes = records * record_length_;
  IoResult got = file_->read_at(offset, block_.data(), bytes);
  // A short read fails as a whole; no record of the partial block is handed out.
  if (got.bytes != bytes) {
    failed_ = true;
    return false;
  }
  block_records_ = records;
  block_next_ = 0;
  return true;
}

const char* TableReader::next() {
  if (failed_) return nullptr;
  if (block_next_ == block_records_ && !fill()) return nullptr;
  ++records_read_;
  return block_.data() + (block_next_++) * record_length_;
}

}  // namespace wrdfrq::corpus
