// How evenly a word is spread through a text, or over the texts of a
// corpus, and how varied the text's vocabulary is as one reads along: pure
// functions of counts.
//
// The text's N token positions are cut into n = min(10, N) parts: position
// i (1..N) is in part floor(n (i - 1) / N) + 1, so the parts' sizes differ
// by one at most; s_j is part j's share of the positions. For a word of
// frequency f with v_j occurrences in part j:
//   range      the number of parts with v_j > 0;
//   DP         0.5 sum_j |v_j / f - s_j| (Gries 2008): 0 spread as the
//              parts are, towards 1 all in one small part;
//   DP_norm    DP / (1 - min_j s_j) (Lijffijt and Gries 2012), 0 to 1;
//   Juilland's D  1 - (sd / mean) / sqrt(n - 1) over the relative
//              frequencies v_j / (s_j N), sd the population standard
//              deviation: 1 spread evenly, 0 all in one part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace wrdfrq::report {

inline constexpr std::size_t kMostParts = 10;

std::size_t part_count(std::uint64_t positions);
// Where each part begins (0-based positions), and where the last ends:
// part_count + 1 values, the first 0, the last `positions`.
std::vector<std::uint64_t> part_starts(std::uint64_t positions);
// Part sizes from their starts.
std::vector<std::uint64_t> part_sizes(std::span<const std::uint64_t> starts);

struct Dispersion {
  std::uint32_t range = 0;
  std::optional<double> dp, dp_norm, juilland_d;  // none where the formula gives nothing
};

// `occurrences` per part, `sizes` the parts' sizes (as many). The parts
// are those above, or with several texts the texts, each of its tokens.
Dispersion dispersion(std::span<const std::uint32_t> occurrences, std::span<const std::uint64_t> sizes);

// The moving-average type/token ratio (Covington and McFall 2010): the mean
// over every window of `window` consecutive tokens of its types / window;
// the plain type/token ratio when the text is shorter than one window.
// Tokens are given as dense word ids.
inline constexpr std::size_t kMattrWindow = 1000;
class MovingTypeTokenRatio {
 public:
  explicit MovingTypeTokenRatio(std::size_t window = kMattrWindow);
  void add(std::uint32_t word);
  // None before the first token.
  std::optional<double> value() const;
  std::uint64_t tokens() const { return tokens_ - tokens_before_; }

  // A text taken in pieces side by side: each piece's counter is first
  // given the window - 1 tokens before the piece (add_before: they fill
  // the window, and no window ends at them), then the piece's own tokens;
  // merge() takes in another piece's windows. Exact when the text holds at
  // least one whole window.
  void add_before(std::uint32_t word);
  void merge(const MovingTypeTokenRatio& piece);

 private:
  std::size_t window_;
  std::vector<std::uint32_t> ring_;        // the window's ids, oldest at ring_[oldest_]
  std::size_t oldest_ = 0;                 // tokens_ % window_, kept without a division per token
  std::vector<std::uint32_t> in_window_;   // per id, its tokens in the window
  std::uint64_t types_ = 0;                // types in the window
  std::uint64_t tokens_ = 0;
  std::uint64_t window_types_sum_ = 0;     // over the whole windows so far (exact: at most window x tokens)
  std::uint64_t windows_ = 0;
  std::uint64_t tokens_before_ = 0;        // of tokens_, given by add_before
  void slide(std::uint32_t word);
};

}  // namespace wrdfrq::report
