/*
 * Gives each distinct word a small number and finds it again by hashing its bytes and walking an
 * array of slots until the word or an empty slot turns up. Lookups and additions share that walk:
 * the slot where a search ends empty is the one a new word is put in. The words stand in a vector
 * indexed by id, and the slots refer to them by id, so growing the slot array changes no id. At
 * least half the slots stay empty, which is what ends every unsuccessful walk.
 */
#include "corpus/word_ids.h"

#include <bit>
#include <cassert>
#include <cstring>

namespace wrdfrq::corpus {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

// Multiplying carries bits upwards only, so the shifts bring the high half down into the low bits
// that pick the slot.
std::uint64_t mix(std::uint64_t value) {
  value ^= value >> 32;
  value *= 0xD6E8FEB86659FD93ull;
  value ^= value >> 32;
  return value;
}

// Inline: most words are a few bytes, and a call to memcmp for each token
// costs more than the comparison.
bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  std::size_t n = a.size();
  for (; n >= 8; n -= 8, x += 8, y += 8) {
    std::uint64_t p, q;
    std::memcpy(&p, x, 8);
    std::memcpy(&q, y, 8);
    if (p != q) return false;
  }
  for (; n > 0; --n)
    if (*x++ != *y++) return false;
  return true;
}

}  // namespace

WordIds::WordIds(std::size_t expected_words) {
  // A power of two, so that `& mask_` can stand for a remainder: 100 expected words give 256
  // slots, enough to add them without growing.
  std::size_t slots = 64;
  while (slots < expected_words * 2) slots *= 2;
  slots_.assign(slots, 0);
  mask_ = slots - 1;
  words_.reserve(expected_words);
}

std::uint64_t WordIds::hash(std::string_view word) {
  // Starting from the length keeps apart words whose zero-padded tails are equal, such as "a" and
  // "a" followed by a zero byte.
  std::uint64_t h = word.size() * kMultiplier;
  std::size_t i = 0;
  for (; i + 8 <= word.size(); i += 8) {
    std::uint64_t piece;
    std::memcpy(&piece, word.data() + i, 8);
    h = mix(h ^ piece) * kMultiplier;
  }
  if (i < word.size()) {
    std::uint64_t piece = 0;
    std::memcpy(&piece, word.data() + i, word.size() - i);
    h = mix(h ^ piece) * kMultiplier;
  }
  return mix(h);
}

std::size_t WordIds::slot_of(std::string_view word, std::uint64_t h) const {
  // The tag comes from the high half because the slot number already uses the low bits; equal tags
  // still need the bytes compared.
  const std::uint64_t tag = h >> 32;
  for (std::size_t slot = h & mask_;; slot = (slot + 1) & mask_) {
    const std::uint64_t held = slots_[slot];
    if (held == 0) return slot;
    if ((held >> 32) == tag && same_word(words_[static_cast<std::uint32_t>(held) - 1], word)) return slot;
  }
}

std::uint32_t WordIds::find(std::string_view word) const { return find(word, hash(word)); }

std::uint32_t WordIds::find(std::string_view word, std::uint64_t h) const {
  const std::uint64_t held = slots_[slot_of(word, h)];
  return held == 0 ? kNone : static_cast<std::uint32_t>(held) - 1;
}

void WordIds::find_each(std::span<const std::string_view> words, std::uint32_t* found) const {
  // Hashes kAhead words ahead: the slot asked for when hashed, the word it
  // holds halfway, so that both are there when the word is found.
  constexpr std::size_t kAhead = 8, kHalfway = kAhead / 2;
  std::uint64_t hashes[kAhead];
  const std::size_t size = words.size();
  for (std::size_t i = 0; i < size && i < kAhead; ++i) {
    hashes[i] = hash(words[i]);
    prefetch_slot(hashes[i]);
  }
  // The hashes form a ring: at word 3, entry 7 belongs to word 7, and entry 3 is read before word
  // 11's hash replaces it.
  for (std::size_t i = 0; i < size; ++i) {
    if (i + kHalfway < size) prefetch_word(hashes[(i + kHalfway) % kAhead]);
    const std::uint64_t h = hashes[i % kAhead];
    if (i + kAhead < size) {
      hashes[i % kAhead] = hash(words[i + kAhead]);
      prefetch_slot(hashes[i % kAhead]);
    }
    found[i] = find(words[i], h);
  }
}

std::uint32_t WordIds::insert(std::string_view word, std::uint64_t h, std::size_t slot) {
  assert(words_.size() < kNone - 1);
  const auto id = static_cast<std::uint32_t>(words_.size());
  words_.push_back(word);
  // Storing id + 1 keeps the slot nonzero even for id 0 with a zero tag, as when the empty word is
  // added first.
  slots_[slot] = ((h >> 32) << 32) | (id + 1);
  // Growing moves the entries, so `slot` must not be used after this; the id stays good.
  if (words_.size() * 2 > slots_.size()) grow();
  return id;
}

std::uint32_t WordIds::add_borrowed(std::string_view word) {
  const std::uint64_t h = hash(word);
  const std::size_t slot = slot_of(word, h);
  if (slots_[slot] != 0) return static_cast<std::uint32_t>(slots_[slot]) - 1;
  return insert(word, h, slot);
}

std::uint32_t WordIds::find_or_add(std::string_view word) {
  const std::uint64_t h = hash(word);
  const std::size_t slot = slot_of(word, h);
  if (slots_[slot] != 0) return static_cast<std::uint32_t>(slots_[slot]) - 1;
  // The bytes are copied only once the word is known to be new, so repeated words take no block
  // space.
  return insert(keep_copy(word), h, slot);
}

WordIds WordIds::borrowed_copy() const {
  // The words' bytes stay where they are (a list's, or this table's blocks,
  // which it never gives back while it lives).
  WordIds copy;
  copy.slots_ = slots_;
  copy.mask_ = mask_;
  copy.words_ = words_;
  return copy;
}

void WordIds::grow() {
  std::vector<std::uint64_t> old(slots_.size() * 2, 0);
  old.swap(slots_);
  mask_ = slots_.size() - 1;
  for (std::uint64_t held : old) {
    if (held == 0) continue;
    // The slot keeps only the hash's high half, so the low bits must be computed again from the
    // word.
    const std::uint64_t h = hash(words_[static_cast<std::uint32_t>(held) - 1]);
    std::size_t slot = h & mask_;
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = held;
  }
}

std::string_view WordIds::keep_copy(std::string_view word) {
  // A new block leaves the old one's tail unused; blocks are not resized, so views into them stay
  // valid.
  if (word.size() > block_left_) {
    const std::size_t size = std::max(kBlockBytes, word.size());
    blocks_.push_back(std::make_unique<char[]>(size));
    block_next_ = blocks_.back().get();
    block_left_ = size;
  }
  if (!word.empty()) std::memcpy(block_next_, word.data(), word.size());
  std::string_view kept(block_next_, word.size());
  block_next_ += word.size();
  block_left_ -= word.size();
  return kept;
}

}  // namespace wrdfrq::corpus
