// How evenly a word is spread over the texts of a corpus.
//
// Range: the number of texts in which the word occurs. DP, Gries's
// deviation of proportions (Gries 2008, "Dispersions and adjusted
// frequencies in corpora"): with s_j the share of text j in the corpus's
// tokens and v_j the share of the word's occurrences that fall in text j,
// DP = (1/2) sum over j of |v_j - s_j|: 0 for a word spread over the texts
// as the texts' sizes are, towards 1 - min s_j for a word all in the
// smallest text.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace wrdfrq::report {

struct Dispersion {
  std::uint32_t range = 0;
  double dp = 0;
};

// s_j = tokens_j / sum of tokens (all 0 when there are none).
std::vector<double> text_shares(std::span<const std::uint64_t> tokens);
// The word's counts in each text, and the texts' shares; none counted: 0.
Dispersion dispersion(std::span<const std::uint32_t> counts, std::span<const double> shares);

}  // namespace wrdfrq::report
