/*
 * Scores how strongly a collocate is drawn to a node by comparing the observed 2x2 contingency
 * table with the one independence would give.
 */
#include "report/figures/association.h"

#include <cassert>
#include <cmath>

namespace wrdfrq::report {

namespace {

// An empty cell adds nothing; testing it first also avoids log(0) and a division by a zero
// expected count.
double term(double observed, double expected) { return observed == 0 ? 0 : observed * std::log(observed / expected); }

}  // namespace

Association associate(std::uint64_t observed, std::uint64_t span_positions, std::uint64_t collocate_frequency,
                      std::uint64_t node_frequency, std::uint64_t tokens) {
  // The last condition keeps o22 from going negative.
  assert(observed > 0 && observed <= span_positions && observed <= collocate_frequency &&
         span_positions + collocate_frequency - observed <= tokens);
  const double o11 = static_cast<double>(observed);
  const double r1 = static_cast<double>(span_positions), c1 = static_cast<double>(collocate_frequency);
  const double n = static_cast<double>(tokens);
  const double o12 = r1 - o11, o21 = c1 - o11, o22 = n - r1 - c1 + o11;
  const double r2 = n - r1, c2 = n - c1;
  const double e11 = r1 * c1 / n, e12 = r1 * c2 / n, e21 = r2 * c1 / n, e22 = r2 * c2 / n;
  Association result;
  result.expected = e11;
  // With 10 observed, 100 span positions, frequency 50 and 10000 tokens, e11 is 0.5 and mi is
  // log2(20), about 4.32.
  result.mi = std::log2(o11 / e11);
  result.t_score = (o11 - e11) / std::sqrt(o11);
  result.log_dice = 14 + std::log2(2 * o11 / (static_cast<double>(node_frequency) + c1));
  result.log_likelihood = 2 * (term(o11, e11) + term(o12, e12) + term(o21, e21) + term(o22, e22));
  return result;
}

}  // namespace wrdfrq::report
