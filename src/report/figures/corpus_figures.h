// What the plain report takes from the words table beside the list: each
// listed word's occurrences per part of the text, and so its dispersion;
// the strips of the dispersion plot; the moving-average type/token ratio;
// how many "******" counts were recounted. Filled by the one pass over the
// table (report/program/corpus_pass.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/word_ids.h"
#include "report/figures/dispersion.h"

namespace wrdfrq::report {

// The dispersion plot's strips are this many pixels wide: a tick per pixel
// that holds an occurrence.
inline constexpr std::size_t kStripPixels = 520;
inline constexpr std::size_t kPlotWords = 10;

class CorpusFigures {
 public:
  const std::string& words_table() const { return words_table_; }
  std::uint64_t tokens() const { return tokens_; }
  const std::vector<std::uint64_t>& part_sizes() const { return part_sizes_; }
  std::optional<double> mattr() const { return mattr_; }
  std::size_t recounted() const { return recounted_; }
  // For a listed word; none for a word not listed.
  std::optional<Dispersion> dispersion_of(std::string_view word) const;
  // The pixels of the word's strip that hold an occurrence; null for a word
  // that is not among the most frequent.
  const std::vector<bool>* strip_of(std::string_view word) const;

 private:
  friend struct CorpusPass;
  std::string words_table_;
  std::uint64_t tokens_ = 0;
  std::vector<std::uint64_t> part_sizes_;
  std::optional<double> mattr_;
  std::size_t recounted_ = 0;
  corpus::WordIds ids_;
  std::uint32_t listed_ = 0;             // ids below are listed words
  std::vector<std::uint32_t> parts_;     // listed id x part
  // The plotted words' strips; strip_slot_ per listed id, 0 for none, else
  // its strip's index + 1.
  std::vector<std::vector<bool>> strips_;
  std::vector<std::uint16_t> strip_slot_;
};

}  // namespace wrdfrq::report
