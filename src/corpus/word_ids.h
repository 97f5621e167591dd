// Dense ids for words: 0, 1, 2, ... in the order they are first added,
// found again by their bytes through one open-addressing table. Words added
// as borrowed live elsewhere (a list's bytes) and must outlive the table;
// the others are copied into blocks the table keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace wrdfrq::corpus {

class WordIds {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  explicit WordIds(std::size_t expected_words = 0);

  std::uint32_t find(std::string_view word) const;
  // For lookups of many words: the hash computed once, and the memory a
  // later find of it reads asked for ahead (the slot first, then the word
  // the slot holds), since a rarer word's probe is a cache miss each time.
  static std::uint64_t hash(std::string_view word);
  std::uint32_t find(std::string_view word, std::uint64_t hash) const;
  void prefetch_slot(std::uint64_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }
  void prefetch_word(std::uint64_t hash) const {
    const std::uint64_t held = slots_[hash & mask_];
    if (held != 0) __builtin_prefetch(words_[static_cast<std::uint32_t>(held) - 1].data());
  }
  // find() of each word, into found[i] (kNone for a word not held), the
  // memory of each word asked for a few words ahead.
  void find_each(std::span<const std::string_view> words, std::uint32_t* found) const;
  // The word's id; a word not yet held is added, borrowed or copied.
  std::uint32_t add_borrowed(std::string_view word);
  std::uint32_t find_or_add(std::string_view word);

  std::size_t size() const { return words_.size(); }
  // A table of the same words and ids, each borrowed from this one, for
  // lookups on other threads while this one takes new words; it must not
  // outlive this one, and holds none of the words added after.
  WordIds borrowed_copy() const;
  std::string_view word(std::uint32_t id) const { return words_[id]; }

 private:
  std::size_t slot_of(std::string_view word, std::uint64_t hash) const;
  std::uint32_t insert(std::string_view word, std::uint64_t hash, std::size_t slot);
  void grow();
  std::string_view keep_copy(std::string_view word);

  // A slot holds the id + 1 (0: empty) in its low half and the hash's high
  // half above, so that most probes never look at the word.
  std::vector<std::uint64_t> slots_;
  std::size_t mask_ = 0;
  std::vector<std::string_view> words_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_left_ = 0;
  char* block_next_ = nullptr;
};

}  // namespace wrdfrq::corpus
