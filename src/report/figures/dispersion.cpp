#include "report/figures/dispersion.h"

#include <cassert>
#include <cmath>

namespace wrdfrq::report {

std::vector<double> text_shares(std::span<const std::uint64_t> tokens) {
  std::uint64_t total = 0;
  for (std::uint64_t t : tokens) total += t;
  std::vector<double> shares;
  for (std::uint64_t t : tokens) shares.push_back(total > 0 ? static_cast<double>(t) / static_cast<double>(total) : 0);
  return shares;
}

Dispersion dispersion(std::span<const std::uint32_t> counts, std::span<const double> shares) {
  assert(counts.size() == shares.size());
  Dispersion result;
  std::uint64_t total = 0;
  for (std::uint32_t c : counts) {
    total += c;
    if (c > 0) ++result.range;
  }
  if (total == 0) return result;
  double sum = 0;
  for (std::size_t j = 0; j < counts.size(); ++j)
    sum += std::abs(static_cast<double>(counts[j]) / static_cast<double>(total) - shares[j]);
  result.dp = sum / 2;
  return result;
}

}  // namespace wrdfrq::report
