#include "corpus/record_sorter.h"

#include <cassert>
#include <cstring>
#include <limits>

#include "values/bytes.h"

namespace wrdfrq::corpus {

RecordSorter::RecordSorter(std::size_t key_bytes, std::size_t record_bytes, std::uint64_t expected_records,
                           FileSystem& temporary_files, ntx::SortLimits limits)
    : key_bytes_(key_bytes),
      record_bytes_(record_bytes),
      sorter_(static_cast<int>(key_bytes + kArrivalBytes + record_bytes), expected_records, temporary_files, limits) {
  // A failure of the temporary file is this sorter's to report, not the
  // index layer's.
  sorter_.report_failures(false);
}

char* RecordSorter::key_slot() { return sorter_.key_slot(); }

bool RecordSorter::add(const char* record) {
  if (failed_) return false;
  assert(arrivals_ < std::numeric_limits<std::uint32_t>::max());
  // The arrival after the key keeps equal keys in the order they came (the
  // record bytes behind it then never decide).
  char* slot = sorter_.key_slot();
  wrdfrq::put_be32(reinterpret_cast<std::uint8_t*>(slot + key_bytes_), arrivals_);
  std::memcpy(slot + key_bytes_ + kArrivalBytes, record, record_bytes_);
  if (!sorter_.add(arrivals_++)) failed_ = true;
  return !failed_;
}

bool RecordSorter::finish() {
  if (failed_ || !sorter_.finish()) failed_ = true;
  return !failed_;
}

const char* RecordSorter::next() {
  const char* key = nullptr;
  std::uint32_t arrival = 0;
  if (failed_) return nullptr;
  if (!sorter_.next(key, arrival)) {
    failed_ = sorter_.failed();
    return nullptr;
  }
  return key + key_bytes_ + kArrivalBytes;
}

}  // namespace wrdfrq::corpus
