// The runs of n consecutive tokens of a line, counted in bounded memory.
//
// The fast way: each instance is one 64-bit key (its words' dense ids and
// its part of the text), held in memory and, at the end, shared out by a
// hash of its words among buckets that a few threads sort and count side
// by side; the n-grams counted at least the minimum are ranked in memory
// too. It is taken while the keys fit their memory (NgramMemory) and every
// id fits the key's width (`keys_fit`); the ranking in memory when the
// n-grams reaching the minimum, counted first, fit theirs (`ranking_fits`).
//
// The old way, the fallback: each instance the ids of its n words and its
// part, sorted in runs that spill to a temporary file of the host layer
// (corpus/instance_sorter.h); the n-grams counted at least the minimum go
// through the index builds' sorter (index/pair_sorter.h). A counter that
// meets an id too wide for its keys moves the keys it holds to that way.
//
// Either way the ranking is by the count falling, then by the words'
// places in the joined text's byte order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/instance_sorter.h"
#include "corpus/word_ids.h"
#include "files/host_files.h"
#include "index/pair_sorter.h"

namespace wrdfrq::corpus {

inline constexpr std::size_t kMostNgramParts = 10;

struct RankedNgram {
  std::vector<std::string_view> words;
  std::uint32_t count = 0;
  std::array<std::uint32_t, kMostNgramParts> parts{};  // instances per part of the positions
};

// What the fast way may hold in memory.
struct NgramMemory {
  // The instances' keys, 8 bytes each, twice while they are shared out
  // among the buckets: a text of N tokens takes the fast way when 16 N
  // bytes fit.
  std::size_t key_bytes = std::size_t{320} << 20;
  // The n-grams to rank, 16 bytes each, beside the keys (8 bytes an
  // instance then).
  std::size_t ranking_bytes = std::size_t{192} << 20;
};

class NgramCounter {
 public:
  // `part_starts`: where each part of the token positions begins (from 0),
  // and where the last ends (the number of tokens).
  // `limits` bound the old way's ranking sort; `run_bytes` its runs of
  // instances; `threads` the fast way's sort (0: corpus_threads()).
  NgramCounter(std::size_t n, std::vector<std::uint64_t> part_starts, FileSystem& temporary_files,
               ntx::SortLimits limits = {}, std::size_t run_bytes = kInstanceRunBytes, NgramMemory memory = {},
               unsigned threads = 0);
  ~NgramCounter();
  static constexpr std::size_t kInstanceRunBytes = std::size_t{96} << 20;

  // The n-grams of one line, its tokens given by their ids, whose tokens are
  // all not `excluded` (one flag a token; empty: none excluded).
  void add_line(std::span<const std::uint32_t> tokens, std::uint64_t first_position,
                std::span<const bool> excluded = {});

  // Ends the counting; the n-grams counted at least `min_count` times are
  // then ranked, their words taken from `words`. False when the temporary
  // file failed.
  bool finish(std::uint32_t min_count, const WordIds& words);
  bool next(RankedNgram& ngram);

  std::uint64_t instances() const { return instances_; }
  std::uint64_t types() const { return types_; }
  // Instances per part (by their first token).
  const std::vector<std::uint64_t>& part_instances() const { return part_instances_; }
  bool failed() const { return failed_; }

  // The way taken (tests run each and compare).
  bool keys_in_memory() const { return keyed_; }
  bool ranked_in_memory() const { return rank_in_memory_; }

 private:
  struct Ranked;
  std::size_t part_of(std::uint64_t position);
  bool keys_fit(std::uint32_t most_id) const { return most_id <= most_key_id_; }
  bool ranking_fits(std::uint64_t ranked) const;
  void add_keys(std::span<const std::uint32_t> tokens, std::uint64_t first_position, std::span<const bool> excluded);
  void add_instances(std::span<const std::uint32_t> tokens, std::uint64_t first_position,
                     std::span<const bool> excluded);
  void leave_keys();
  std::uint32_t part_of_key(std::uint64_t key) const { return static_cast<std::uint32_t>(key & kPartMask); }
  void key_ids(std::uint64_t key, std::uint32_t* ids) const;
  void sort_keys(std::uint32_t min_count, const std::vector<std::uint32_t>& inner_place,
                 const std::vector<std::uint32_t>& last_place);
  void start_ranking_sort(std::uint64_t most_ranked);
  bool rank_by_sorter(std::uint32_t count, const std::uint32_t* ids,
                      const std::array<std::uint32_t, kMostNgramParts>& in_part, std::uint32_t min_count,
                      const std::vector<std::uint32_t>& inner_place, const std::vector<std::uint32_t>& last_place);

  static constexpr unsigned kPartBits = 4;
  static constexpr std::uint64_t kPartMask = (std::uint64_t{1} << kPartBits) - 1;
  static_assert(kMostNgramParts <= kPartMask + 1);

  std::size_t n_;
  std::vector<std::uint64_t> starts_;
  std::size_t part_ = 0;
  FileSystem& files_;
  ntx::SortLimits limits_;
  std::size_t run_bytes_;
  NgramMemory memory_;
  unsigned threads_;
  // The fast way.
  bool keyed_ = false;
  unsigned id_bits_ = 0;
  std::uint32_t most_key_id_ = 0;
  std::vector<std::uint64_t> keys_;                 // while counting
  std::unique_ptr<std::uint64_t[]> sorted_;        // after: by bucket, each sorted
  std::size_t sorted_count_ = 0;
  unsigned place_bits_ = 0;
  std::uint64_t ranked_count_ = 0;  // the n-grams reaching the minimum
  std::vector<Ranked> ranked_;
  std::size_t next_ranked_ = 0;
  // The old way.
  std::unique_ptr<InstanceSorter> instances_sorter_;
  std::unique_ptr<ntx::PairSorter> ranked_sorter_;
  std::uint32_t ranked_pairs_ = 0;

  std::uint64_t instances_ = 0, types_ = 0;
  std::vector<std::uint64_t> part_instances_;
  const WordIds* words_ = nullptr;
  std::vector<std::uint32_t> id_of_inner_place_, id_of_last_place_;
  bool rank_in_memory_ = false;
  bool failed_ = false;
};

}  // namespace wrdfrq::corpus
