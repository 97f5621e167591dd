// The sort of the bulk build: (key, record number) pairs of fixed length,
// read in ascending record number, come out in key order with equal keys in
// ascending record number.
//
// In memory a run keeps each distinct key once (a word occurs many times)
// and each pair as its key's group and its record number; ordering a run
// sorts the distinct keys only. In the temporary file a run is a sequence
// of pairs in order, each a tag and its record number, the k key bytes
// between them only when the key differs from the pair before. A larger
// input is cut into runs, bounded by the memory they take, sorted and
// appended to one temporary file, then merged (in several passes when
// there are very many runs); equal keys are merged in record order. A run
// is written a distinct key at a time, and the merge gives a run's pairs of
// one key without a heap step while that run's head stays the least
// (SortLimits::key_runs).
// All working memory of a run is one block reserved once at its bound
// (untouched pages cost nothing), so no array grows by copying and the
// memory taken stops growing once the input fills a run; the merge reads
// its runs through buffers in that same block. The temporary file is
// removed when the sorter goes away, also after a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/host_files.h"
#include "tables/driver_codes.h"

namespace wrdfrq::ntx {

struct SortLimits {
  // Pairs sorted in memory at a time; 0 chooses it from the memory bound.
  std::size_t run_pairs = 0;
  // Runs merged at once.
  std::size_t merge_fan_in = 256;
  // Memory for the pairs of one run and their sort entries.
  std::size_t memory_bytes = std::size_t{40} << 20;
  // Runs written a distinct key's pairs at a time, and merged without
  // ordering the runs anew while one run's pairs of a key come out (see
  // Merge::next); off, pair by pair, for the tests that compare the two.
  bool key_runs = true;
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
  // The key of the pair added last (null before the first), as it was
  // added: valid until the next key is written to key_slot().
  const char* last_key() const { return last_key_; }

  // Ends the input. False once the temporary file failed.
  bool finish();
  // The pairs in order; the key stays valid until the next call.
  bool next(const char*& key, std::uint32_t& record);

  // While off, a failure of the temporary file only marks the sorter
  // failed: pairs taken on the side of other work, whose taker then leaves
  // them and lets a build that reads the table meet (and report) the fault.
  void report_failures(bool report) { report_failures_ = report; }
  bool failed() const { return failed_; }
  bool used_temporary_file() const { return temp_ != nullptr || !temp_name_.empty(); }
  std::size_t run_pairs() const { return run_capacity_; }
  // The working block: its size depends on the key length and the limits,
  // and on the expected pairs only while they are fewer than a run holds.
  std::size_t working_bytes() const { return working_bytes_; }

 private:
  struct Run {
    std::uint64_t offset = 0;  // byte offset in the temporary file
    std::uint64_t bytes = 0;
    std::uint64_t pairs = 0;
  };
  class RunWriter;
  class Merge;

  struct SortEntry {
    std::uint64_t prefix;  // the key's first 8 bytes, big-endian
    std::uint32_t index;
  };

  // Pairs are taken a few at a time: the hash slots of a batch, then the
  // keys they lead to, are asked of memory before the probes, so that the
  // cache misses of a large table overlap instead of following each other.
  // Each key is hashed and its slot asked for as it is added, and the key
  // the slot leads to kLookAhead pairs later, so that most of them are at
  // hand when the batch is taken.
  static constexpr std::size_t kBatchPairs = 16;
  static constexpr std::size_t kLookAhead = 8;
  void prefetch_key_of(std::size_t i) const;
  bool take_batch();
  bool take_pair(const std::uint8_t* key, std::uint64_t hash, std::uint32_t record);

  // The pairs of the run in memory, grouped by key: each distinct key is
  // kept once, each pair as its group and record number.
  void reserve_working_memory();
  void reset_run();
  void grow_table();
  std::size_t run_memory() const;
  // Orders the run: sorted_groups_ and out_records_ (see below).
  void sort_run();
  bool spill_run();
  bool ensure_temporary();
  bool write_temp(std::uint64_t offset, const std::uint8_t* data, std::size_t length);
  bool merge_passes();
  // Room for `sources` merge buffers: the working block once the last run is
  // out of it, else a buffer of its own.
  std::uint8_t* merge_buffers(std::size_t sources);
  void temp_failed(int generic_code, DriverCode sub_code, int os_code);

  int key_length_;
  std::size_t pair_size_;  // z = k + 4
  std::uint64_t (*hash_)(const std::uint8_t* key, std::size_t length);  // for keys of k bytes
  FileSystem& files_;
  SortLimits limits_;
  std::size_t run_capacity_ = 0;    // pairs per run at most
  std::size_t group_capacity_ = 0;  // distinct keys per run at most
  std::size_t table_capacity_ = 0;  // hash slots at most, a power of two

  std::vector<std::uint8_t> batch_keys_;  // kBatchPairs keys, k bytes each; key_slot() the next
  std::uint32_t batch_records_[kBatchPairs] = {};
  std::uint64_t batch_hashes_[kBatchPairs] = {};
  std::size_t batch_count_ = 0;
  const char* last_key_ = nullptr;  // in batch_keys_

  // The working block and the arrays carved from it.
  std::unique_ptr<std::uint8_t[]> working_;
  std::size_t working_bytes_ = 0;
  std::uint8_t* keys_ = nullptr;          // distinct keys, k bytes each, by group
  std::uint32_t* table_ = nullptr;        // open addressing: slot -> group
  std::uint32_t* pair_group_ = nullptr;   // per pair, in arrival order
  // Written only once the records stop following each other one by one
  // from first_record_ (a build reads records 1, 2, 3, ...).
  std::uint32_t* pair_record_ = nullptr;
  SortEntry* order_ = nullptr;            // sort_run: the groups being sorted
  std::size_t table_slots_ = 0;           // hash slots in use
  std::size_t pair_count_ = 0;
  std::size_t group_count_ = 0;
  std::uint32_t previous_record_ = 0;
  bool arrivals_ascending_ = true;  // then each group's records ascend as they came
  bool records_consecutive_ = true;
  std::uint32_t first_record_ = 0;

  // After sort_run: the groups in key order (where the hash table was), and
  // the records laid out group by group (group i of sorted_groups_ ends
  // before group_end_[i]).
  std::uint32_t* sorted_groups_ = nullptr;
  std::uint32_t* group_end_ = nullptr;
  std::uint32_t* out_records_ = nullptr;
  std::size_t sorted_count_ = 0;  // groups in sorted_groups_
  std::size_t out_count_ = 0;     // records in out_records_
  std::size_t cursor_ = 0;
  std::size_t group_cursor_ = 0;

  std::vector<std::uint8_t> run_block_;       // the block a run is written through, sized once
  std::vector<std::uint8_t> merge_fallback_;  // merge buffers beyond the working block
  bool run_memory_free_ = false;              // the working block holds no run any more

  std::unique_ptr<HostFile> temp_;
  std::string temp_name_;
  std::uint64_t temp_end_ = 0;
  std::vector<Run> runs_;
  std::unique_ptr<Merge> merge_;
  bool failed_ = false;
  bool report_failures_ = true;
};

}  // namespace wrdfrq::ntx
