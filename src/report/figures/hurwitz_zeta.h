// The Hurwitz zeta function zeta(s, q) = sum over k >= 0 of (k + q)^-s, for
// s > 1 and q > 0, with its first two derivatives with respect to s: what
// the discrete power law's likelihood and its standard error need.
//
// Computed by Euler-Maclaurin summation: the first N terms summed directly,
// N chosen so that a = q + N >= 12 + s, then
//   a^(1-s) / (s-1) + a^-s / 2
//   + sum for j = 1..10 of B_2j / (2j)! x s(s+1)...(s+2j-2) x a^(-s-2j+1),
// the B_2j Bernoulli numbers, ended early once a term is below 1e-17 of
// the sum; every term is carried with its derivatives in s. The remainder
// is below the first term left out. Tolerance: a relative error below
// 1e-13 in the value and both derivatives for 1 < s <= 20 and any q
// (tested against published values and the recurrence
// zeta(s, q) = q^-s + zeta(s, q + 1)).
#pragma once

namespace wrdfrq::report {

// A value with its first and second derivative with respect to s.
struct SeriesJet {
  double value = 0, first = 0, second = 0;
};

// zeta(s, q) and its derivatives; s > 1, q > 0. Underflows to zero where
// q^-s does (a large q and s); the logarithm below does not.
SeriesJet hurwitz_zeta(double s, double q);
// ln zeta(s, q) and its derivatives: zeta'/zeta and
// zeta''/zeta - (zeta'/zeta)^2. Computed with the sum scaled by q^s, so
// that it holds for any q and s.
SeriesJet log_hurwitz_zeta(double s, double q);
// ln zeta(s, q) alone.
double log_hurwitz_zeta_value(double s, double q);

}  // namespace wrdfrq::report
