// Records of one fixed size kept in the order they come, in memory up to a
// bound and past it in a temporary file of the host layer, then read back
// in that order through a block of at most kReadBlockBytes. The file is
// removed when the spill goes away or lets its records go, also after a
// failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/host_files.h"

namespace wrdfrq::corpus {

class RecordSpill {
 public:
  RecordSpill(std::size_t record_bytes, std::size_t memory_bytes, FileSystem& temporary_files);
  ~RecordSpill();
  RecordSpill(const RecordSpill&) = delete;
  RecordSpill& operator=(const RecordSpill&) = delete;

  // False once the temporary file failed.
  bool add(const void* record);
  std::uint64_t size() const { return written_ + held_; }
  // Whether the records went beyond memory.
  bool spilled() const { return written_ > 0 || file_ != nullptr; }
  // The records held in memory, when none spilled (for sorting in place).
  char* held_records() { return buffer_.data(); }

  // Reading back from the first record: next() until null (the end, or a
  // failure: failed()).
  void rewind();
  const char* next();
  bool failed() const { return failed_; }

  // Lets the records go, their memory and their file, once they have been
  // read where they are needed (size() and failed() stay).
  void release();

  static constexpr std::size_t kReadBlockBytes = std::size_t{4} << 20;

 private:
  bool flush();

  std::size_t record_bytes_;
  std::size_t capacity_;  // records the buffer holds
  std::size_t block_capacity_;  // records a read from the file brings
  FileSystem& files_;
  std::vector<char> buffer_;
  std::size_t held_ = 0;       // records in the buffer
  std::uint64_t written_ = 0;  // records in the file
  bool released_ = false;
  std::unique_ptr<HostFile> file_;
  std::string file_name_;
  // Reading: the next record, in the file then in the buffer.
  std::uint64_t read_ = 0;
  std::size_t block_records_ = 0, block_next_ = 0;
  std::vector<char> block_;
  bool failed_ = false;
};

}  // namespace wrdfrq::corpus
