// What the page cache and the sequential page writer need of the index file
// they serve: reads, and writes that the file counts, that keep the cache's
// read-ahead current and whose failures it reports.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/host_files.h"

namespace wrdfrq::ntx {

// Consecutive pages go to the file in writes of up to this many pages (1 MB):
// each write past the end costs the kernel a call and a block allocation
// whatever its length, so the bulk build's 64 KB writes spent as much there
// as in copying the pages in.
inline constexpr std::size_t kPagesPerWrite = 1024;

class PageStore {
 public:
  // Up to `length` bytes at `offset`: fewer at the end of the file or on failure.
  virtual IoResult read_block(std::uint64_t offset, std::uint8_t* destination, std::size_t length) = 0;
  // False after a failure, which the store has reported.
  virtual bool write_block(std::uint64_t offset, const std::uint8_t* data, std::size_t length) = 0;
  // A page could not be read whole: the store reports it.
  virtual void read_failed(int os_code) = 0;

 protected:
  ~PageStore() = default;
};

}  // namespace wrdfrq::ntx
