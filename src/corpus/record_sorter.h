// Records of one fixed size, each with a key of a fixed length, given back
// in the keys' byte order, equal keys in the order the records came: the
// index builds' sorter (index/pair_sorter.h) takes each key with the
// record's arrival and the record itself behind it, so its runs in memory,
// its temporary file and its merge bound the memory at any number of
// records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/host_files.h"
#include "index/pair_sorter.h"

namespace wrdfrq::corpus {

class RecordSorter {
 public:
  RecordSorter(std::size_t key_bytes, std::size_t record_bytes, std::uint64_t expected_records,
               FileSystem& temporary_files, ntx::SortLimits limits = {});

  // The next record: its key written to key_slot(), its bytes given to add().
  // False once the temporary file failed.
  char* key_slot();
  bool add(const char* record);

  // Ends the input; then next() gives each record in order until null (the
  // end, or a failure: failed()). A record stays valid until the next call.
  bool finish();
  const char* next();

  bool failed() const { return failed_; }
  bool used_temporary_file() const { return sorter_.used_temporary_file(); }

 private:
  static constexpr std::size_t kArrivalBytes = 4;  // big-endian, after the key

  std::size_t key_bytes_, record_bytes_;
  ntx::PairSorter sorter_;
  std::uint32_t arrivals_ = 0;
  bool failed_ = false;
};

}  // namespace wrdfrq::corpus
