/*
 * Cuts a run of positions into near-equal parts, scores how evenly a word's occurrences fill such
 * parts, and keeps a sliding count of distinct words. The part helpers chain: the count gives the
 * starts, and the starts give the sizes that the scoring divides by. The sliding counter shares
 * one ring and one per-id table between add and add_before; a text in pieces needs add_before,
 * then add, then merge.
 */
#include "report/figures/dispersion.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace wrdfrq::report {

std::size_t part_count(std::uint64_t positions) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(kMostParts, positions));
}

std::vector<std::uint64_t> part_starts(std::uint64_t positions) {
  const std::size_t n = part_count(positions);
  // With 25 positions n is 10 and the starts run 0, 3, 5, 8, 10 and so on to 25; with no positions
  // the single start is 0.
  std::vector<std::uint64_t> starts(n + 1);
  // Part j (from 0) holds the 0-based positions p with j <= n p / N < j + 1,
  // so it begins at ceil(j N / n).
  for (std::size_t j = 0; j <= n; ++j) starts[j] = n == 0 ? 0 : (j * positions + n - 1) / n;
  return starts;
}

std::vector<std::uint64_t> part_sizes(std::span<const std::uint64_t> starts) {
  std::vector<std::uint64_t> sizes;
  for (std::size_t j = 0; j + 1 < starts.size(); ++j) sizes.push_back(starts[j + 1] - starts[j]);
  return sizes;
}

Dispersion dispersion(std::span<const std::uint32_t> occurrences, std::span<const std::uint64_t> sizes) {
  assert(occurrences.size() == sizes.size());
  Dispersion result;
  const std::size_t n = sizes.size();
  std::uint64_t f = 0, total = 0;
  for (std::size_t j = 0; j < n; ++j) {
    f += occurrences[j];
    total += sizes[j];
    if (occurrences[j] > 0) ++result.range;
  }
  if (f == 0 || total == 0) return result;
  double dp = 0, smallest_share = 1;
  for (std::size_t j = 0; j < n; ++j) {
    const double share = static_cast<double>(sizes[j]) / static_cast<double>(total);
    dp += std::fabs(static_cast<double>(occurrences[j]) / static_cast<double>(f) - share);
    smallest_share = std::min(smallest_share, share);
  }
  result.dp = 0.5 * dp;
  // A single part has share 1 and would divide by zero, so dp_norm stays empty.
  if (smallest_share < 1) result.dp_norm = *result.dp / (1 - smallest_share);
  if (n > 1) {
    // v_j / (s_j N) is v_j over the part's size.
    double mean = 0;
    for (std::size_t j = 0; j < n; ++j)
      mean += static_cast<double>(occurrences[j]) / static_cast<double>(sizes[j]);
    mean /= static_cast<double>(n);
    double variance = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const double d = static_cast<double>(occurrences[j]) / static_cast<double>(sizes[j]) - mean;
      variance += d * d;
    }
    variance /= static_cast<double>(n);
    // Occurrences 4 and 0 in two parts of 10 give mean 0.2 and deviation 0.2, hence D = 0.
    result.juilland_d = 1 - (std::sqrt(variance) / mean) / std::sqrt(static_cast<double>(n - 1));
  }
  return result;
}

MovingTypeTokenRatio::MovingTypeTokenRatio(std::size_t window) : window_(window), ring_(window) {
  assert(window > 0);
}

inline void MovingTypeTokenRatio::slide(std::uint32_t word) {
  if (word >= in_window_.size()) in_window_.resize(std::max<std::size_t>(word + 1, in_window_.size() * 2), 0);
  std::uint32_t& slot = ring_[oldest_];
  if (++oldest_ == window_) oldest_ = 0;
  // Until the ring has filled, its slots hold starting zeros, not words, so nothing is taken out.
  // The outgoing id must be read before slot is overwritten.
  if (tokens_ >= window_ && --in_window_[slot] == 0) --types_;
  slot = word;
  if (in_window_[word]++ == 0) ++types_;
  ++tokens_;
}

void MovingTypeTokenRatio::add(std::uint32_t word) {
  slide(word);
  if (tokens_ >= window_) {
    window_types_sum_ += types_;
    ++windows_;
  }
}

void MovingTypeTokenRatio::add_before(std::uint32_t word) {
  assert(tokens_ == tokens_before_ && tokens_before_ + 1 < window_);
  slide(word);
  ++tokens_before_;
}

void MovingTypeTokenRatio::merge(const MovingTypeTokenRatio& piece) {
  assert(piece.window_ == window_);
  window_types_sum_ += piece.window_types_sum_;
  windows_ += piece.windows_;
  // The piece's lead-in tokens belong to its neighbour and are left out. The ring is not merged,
  // so adding tokens afterwards would give wrong windows.
  tokens_ += piece.tokens();
}

std::optional<double> MovingTypeTokenRatio::value() const {
  if (tokens_ == 0) return std::nullopt;
  // No token has left the ring yet, so types_ covers the whole text.
  if (windows_ == 0) return static_cast<double>(types_) / static_cast<double>(tokens_);
  return static_cast<double>(static_cast<long double>(window_types_sum_) /
                             (static_cast<long double>(windows_) * window_));
}

}  // namespace wrdfrq::report
