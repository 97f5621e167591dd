// Records of one fixed size kept in the order they come, in memory up to a
// bound and past it in a temporary file of the host layer, then read back
// in that order through a block of the same bound. The file is removed when
// the spill goes away, also after a failure.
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
  bool spilled() const { return file_ != nullptr; }
  // The records held in memory, when none spilled (for sorting in place).
  char* held_records() { return buffer_.data(); }

  // Reading back from the first record: next() until null (the end, or a
  // failure: failed()).
  void rewind();
  const char* next();
  bool failed() const { return failed_; }

 private:
  bool flush();

  std::size_t record_bytes_;
  std::size_t capacity_;  // records the buffer holds
  FileSystem& files_;
  std::vector<char> buffer_;
  std::size_t held_ = 0;       // records in the buffer
  std::uint64_t written_ = 0;  // records in the file
  std::unique_ptr<HostFile> file_;
  std::string file_name_;
  // Reading: the next record, in the file then in the buffer.
  std::uint64_t read_ = 0;
  std::size_t block_records_ = 0, block_next_ = 0;
  std::vector<char> block_;
  bool failed_ = false;
};

}  // namespace wrdfrq::corpus
