// Each token of a text's lines given its word id, many lines at a time:
// the lookups of a batch are shared among a few threads, each only reading
// the table, and the words it does not hold yet are then added in text
// order on the calling thread, so the ids are those a lookup token by
// token would give. Lines are handed on in order, with their ids.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/corpus.h"
#include "corpus/word_ids.h"

namespace wrdfrq::corpus {

// Lookup threads: a few, on a machine shared with other work.
unsigned lookup_threads();

class LineIds {
 public:
  using OnLine = std::function<void(const CorpusLine&, std::span<const std::uint32_t>)>;
  LineIds(WordIds& ids, OnLine on_line, unsigned threads = lookup_threads());

  // Copies the line; a full batch is looked up and handed on.
  void add(const CorpusLine& line);
  // Hands on the lines still held.
  void finish();

 private:
  static constexpr std::size_t kBatchTokens = std::size_t{1} << 18;
  struct Held {
    std::uint64_t number, first_position;
    std::size_t first_token, tokens;
  };
  void resolve();

  WordIds& ids_;
  OnLine on_line_;
  unsigned threads_;
  std::string bytes_;
  std::vector<std::uint32_t> ends_;  // of each token in bytes_
  std::vector<Held> lines_;
  std::vector<std::string_view> views_;
  std::vector<std::uint32_t> found_;
};

}  // namespace wrdfrq::corpus
