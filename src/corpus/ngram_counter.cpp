#include "corpus/ngram_counter.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>
#include <utility>

#include "corpus/corpus.h"
#include "values/bytes.h"

namespace wrdfrq::corpus {

namespace {

constexpr std::size_t kCountBytes = 4;
constexpr std::size_t kPlaceBytes = 4;
constexpr std::size_t kPartBytes = 4;

// The fast way's buckets: a hash of an instance's words picks one, so the
// buckets share the instances about evenly whatever the words' frequencies.
constexpr unsigned kBucketBits = 8;
constexpr std::size_t kBuckets = std::size_t{1} << kBucketBits;

// The sorter's keys are chars; the byte toolkit's codec takes bytes.
void put_be32(char* at, std::uint32_t value) { wrdfrq::put_be32(reinterpret_cast<std::uint8_t*>(at), value); }
std::uint32_t get_be32(const char* at) { return wrdfrq::get_be32(reinterpret_cast<const std::uint8_t*>(at)); }

// Sorts the keys [first, last) by their bytes from the lowest, passing over
// the bytes all of them share; `scratch` holds as many. The sorted keys end
// in [first, last).
void radix_sort(std::uint64_t* first, std::uint64_t* last, std::uint64_t* scratch) {
  const std::size_t count = static_cast<std::size_t>(last - first);
  if (count < 2) return;
  std::uint64_t any = 0, all = ~std::uint64_t{0};
  std::size_t counts[8][256] = {};
  for (const std::uint64_t* key = first; key != last; ++key) {
    any |= *key;
    all &= *key;
    for (unsigned d = 0; d < 8; ++d) ++counts[d][(*key >> (8 * d)) & 0xFF];
  }
  const std::uint64_t varying = any ^ all;
  std::uint64_t* from = first;
  std::uint64_t* to = scratch;
  for (unsigned d = 0; d < 8; ++d) {
    if (((varying >> (8 * d)) & 0xFF) == 0) continue;
    std::size_t end_of[256];  // filled from the back, which keeps the order of the pass before
    std::size_t offset = 0;
    for (unsigned v = 0; v < 256; ++v) end_of[v] = offset += counts[d][v];
    for (std::size_t i = count; i-- > 0;) to[--end_of[(from[i] >> (8 * d)) & 0xFF]] = from[i];
    std::swap(from, to);
  }
  if (from != first) std::copy(from, from + count, first);
}

}  // namespace

// An n-gram to rank, as the fast way keeps it: its words' places packed
// (the first word in the highest bits), its count, and where its instances
// begin among the sorted keys.
struct NgramCounter::Ranked {
  std::uint64_t places;
  std::uint32_t count;
  std::uint32_t start;
};

NgramCounter::NgramCounter(std::size_t n, std::vector<std::uint64_t> part_starts, FileSystem& temporary_files,
                           ntx::SortLimits limits, std::size_t run_bytes, NgramMemory memory, unsigned threads)
    : n_(n),
      starts_(std::move(part_starts)),
      files_(temporary_files),
      limits_(limits),
      run_bytes_(run_bytes),
      memory_(memory),
      threads_(threads != 0 ? threads : corpus_threads()) {
  assert(n_ >= 1 && n_ <= kMostNgramWords && !starts_.empty() && starts_.size() - 1 <= kMostNgramParts);
  part_instances_.assign(starts_.size() - 1, 0);
  id_bits_ = std::min<unsigned>(32, (64 - kPartBits) / static_cast<unsigned>(n_));
  most_key_id_ = id_bits_ == 32 ? std::numeric_limits<std::uint32_t>::max() : (std::uint32_t{1} << id_bits_) - 1;
  // A text has at most as many instances as tokens: its keys, and their
  // second copy while they are shared out, must fit.
  const std::uint64_t tokens = starts_.back();
  keyed_ = tokens < std::numeric_limits<std::uint32_t>::max() &&
           tokens <= memory_.key_bytes / (2 * sizeof(std::uint64_t));
  if (keyed_)
    keys_.reserve(static_cast<std::size_t>(tokens));
  else
    instances_sorter_ = std::make_unique<InstanceSorter>(files_, run_bytes_);
}

NgramCounter::~NgramCounter() = default;

std::size_t NgramCounter::part_of(std::uint64_t position) {
  while (position >= starts_[part_ + 1]) ++part_;
  return part_;
}

// The n-grams reaching the minimum fit the ranking's memory, and their
// places fit one key.
bool NgramCounter::ranking_fits(std::uint64_t ranked) const {
  return n_ * place_bits_ <= 64 && ranked <= memory_.ranking_bytes / sizeof(Ranked);
}

void NgramCounter::key_ids(std::uint64_t key, std::uint32_t* ids) const {
  const std::uint64_t mask = most_key_id_;
  for (std::size_t w = 0; w < n_; ++w)
    ids[w] = static_cast<std::uint32_t>((key >> (kPartBits + (n_ - 1 - w) * id_bits_)) & mask);
}

// An id too wide for the keys: the instances held so far go the old way,
// and so do the rest.
void NgramCounter::leave_keys() {
  keyed_ = false;
  instances_sorter_ = std::make_unique<InstanceSorter>(files_, run_bytes_);
  NgramInstance instance;
  for (const std::uint64_t key : keys_) {
    key_ids(key, instance.ids.data());
    instance.part = part_of_key(key);
    if (!instances_sorter_->add(instance)) {
      failed_ = true;
      break;
    }
  }
  std::vector<std::uint64_t>().swap(keys_);
}

void NgramCounter::add_line(std::span<const std::uint32_t> tokens, std::uint64_t first_position,
                            std::span<const bool> excluded) {
  if (failed_ || tokens.size() < n_) return;
  if (keyed_ && !keys_fit(*std::max_element(tokens.begin(), tokens.end()))) leave_keys();
  if (failed_) return;
  // The next excluded token at or after each start, found as the run moves.
  std::size_t clear_from = 0;  // tokens [clear_from, k) are not excluded
  for (std::size_t k = 0; k + n_ <= tokens.size(); ++k) {
    if (!excluded.empty()) {
      if (clear_from < k) clear_from = k;
      while (clear_from < k + n_ && !excluded[clear_from]) ++clear_from;
      if (clear_from < k + n_) continue;
    }
    const std::uint64_t position = first_position - 1 + k;  // from 0
    const std::size_t part = part_of(position);
    if (keyed_) {
      std::uint64_t key = 0;
      for (std::size_t w = 0; w < n_; ++w) key = (key << id_bits_) | tokens[k + w];
      keys_.push_back((key << kPartBits) | part);
    } else {
      NgramInstance instance;
      std::copy(tokens.begin() + static_cast<std::ptrdiff_t>(k),
                tokens.begin() + static_cast<std::ptrdiff_t>(k + n_), instance.ids.begin());
      instance.part = static_cast<std::uint32_t>(part);
      if (!instances_sorter_->add(instance)) {
        failed_ = true;
        return;
      }
    }
    ++instances_;
    ++part_instances_[part];
  }
}

// The keys shared out among the buckets by a hash of their words (each
// thread counts, then places, a range of them), then each bucket sorted and
// its n-grams counted; when those reaching the minimum fit, they are kept
// to rank (`rank_in_memory_`). Equal words share a bucket, so a bucket's
// n-grams are whole.
void NgramCounter::sort_keys(std::uint32_t min_count, const std::vector<std::uint32_t>& inner_place,
                             const std::vector<std::uint32_t>& last_place) {
  const std::size_t count = keys_.size();
  sorted_count_ = count;
  sorted_.reset(new std::uint64_t[count]);
  const unsigned threads = threads_;
  const auto bucket_of = [](std::uint64_t key) {
    return static_cast<std::size_t>(((key >> kPartBits) * 0x9E3779B97F4A7C15ull) >> (64 - kBucketBits));
  };
  const auto range = [&](std::size_t t) { return std::pair{count * t / threads, count * (t + 1) / threads}; };
  std::vector<std::array<std::size_t, kBuckets>> at(threads);  // each thread's counts, then its next places
  walk_side_by_side(threads, [&](std::size_t t) {
    at[t].fill(0);
    const auto [from, to] = range(t);
    for (std::size_t i = from; i < to; ++i) ++at[t][bucket_of(keys_[i])];
  });
  std::vector<std::size_t> bucket_start(kBuckets + 1);
  std::size_t offset = 0;
  for (std::size_t b = 0; b < kBuckets; ++b) {
    bucket_start[b] = offset;
    for (unsigned t = 0; t < threads; ++t) offset += std::exchange(at[t][b], offset);
  }
  bucket_start[kBuckets] = offset;
  assert(offset == count);
  walk_side_by_side(threads, [&](std::size_t t) {
    const auto [from, to] = range(t);
    for (std::size_t i = from; i < to; ++i) sorted_[at[t][bucket_of(keys_[i])]++] = keys_[i];
  });

  // Each bucket sorted, its n-grams counted, and those reaching the
  // minimum counted too; then, each bucket's place in the ranking known, a
  // second walk puts them there: the ranking takes no more than it holds.
  std::uint64_t* const sorted = sorted_.get();
  const auto each_ngram = [&](std::size_t b, auto on_ngram) {
    std::uint64_t* const last = sorted + bucket_start[b + 1];
    for (std::uint64_t* at_key = sorted + bucket_start[b]; at_key != last;) {
      const std::uint64_t words = *at_key >> kPartBits;
      std::uint64_t* end = at_key + 1;
      while (end != last && (*end >> kPartBits) == words) ++end;
      on_ngram(at_key, static_cast<std::uint32_t>(end - at_key));
      at_key = end;
    }
  };
  std::vector<std::uint64_t> types(kBuckets, 0), ranked_in(kBuckets + 1, 0);
  std::atomic<std::size_t> next_bucket{0};
  walk_side_by_side(threads, [&](std::size_t) {
    for (std::size_t b; (b = next_bucket++) < kBuckets;) {
      radix_sort(sorted + bucket_start[b], sorted + bucket_start[b + 1], keys_.data() + bucket_start[b]);
      each_ngram(b, [&](const std::uint64_t*, std::uint32_t instances) {
        ++types[b];
        ranked_in[b + 1] += instances >= min_count;
      });
    }
  });
  std::vector<std::uint64_t>().swap(keys_);
  for (std::size_t b = 0; b < kBuckets; ++b) {
    types_ += types[b];
    ranked_in[b + 1] += ranked_in[b];
  }
  ranked_count_ = ranked_in[kBuckets];
  rank_in_memory_ = ranking_fits(ranked_count_);
  if (!rank_in_memory_) return;
  ranked_.resize(ranked_in[kBuckets]);
  next_bucket = 0;
  walk_side_by_side(threads, [&](std::size_t) {
    for (std::size_t b; (b = next_bucket++) < kBuckets;) {
      Ranked* to = ranked_.data() + ranked_in[b];
      each_ngram(b, [&](const std::uint64_t* first, std::uint32_t instances) {
        if (instances < min_count) return;
        std::uint32_t ids[kMostNgramWords];
        key_ids(*first, ids);
        std::uint64_t places = 0;
        for (std::size_t w = 0; w < n_; ++w)
          places = (places << place_bits_) | (w + 1 < n_ ? inner_place : last_place)[ids[w]];
        *to++ = {places, instances, static_cast<std::uint32_t>(first - sorted)};
      });
      assert(to == ranked_.data() + ranked_in[b + 1]);
    }
  });
  // Places differ between n-grams, so the order is total.
  std::sort(ranked_.begin(), ranked_.end(), [](const Ranked& a, const Ranked& b) {
    return a.count != b.count ? a.count > b.count : a.places < b.places;
  });
}

// `most_ranked` bounds the n-grams to come: the sorter's runs are as long
// as that or its memory allows (told of one pair, it made every n-gram a
// run of its own, merged in passes).
void NgramCounter::start_ranking_sort(std::uint64_t most_ranked) {
  const std::size_t ranked_key = kCountBytes + n_ * kPlaceBytes + part_instances_.size() * kPartBytes;
  ranked_sorter_ = std::make_unique<ntx::PairSorter>(static_cast<int>(ranked_key), most_ranked, files_, limits_);
  ranked_sorter_->report_failures(false);
}

// One n-gram counted `count` times to the ranking sort, when it reaches
// the minimum; false when the sort failed.
bool NgramCounter::rank_by_sorter(std::uint32_t count, const std::uint32_t* ids,
                                  const std::array<std::uint32_t, kMostNgramParts>& in_part, std::uint32_t min_count,
                                  const std::vector<std::uint32_t>& inner_place,
                                  const std::vector<std::uint32_t>& last_place) {
  if (count < min_count) return true;
  const std::size_t key_bytes = n_ * kPlaceBytes;
  char* key = ranked_sorter_->key_slot();
  put_be32(key, std::numeric_limits<std::uint32_t>::max() - count);
  for (std::size_t w = 0; w < n_; ++w)
    put_be32(key + kCountBytes + w * kPlaceBytes, (w + 1 < n_ ? inner_place : last_place)[ids[w]]);
  for (std::size_t j = 0; j < part_instances_.size(); ++j)
    put_be32(key + kCountBytes + key_bytes + j * kPartBytes, in_part[j]);
  return ranked_sorter_->add(ranked_pairs_++);
}

bool NgramCounter::finish(std::uint32_t min_count, const WordIds& words) {
  if (failed_ || (!keyed_ && !instances_sorter_->finish())) return !(failed_ = true);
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
  place_bits_ = std::max(1, static_cast<int>(std::bit_width(words.size() > 0 ? words.size() - 1 : 0)));

  std::array<std::uint32_t, kMostNgramParts> in_part{};
  if (keyed_) {
    sort_keys(min_count, inner_place, last_place);
    if (rank_in_memory_) return true;
    start_ranking_sort(ranked_count_);
    std::uint32_t ids[kMostNgramWords];
    for (std::size_t at = 0; at < sorted_count_;) {
      const std::uint64_t same = sorted_[at] >> kPartBits;
      in_part.fill(0);
      std::size_t end = at;
      for (; end < sorted_count_ && (sorted_[end] >> kPartBits) == same; ++end) ++in_part[part_of_key(sorted_[end])];
      key_ids(sorted_[at], ids);
      if (!rank_by_sorter(static_cast<std::uint32_t>(end - at), ids, in_part, min_count, inner_place, last_place))
        return !(failed_ = true);
      at = end;
    }
    sorted_.reset();
    sorted_count_ = 0;
    if (!ranked_sorter_->finish()) return !(failed_ = true);
    return true;
  }

  start_ranking_sort(instances_ / std::max<std::uint32_t>(min_count, 1));
  NgramInstance current, instance;
  std::uint32_t count = 0;
  auto flush = [&] {
    if (count == 0) return true;
    ++types_;
    return rank_by_sorter(count, current.ids.data(), in_part, min_count, inner_place, last_place);
  };
  while (instances_sorter_->next(instance)) {
    if (count == 0 || !instance.same_words(current)) {
      if (!flush()) return !(failed_ = true);
      current = instance;
      count = 0;
      in_part.fill(0);
    }
    ++count;
    ++in_part[instance.part];
  }
  if (instances_sorter_->failed() || !flush() || !ranked_sorter_->finish()) return !(failed_ = true);
  instances_sorter_.reset();
  return true;
}

bool NgramCounter::next(RankedNgram& ngram) {
  if (failed_) return false;
  ngram.words.clear();
  ngram.parts.fill(0);
  if (rank_in_memory_) {
    if (next_ranked_ == ranked_.size()) return false;
    const Ranked& ranked = ranked_[next_ranked_++];
    ngram.count = ranked.count;
    const std::uint64_t mask = (std::uint64_t{1} << place_bits_) - 1;
    for (std::size_t w = 0; w < n_; ++w) {
      const auto place = static_cast<std::uint32_t>((ranked.places >> ((n_ - 1 - w) * place_bits_)) & mask);
      ngram.words.push_back(words_->word((w + 1 < n_ ? id_of_inner_place_ : id_of_last_place_)[place]));
    }
    for (std::size_t i = ranked.start; i < std::size_t{ranked.start} + ranked.count; ++i)
      ++ngram.parts[part_of_key(sorted_[i])];
    return true;
  }
  const char* key = nullptr;
  std::uint32_t ignored = 0;
  if (!ranked_sorter_ || !ranked_sorter_->next(key, ignored)) return false;
  ngram.count = std::numeric_limits<std::uint32_t>::max() - get_be32(key);
  for (std::size_t w = 0; w < n_; ++w)
    ngram.words.push_back(words_->word(
        (w + 1 < n_ ? id_of_inner_place_ : id_of_last_place_)[get_be32(key + kCountBytes + w * kPlaceBytes)]));
  for (std::size_t j = 0; j < part_instances_.size(); ++j)
    ngram.parts[j] = get_be32(key + kCountBytes + n_ * kPlaceBytes + j * kPartBytes);
  return true;
}

}  // namespace wrdfrq::corpus
