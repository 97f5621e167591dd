// The sort of the bulk build: (key, record number) pairs of fixed length,
// read in ascending record number, come out in key order with equal keys in
// ascending record number.
//
// A pair is stored as the k key bytes followed by the record number in
// big-endian order, so one unsigned byte comparison over k + 4 bytes gives
// exactly the stable order. Up to a run of pairs is sorted in memory; a
// larger input is cut into sorted runs appended to one temporary file,
// which are then merged (in several passes when there are very many runs).
// Memory stays bounded whatever the number of pairs. The temporary file is
// removed when the sorter goes away, also after a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/host_files.h"

namespace wrdfrq::ntx {

struct SortLimits {
  // Pairs sorted in memory at a time; 0 chooses it from the memory bound.
  std::size_t run_pairs = 0;
  // Runs merged at once.
  std::size_t merge_fan_in = 256;
  // Memory for the pairs of one run and their sort entries.
  std::size_t memory_bytes = std::size_t{64} << 20;
};

class PairSorter {
 public:
  PairSorter(int key_length, std::uint64_t expected_pairs, FileSystem& temporary_files,
             SortLimits limits = {});
  ~PairSorter();
  PairSorter(const PairSorter&) = delete;
  PairSorter& operator=(const PairSorter&) = delete;

  // The key of the next pair is written to key_slot() (k bytes), then the
  // pair is taken by add(). False once the temporary file failed.
  char* key_slot();
  bool add(std::uint32_t record);

  // Ends the input. False once the temporary file failed.
  bool finish();
  // The pairs in order; the key stays valid until the next call.
  bool next(const char*& key, std::uint32_t& record);

  bool failed() const { return failed_; }
  bool used_temporary_file() const { return temp_ != nullptr || !temp_name_.empty(); }
  std::size_t run_pairs() const { return run_capacity_; }

 private:
  struct Run {
    std::uint64_t offset = 0;  // byte offset in the temporary file
    std::uint64_t pairs = 0;
  };
  class Merge;

  void sort_buffer();
  bool spill_run();
  bool ensure_temporary();
  bool write_temp(std::uint64_t offset, const std::uint8_t* data, std::size_t length);
  bool merge_passes();
  void temp_failed(int generic_code, int sub_code, int os_code);

  int key_length_;
  std::size_t pair_size_;  // z = k + 4
  FileSystem& files_;
  SortLimits limits_;
  std::size_t run_capacity_ = 0;

  std::vector<std::uint8_t> pairs_;  // run_capacity_ pairs
  std::size_t pair_count_ = 0;
  struct SortEntry {
    std::uint64_t prefix;  // first 8 pair bytes, big-endian
    std::uint32_t index;
  };
  std::vector<SortEntry> order_;
  std::size_t cursor_ = 0;

  std::unique_ptr<HostFile> temp_;
  std::string temp_name_;
  std::uint64_t temp_end_ = 0;
  std::vector<Run> runs_;
  std::unique_ptr<Merge> merge_;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace wrdfrq::ntx
