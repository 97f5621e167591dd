#include "corpus/ngram_counter.h"

#include <cassert>
#include <cstring>
#include <limits>

namespace wrdfrq::corpus {

namespace {

constexpr std::size_t kCountBytes = 4;
constexpr std::size_t kPartBytes = 4;

void put_be32(char* at, std::uint32_t value) {
  for (int i = 3; i >= 0; --i) {
    at[i] = static_cast<char>(value & 0xFF);
    value >>= 8;
  }
}
std::uint32_t get_be32(const char* at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(at[i]);
  return value;
}

}  // namespace

NgramCounter::NgramCounter(std::size_t n, std::vector<std::uint64_t> part_starts, FileSystem& temporary_files,
                           ntx::SortLimits limits)
    : n_(n), starts_(std::move(part_starts)), files_(temporary_files), limits_(limits) {
  assert(n_ >= 1 && !starts_.empty() && starts_.size() - 1 <= kMostNgramParts);
  part_instances_.assign(starts_.size() - 1, 0);
  instances_sorter_ = std::make_unique<ntx::PairSorter>(static_cast<int>(n_ * kNgramWordBytes),
                                                        starts_.back(), files_, limits_);
  instances_sorter_->report_failures(false);
}

std::size_t NgramCounter::part_of(std::uint64_t position) {
  while (position >= starts_[part_ + 1]) ++part_;
  return part_;
}

void NgramCounter::add_line(std::span<const std::string_view> tokens, std::uint64_t first_position,
                            std::span<const bool> excluded) {
  if (failed_ || tokens.size() < n_) return;
  // The next excluded token at or after each start, found as the run moves.
  std::size_t clear_from = 0;  // tokens [clear_from, k) are not excluded
  for (std::size_t k = 0; k + n_ <= tokens.size(); ++k) {
    if (!excluded.empty()) {
      if (clear_from < k) clear_from = k;
      while (clear_from < k + n_ && !excluded[clear_from]) ++clear_from;
      if (clear_from < k + n_) continue;
    }
    const std::uint64_t position = first_position - 1 + k;  // from 0
    char* key = instances_sorter_->key_slot();
    std::memset(key, ' ', n_ * kNgramWordBytes);
    for (std::size_t w = 0; w < n_; ++w)
      std::memcpy(key + w * kNgramWordBytes, tokens[k + w].data(), std::min(tokens[k + w].size(), kNgramWordBytes));
    assert(position < std::numeric_limits<std::uint32_t>::max());
    if (!instances_sorter_->add(static_cast<std::uint32_t>(position))) {
      failed_ = true;
      return;
    }
    ++instances_;
    ++part_instances_[part_of(position)];
  }
}

bool NgramCounter::finish(std::uint32_t min_count) {
  if (failed_ || !instances_sorter_->finish()) return !(failed_ = true);
  const std::size_t key_bytes = n_ * kNgramWordBytes;
  const std::size_t parts = part_instances_.size();
  const std::size_t ranked_key = kCountBytes + key_bytes + parts * kPartBytes;
  ranked_sorter_ = std::make_unique<ntx::PairSorter>(static_cast<int>(ranked_key), 1, files_, limits_);
  ranked_sorter_->report_failures(false);
  std::string current;
  std::uint32_t count = 0, ranked = 0;
  std::array<std::uint32_t, kMostNgramParts> in_part{};
  auto flush = [&] {
    if (count == 0) return true;
    ++types_;
    if (count < min_count) return true;
    char* key = ranked_sorter_->key_slot();
    put_be32(key, std::numeric_limits<std::uint32_t>::max() - count);
    std::memcpy(key + kCountBytes, current.data(), key_bytes);
    for (std::size_t j = 0; j < parts; ++j) put_be32(key + kCountBytes + key_bytes + j * kPartBytes, in_part[j]);
    return ranked_sorter_->add(ranked++);
  };
  // The positions of one n-gram come in ascending order, so its parts too.
  std::size_t part = 0;
  const char* key = nullptr;
  std::uint32_t position = 0;
  while (instances_sorter_->next(key, position)) {
    if (count == 0 || std::memcmp(key, current.data(), key_bytes) != 0) {
      if (!flush()) return !(failed_ = true);
      current.assign(key, key_bytes);
      count = 0;
      in_part.fill(0);
      part = 0;
    }
    while (position >= starts_[part + 1]) ++part;
    ++count;
    ++in_part[part];
  }
  if (instances_sorter_->failed() || !flush() || !ranked_sorter_->finish()) return !(failed_ = true);
  instances_sorter_.reset();
  return true;
}

bool NgramCounter::next(RankedNgram& ngram) {
  const char* key = nullptr;
  std::uint32_t ignored = 0;
  if (failed_ || !ranked_sorter_ || !ranked_sorter_->next(key, ignored)) return false;
  ngram.count = std::numeric_limits<std::uint32_t>::max() - get_be32(key);
  ngram.words.clear();
  for (std::size_t w = 0; w < n_; ++w) {
    const char* word = key + kCountBytes + w * kNgramWordBytes;
    std::size_t length = kNgramWordBytes;
    while (length > 0 && word[length - 1] == ' ') --length;
    ngram.words.emplace_back(word, length);
  }
  ngram.parts.fill(0);
  for (std::size_t j = 0; j < part_instances_.size(); ++j)
    ngram.parts[j] = get_be32(key + kCountBytes + n_ * kNgramWordBytes + j * kPartBytes);
  return true;
}

}  // namespace wrdfrq::corpus
