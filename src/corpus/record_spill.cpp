/*
 * Records gather in a buffer, and a full buffer is written whole to the temporary file by the
 * add() after it. The file therefore holds the earliest records and the buffer the latest, and
 * next() reads them in that order. A failure in either direction stops both adding and reading.
 */
#include "corpus/record_spill.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace wrdfrq::corpus {

// Both capacities are at least one record, even when a record is larger than its bound.
RecordSpill::RecordSpill(std::size_t record_bytes, std::size_t memory_bytes, FileSystem& temporary_files)
    : record_bytes_(record_bytes),
      capacity_(std::max<std::size_t>(1, memory_bytes / record_bytes)),
      block_capacity_(std::min(capacity_, std::max<std::size_t>(1, kReadBlockBytes / record_bytes))),
      files_(temporary_files) {}

RecordSpill::~RecordSpill() { release(); }

void RecordSpill::release() {
  // The handle is dropped before the file is removed by name; the swaps give back memory that
  // clear() would keep.
  file_.reset();
  if (!file_name_.empty()) files_.remove_temporary(file_name_);
  file_name_.clear();
  std::vector<char>().swap(buffer_);
  std::vector<char>().swap(block_);
  released_ = true;
}

bool RecordSpill::flush() {
  if (!file_) {
    OpenResult created = files_.create_temporary();
    if (!created.file) return !(failed_ = true);
    file_ = std::move(created.file);
    file_name_ = file_->name();
  }
  const std::size_t bytes = held_ * record_bytes_;
  if (file_->write_at(written_ * record_bytes_, buffer_.data(), bytes).bytes != bytes) return !(failed_ = true);
  // The counts move only after a full write, so size() is the same before and after a flush.
  written_ += held_;
  held_ = 0;
  return true;
}

bool RecordSpill::add(const void* record) {
  assert(!released_);
  if (failed_) return false;
  if (held_ == capacity_ && !flush()) return false;
  // Growth doubles up to the capacity: with room for 100 records the buffer goes from 64 to 100,
  // not 130.
  if (buffer_.size() < (held_ + 1) * record_bytes_)
    buffer_.resize(std::min(capacity_, std::max<std::size_t>(64, 2 * (held_ + 1))) * record_bytes_);
  std::memcpy(buffer_.data() + held_ * record_bytes_, record, record_bytes_);
  ++held_;
  return true;
}

void RecordSpill::rewind() {
  read_ = 0;
  block_records_ = block_next_ = 0;
}

const char* RecordSpill::next() {
  if (failed_ || released_) return nullptr;
  if (read_ >= written_) {
    // The records still in memory follow those in the file.
    const std::uint64_t in_buffer = read_ - written_;
    if (in_buffer >= held_) return nullptr;
    ++read_;
    return buffer_.data() + in_buffer * record_bytes_;
  }
  if (block_next_ == block_records_) {
    const std::size_t records = static_cast<std::size_t>(std::min<std::uint64_t>(block_capacity_, written_ - read_));
    block_.resize(records * record_bytes_);
    const std::size_t bytes = records * record_bytes_;
    if (file_->read_at(read_ * record_bytes_, block_.data(), bytes).bytes != bytes) {
      failed_ = true;
      return nullptr;
    }
    block_records_ = records;
    block_next_ = 0;
  }
  ++read_;
  return block_.data() + (block_next_++) * record_bytes_;
}

}  // namespace wrdfrq::corpus
