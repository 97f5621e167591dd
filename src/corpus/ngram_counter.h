// The runs of n consecutive tokens of a line, counted in bounded memory:
// each instance is the dense ids of its n words and its first token's
// position, sorted in runs that spill to a temporary file of the host layer
// (corpus/instance_sorter.h). The n-grams counted at least the minimum go
// through the index builds' sorter (index/pair_sorter.h), keyed by the
// count falling and then their words' places in the joined text's byte
// order.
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

class NgramCounter {
 public:
  // `part_starts`: where each part of the token positions begins (from 0),
  // and where the last ends.
  // `limits` bound the ranking sort; `run_bytes` the runs of instances.
  NgramCounter(std::size_t n, std::vector<std::uint64_t> part_starts, FileSystem& temporary_files,
               ntx::SortLimits limits = {}, std::size_t run_bytes = kInstanceRunBytes);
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

 private:
  std::size_t part_of(std::uint64_t position);

  std::size_t n_;
  std::vector<std::uint64_t> starts_;
  std::size_t part_ = 0;
  FileSystem& files_;
  ntx::SortLimits limits_;
  std::unique_ptr<InstanceSorter> instances_sorter_;
  std::unique_ptr<ntx::PairSorter> ranked_sorter_;
  std::uint64_t instances_ = 0, types_ = 0;
  std::vector<std::uint64_t> part_instances_;
  const WordIds* words_ = nullptr;
  std::vector<std::uint32_t> id_of_inner_place_, id_of_last_place_;
  bool failed_ = false;
};

}  // namespace wrdfrq::corpus
