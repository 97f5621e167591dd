#include "corpus/line_ids.h"

#include <algorithm>
#include <thread>

namespace wrdfrq::corpus {

unsigned lookup_threads() {
  constexpr unsigned kMostThreads = 4;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

LineIds::LineIds(WordIds& ids, OnLine on_line, unsigned threads)
    : ids_(ids), on_line_(std::move(on_line)), threads_(std::max(1u, threads)) {
  ends_.reserve(kBatchTokens + kSplitLineWidth);
}

void LineIds::add(const CorpusLine& line) {
  lines_.push_back({line.number, line.first_position, ends_.size(), line.tokens.size()});
  for (std::string_view token : line.tokens) {
    bytes_.append(token);
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  }
  if (ends_.size() >= kBatchTokens) resolve();
}

void LineIds::finish() {
  if (!lines_.empty()) resolve();
}

void LineIds::resolve() {
  views_.clear();
  std::uint32_t begin = 0;
  for (std::uint32_t end : ends_) {
    views_.emplace_back(bytes_.data() + begin, end - begin);
    begin = end;
  }
  found_.resize(views_.size());
  auto look_up = [this](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) found_[i] = ids_.find(views_[i]);
  };
  const std::size_t share = (views_.size() + threads_ - 1) / threads_;
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < threads_ && t * share < views_.size(); ++t)
    helpers.emplace_back(look_up, t * share, std::min(views_.size(), (t + 1) * share));
  look_up(0, std::min(share, views_.size()));
  for (std::thread& helper : helpers) helper.join();
  // Words new to the table, in text order.
  for (std::size_t i = 0; i < found_.size(); ++i)
    if (found_[i] == WordIds::kNone) found_[i] = ids_.find_or_add(views_[i]);
  for (const Held& held : lines_) {
    const CorpusLine line{held.number, held.first_position,
                          std::span<const std::string_view>(views_).subspan(held.first_token, held.tokens)};
    on_line_(line, std::span<const std::uint32_t>(found_).subspan(held.first_token, held.tokens));
  }
  lines_.clear();
  bytes_.clear();
  ends_.clear();
}

}  // namespace wrdfrq::corpus
