// What the page cache and the sequential page writer need of the index file
// they serve: reads, and writes that the file counts, that keep the cache's
// read-ahead current and whose failures it reports.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/host_files.h"

namespace wrdfrq::ntx {

// Consecutive pages are laid out in blocks of kPagesPerBlock pages (64 KB)
// and go to the file up to kPagesPerWrite pages at a time (1 MB, whole
// blocks): each write past the end costs the kernel a call and a block
// allocation whatever its length, and the bulk build of a large index made
// sixteen of them per MB. A build that stops leaves every whole block it laid
// on disk, however many blocks a write would have gathered.
inline constexpr std::size_t kPagesPerBlock = 64;
inline constexpr std::size_t kPagesPerWrite = 16 * kPagesPerBlock;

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
