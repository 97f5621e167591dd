#include "corpus/ngram_counter.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

namespace wrdfrq::corpus {

namespace {

constexpr std::size_t kCountBytes = 4;
constexpr std::size_t kPlaceBytes = 4;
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
                           ntx::SortLimits limits, std::size_t run_bytes)
    : n_(n), starts_(std::move(part_starts)), files_(temporary_files), limits_(limits) {
  assert(n_ >= 1 && n_ <= kMostNgramWords && !starts_.empty() && starts_.size() - 1 <= kMostNgramParts);
  part_instances_.assign(starts_.size() - 1, 0);
  instances_sorter_ = std::make_unique<InstanceSorter>(files_, run_bytes);
}

std::size_t NgramCounter::part_of(std::uint64_t position) {
  while (position >= starts_[part_ + 1]) ++part_;
  return part_;
}

void NgramCounter::add_line(std::span<const std::uint32_t> tokens, std::uint64_t first_position,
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
    NgramInstance instance;
    std::copy(tokens.begin() + static_cast<std::ptrdiff_t>(k), tokens.begin() + static_cast<std::ptrdiff_t>(k + n_),
              instance.ids.begin());
    assert(position < std::numeric_limits<std::uint32_t>::max());
    instance.position = static_cast<std::uint32_t>(position);
    if (!instances_sorter_->add(instance)) {
      failed_ = true;
      return;
    }
    ++instances_;
    ++part_instances_[part_of(position)];
  }
}

bool NgramCounter::finish(std::uint32_t min_count, const WordIds& words) {
  if (failed_ || !instances_sorter_->finish()) return !(failed_ = true);
  // Each word's place in the order of the joined text: a word followed by
  // the blank that joins it to the next compares as if filled with blanks
  // (it holds no blank itself), the last word as its bytes alone. The
  // n-grams' order is then that of their words' places read in turn.
  words_ = &words;
  const auto by_bytes = [&](std::uint32_t a, std::uint32_t b) { return words.word(a) < words.word(b); };
  const auto followed_by_blank = [&](std::uint32_t a, std::uint32_t b) {
    const std::string_view x = words.word(a), y = words.word(b);
    const std::size_t common = std::min(x.size(), y.size());
    const int order = x.substr(0, common).compare(y.substr(0, common));
    if (order != 0 || x.size() == y.size()) return order < 0;
    return x.size() > common ? static_cast<unsigned char>(x[common]) < ' '
                             : ' ' < static_cast<unsigned char>(y[common]);
  };
  std::vector<std::uint32_t> inner_place(words.size()), last_place(words.size());
  auto place = [&](auto less, std::vector<std::uint32_t>& id_of_place, std::vector<std::uint32_t>& place_of) {
    id_of_place.resize(words.size());
    for (std::uint32_t id = 0; id < id_of_place.size(); ++id) id_of_place[id] = id;
    std::sort(id_of_place.begin(), id_of_place.end(), less);
    for (std::uint32_t at = 0; at < id_of_place.size(); ++at) place_of[id_of_place[at]] = at;
  };
  place(followed_by_blank, id_of_inner_place_, inner_place);
  place(by_bytes, id_of_last_place_, last_place);
  const std::size_t key_bytes = n_ * kPlaceBytes;
  const std::size_t parts = part_instances_.size();
  const std::size_t ranked_key = kCountBytes + key_bytes + parts * kPartBytes;
  ranked_sorter_ = std::make_unique<ntx::PairSorter>(static_cast<int>(ranked_key), 1, files_, limits_);
  ranked_sorter_->report_failures(false);
  NgramInstance current, instance;
  std::uint32_t count = 0, ranked = 0;
  std::array<std::uint32_t, kMostNgramParts> in_part{};
  auto flush = [&] {
    if (count == 0) return true;
    ++types_;
    if (count < min_count) return true;
    char* key = ranked_sorter_->key_slot();
    put_be32(key, std::numeric_limits<std::uint32_t>::max() - count);
    for (std::size_t w = 0; w < n_; ++w)
      put_be32(key + kCountBytes + w * kPlaceBytes, (w + 1 < n_ ? inner_place : last_place)[current.ids[w]]);
    for (std::size_t j = 0; j < parts; ++j) put_be32(key + kCountBytes + key_bytes + j * kPartBytes, in_part[j]);
    return ranked_sorter_->add(ranked++);
  };
  // The positions of one n-gram come in ascending order, so its parts too.
  std::size_t part = 0;
  while (instances_sorter_->next(instance)) {
    if (count == 0 || !instance.same_words(current)) {
      if (!flush()) return !(failed_ = true);
      current = instance;
      count = 0;
      in_part.fill(0);
      part = 0;
    }
    while (instance.position >= starts_[part + 1]) ++part;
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
  for (std::size_t w = 0; w < n_; ++w)
    ngram.words.push_back(words_->word(
        (w + 1 < n_ ? id_of_inner_place_ : id_of_last_place_)[get_be32(key + kCountBytes + w * kPlaceBytes)]));
  ngram.parts.fill(0);
  for (std::size_t j = 0; j < part_instances_.size(); ++j)
    ngram.parts[j] = get_be32(key + kCountBytes + n_ * kPlaceBytes + j * kPartBytes);
  return true;
}

}  // namespace wrdfrq::corpus
