// How strongly a collocate goes with a node word: the association measures
// over the 2x2 table of the positions in the node's spans against the
// collocate's occurrences. With O the span positions holding the collocate,
// R1 the span positions, f_c the collocate's frequency and N the tokens:
//   O11 = O, O12 = R1 - O, O21 = f_c - O, O22 = N - R1 - f_c + O,
//   E_ij = row_i x column_j / N;
//   MI = log2(O / E11); t-score = (O - E11) / sqrt(O);
//   log-Dice (Rychly 2008) = 14 + log2(2 O / (f_n + f_c)), f_n the node's
//   frequency; G2 = 2 sum O_ij ln(O_ij / E_ij), a term 0 when O_ij = 0.
#pragma once

#include <cstdint>

namespace wrdfrq::report {

struct Association {
  double expected = 0;  // E11
  double mi = 0, t_score = 0, log_dice = 0, log_likelihood = 0;
};

// O > 0, O <= R1, O <= f_c, R1 + f_c - O <= N.
Association associate(std::uint64_t observed, std::uint64_t span_positions, std::uint64_t collocate_frequency,
                      std::uint64_t node_frequency, std::uint64_t tokens);

}  // namespace wrdfrq::report
