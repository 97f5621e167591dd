/*
 * Looks words up by id in tables that have a row per listed id, so an id at or beyond listed_ gets
 * an empty answer.
 */
#include "report/figures/corpus_figures.h"

namespace wrdfrq::report {

std::optional<Dispersion> CorpusFigures::dispersion_of(std::string_view word) const {
  const std::uint32_t id = ids_.find(word);
  if (id == corpus::WordIds::kNone || id >= listed_) return std::nullopt;
  const std::size_t n = part_sizes_.size();
  // With 10 parts, id 3 takes parts_[30] to parts_[39].
  return dispersion(std::span<const std::uint32_t>(parts_).subspan(id * n, n), part_sizes_);
}

const std::vector<bool>* CorpusFigures::strip_of(std::string_view word) const {
  const std::uint32_t id = ids_.find(word);
  if (id == corpus::WordIds::kNone || id >= listed_ || strip_slot_[id] == 0) return nullptr;
  return &strips_[strip_slot_[id] - 1];
}

}  // namespace wrdfrq::report
