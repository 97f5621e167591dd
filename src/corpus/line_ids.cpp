/*
 * Gives tokens their ids through two batches that take turns. When the filling batch is full,
 * add() waits for the other one's lookups, adds its new words to the table, starts lookups on the
 * full batch and only then hands the other one on. The table is changed in end_lookups() alone, at
 * a time when no helper is running. finish() must follow the last add(), since the destructor
 * joins helpers but hands no lines on.
 */
#include "corpus/line_ids.h"

#include <algorithm>
#include <cassert>

namespace wrdfrq::corpus {

unsigned lookup_threads() { return corpus_threads(); }

LineIds::LineIds(WordIds& ids, OnLine on_line, unsigned threads, std::size_t batch_tokens)
    : ids_(ids), on_line_(std::move(on_line)), threads_(std::max(1u, threads)),
      batch_tokens_(std::max<std::size_t>(1, batch_tokens)) {
  // A batch is checked only after a whole line is added, so it can pass batch_tokens_; the extra
  // room is for that last line.
  for (Batch& batch : batches_) batch.ends.reserve(batch_tokens_ + kSplitLineWidth);
}

LineIds::~LineIds() {
  // A reader that stopped on a failure leaves lookups in flight.
  for (Batch& batch : batches_)
    for (std::thread& helper : batch.helpers) helper.join();
}

void LineIds::add(const CorpusLine& line) {
  Batch& batch = batches_[filling_];
  batch.lines.push_back({line.number, line.first_position, batch.ends.size(), line.tokens.size()});
  for (std::string_view token : line.tokens) {
    batch.bytes.append(token);
    // Offsets are kept rather than views, because bytes may move as it grows; start_lookups()
    // makes the views once the batch is complete.
    batch.ends.push_back(static_cast<std::uint32_t>(batch.bytes.size()));
  }
  if (batch.ends.size() < batch_tokens_) return;
  Batch& before = batches_[1 - filling_];
  // The batch before is added to the table while no helper reads it.
  if (other_in_flight_) end_lookups(before);
  start_lookups(batch);
  if (other_in_flight_) hand_on(before);
  // Set with one thread too: its lookups are already done, but the batch is held until the next
  // one fills or finish() runs.
  other_in_flight_ = true;
  filling_ = 1 - filling_;
}

void LineIds::finish() {
  Batch& before = batches_[1 - filling_];
  if (other_in_flight_) {
    end_lookups(before);
    hand_on(before);
    other_in_flight_ = false;
  }
  Batch& last = batches_[filling_];
  if (!last.lines.empty()) {
    start_lookups(last);
    end_lookups(last);
    hand_on(last);
  }
}

void LineIds::start_lookups(Batch& batch) {
  batch.views.clear();
  std::uint32_t begin = 0;
  for (std::uint32_t end : batch.ends) {
    batch.views.emplace_back(batch.bytes.data() + begin, end - begin);
    begin = end;
  }
  batch.found.resize(batch.views.size());
  auto look_up = [this, &batch](std::size_t from, std::size_t to) {
    ids_.find_each(std::span<const std::string_view>(batch.views).subspan(from, to - from), batch.found.data() + from);
  };
  const std::size_t size = batch.views.size();
  if (threads_ == 1) {
    look_up(0, size);
    return;
  }
  // The calling thread goes on with the text; the helpers share the batch.
  const unsigned helpers = threads_ - 1;
  // Rounded up so that no token is left over: 10 tokens among 3 helpers go 4, 4 and 2.
  const std::size_t share = (size + helpers - 1) / helpers;
  for (unsigned t = 0; t < helpers && t * share < size; ++t) {
    const std::size_t from = t * share, to = std::min(size, (t + 1) * share);
    if (!start_thread(batch.helpers, [look_up, from, to] { look_up(from, to); })) look_up(from, to);
  }
}

// A new word that occurs twice in a batch is kNone at both places; the first find_or_add() adds it
// and the second finds that id.
void LineIds::end_lookups(Batch& batch) {
  for (std::thread& helper : batch.helpers) helper.join();
  batch.helpers.clear();
  // Words new to the table, in text order.
  for (std::size_t i = 0; i < batch.found.size(); ++i)
    if (batch.found[i] == WordIds::kNone) batch.found[i] = ids_.find_or_add(batch.views[i]);
}

void LineIds::hand_on(Batch& batch) {
  assert(batch.helpers.empty());
  for (const Held& held : batch.lines) {
    // The spans point into the batch, which is cleared below, so they hold only during the
    // on_line_ call.
    const CorpusLine line{held.number, held.first_position,
                          std::span<const std::string_view>(batch.views).subspan(held.first_token, held.tokens)};
    on_line_(line, std::span<const std::uint32_t>(batch.found).subspan(held.first_token, held.tokens));
  }
  batch.lines.clear();
  batch.bytes.clear();
  batch.ends.clear();
}

}  // namespace wrdfrq::corpus
