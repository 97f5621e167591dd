// The runs of n consecutive tokens of a line, counted in bounded memory:
// each instance goes to the index builds' sorter (index/pair_sorter.h) as
// its n words, each filled with blanks to 50 bytes, and its first token's
// position; the sorter spills to a temporary file past its memory bound. A
// word never holds a blank, so the filled keys sort as the words joined by
// single blanks do. The counted n-grams at or above a count go through the
// sorter once more, count falling, then bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/host_files.h"
#include "index/pair_sorter.h"

namespace wrdfrq::corpus {

inline constexpr std::size_t kNgramWordBytes = 50;
inline constexpr std::size_t kMostNgramParts = 10;

struct RankedNgram {
  std::vector<std::string_view> words;  // valid until the next call
  std::uint32_t count = 0;
  std::array<std::uint32_t, kMostNgramParts> parts{};  // instances per part of the positions
};

class NgramCounter {
 public:
  // `part_starts`: where each part of the token positions begins (from 0),
  // and where the last ends.
  NgramCounter(std::size_t n, std::vector<std::uint64_t> part_starts, FileSystem& temporary_files,
               ntx::SortLimits limits = {});

  // The n-grams of one line whose tokens are all not `excluded` (one flag a
  // token; empty: none excluded).
  void add_line(std::span<const std::string_view> tokens, std::uint64_t first_position,
                std::span<const bool> excluded = {});

  // Ends the counting; the n-grams counted at least `min_count` times are
  // then ranked. False when the temporary file failed.
  bool finish(std::uint32_t min_count);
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
  std::unique_ptr<ntx::PairSorter> instances_sorter_, ranked_sorter_;
  std::uint64_t instances_ = 0, types_ = 0;
  std::vector<std::uint64_t> part_instances_;
  bool failed_ = false;
};

}  // namespace wrdfrq::corpus
