// Each token of a text's lines given its word id, many lines at a time:
// the lookups of a batch are shared among a few threads, each only reading
// the table, and the words it does not hold yet are then added in text
// order on the calling thread, so the ids are those a lookup token by
// token would give. Lines are handed on in order, with their ids.
//
// With more than one thread the batches overlap: while helpers look up one
// batch, the calling thread hands on the one before and fills the next, so
// on_line runs beside lookups and must not change the table (reading it is
// fine). One thread looks up each batch itself when it is full, the old
// way, which the tests compare against.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "corpus/corpus.h"
#include "corpus/word_ids.h"

namespace wrdfrq::corpus {

// Lookup threads, the calling one included: a few, on a machine shared
// with other work.
unsigned lookup_threads();

class LineIds {
 public:
  static constexpr std::size_t kBatchTokens = std::size_t{1} << 18;
  using OnLine = std::function<void(const CorpusLine&, std::span<const std::uint32_t>)>;
  LineIds(WordIds& ids, OnLine on_line, unsigned threads = lookup_threads(), std::size_t batch_tokens = kBatchTokens);
  ~LineIds();
  LineIds(const LineIds&) = delete;
  LineIds& operator=(const LineIds&) = delete;

  // Copies the line; a full batch is looked up and handed on.
  void add(const CorpusLine& line);
  // Hands on the lines still held.
  void finish();

 private:
  struct Held {
    std::uint64_t number, first_position;
    std::size_t first_token, tokens;
  };
  struct Batch {
    std::string bytes;
    std::vector<std::uint32_t> ends;  // of each token in bytes
    std::vector<Held> lines;
    std::vector<std::string_view> views;
    std::vector<std::uint32_t> found;
    std::vector<std::thread> helpers;  // looking it up
  };
  void start_lookups(Batch& batch);
  void end_lookups(Batch& batch);
  void hand_on(Batch& batch);

  WordIds& ids_;
  OnLine on_line_;
  unsigned threads_;
  std::size_t batch_tokens_;
  Batch batches_[2];
  std::size_t filling_ = 0;
  bool other_in_flight_ = false;  // batches_[1 - filling_] is being looked up
};

}  // namespace wrdfrq::corpus
