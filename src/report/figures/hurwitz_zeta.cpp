#include "report/figures/hurwitz_zeta.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <type_traits>

namespace wrdfrq::report {

namespace {

SeriesJet operator+(SeriesJet x, SeriesJet y) { return {x.value + y.value, x.first + y.first, x.second + y.second}; }
SeriesJet operator*(SeriesJet x, SeriesJet y) {
  return {x.value * y.value, x.first * y.value + x.value * y.first,
          x.second * y.value + 2 * x.first * y.first + x.value * y.second};
}
SeriesJet operator*(double k, SeriesJet x) { return {k * x.value, k * x.first, k * x.second}; }

// exp(-s t) as a function of s.
SeriesJet jet_of_exp_minus_s_times(double s, double t) {
  const double v = std::exp(-s * t);
  return {v, -t * v, t * t * v};
}

// B_2j / (2j)! for j = 1..10, from the Bernoulli numbers
// 1/6, -1/30, 1/42, -1/30, 5/66, -691/2730, 7/6, -3617/510, 43867/798,
// -174611/330.
constexpr std::array<double, 10> kBernoulliOverFactorial = [] {
  constexpr std::array<double, 10> numerators = {1, -1, 1, -1, 5, -691, 7, -3617, 43867, -174611};
  constexpr std::array<double, 10> denominators = {6, 30, 42, 30, 66, 2730, 6, 510, 798, 330};
  std::array<double, 10> ratios{};
  double factorial = 1;
  for (int j = 1; j <= 10; ++j) {
    factorial *= (2.0 * j - 1) * (2.0 * j);
    ratios[j - 1] = numerators[j - 1] / denominators[j - 1] / factorial;
  }
  return ratios;
}();

// The value alone, for the many evaluations that need no derivative.
struct Plain {
  double value;
};
Plain operator+(Plain x, Plain y) { return {x.value + y.value}; }
Plain operator*(Plain x, Plain y) { return {x.value * y.value}; }
Plain operator*(double k, Plain x) { return {k * x.value}; }
double size_of(Plain x) { return std::abs(x.value); }
double size_of(SeriesJet x) { return std::max({std::abs(x.value), std::abs(x.first), std::abs(x.second)}); }

template <class Number>
Number exp_minus_s_times(double s, double t) {
  if constexpr (std::is_same_v<Number, Plain>)
    return {std::exp(-s * t)};
  else
    return jet_of_exp_minus_s_times(s, t);
}

// q^s zeta(s, q), with its derivatives when Number is a SeriesJet: each
// power x^-s taken as exp(-s ln(x / q)), so the first term is 1.
template <class Number>
Number scaled_sum(double s, double q) {
  assert(s > 1 && q > 0);
  // ln(x / q) for x = q + k, exact for a large q too.
  auto log_over_q = [q](double x) { return std::log1p((x - q) / q); };
  const double wanted = 12 + s;
  Number sum{0};
  double a = q;
  for (; a < wanted; a += 1) sum = sum + exp_minus_s_times<Number>(s, log_over_q(a));
  const Number power = exp_minus_s_times<Number>(s, log_over_q(a));  // (a/q)^-s
  // a / (s - 1) + 1/2 and its derivatives in s; then the rising products
  // s(s+1)...(s+2j-2) a^(1-2j), from j = 1 up, each times B_2j / (2j)!.
  // The terms fall at least as fast as ((s + 2j) / (2 pi a))^2: a large a
  // needs few of them.
  const double inverse = 1 / (s - 1);
  Number tail, rising;
  if constexpr (std::is_same_v<Number, Plain>) {
    tail = {a * inverse + 0.5};
    rising = {s / a};
  } else {
    tail = {a * inverse + 0.5, -a * inverse * inverse, 2 * a * inverse * inverse * inverse};
    rising = {s / a, 1 / a, 0};
  }
  for (int j = 1; j <= 10; ++j) {
    const Number term = kBernoulliOverFactorial[j - 1] * rising;
    tail = tail + term;
    if (size_of(term) <= 1e-17 * tail.value) break;
    const double k = 2.0 * j - 1, a2 = a * a;
    if constexpr (std::is_same_v<Number, Plain>)
      rising = rising * Plain{(s + k) * (s + k + 1) / a2};
    else
      rising = rising * SeriesJet{(s + k) * (s + k + 1) / a2, (2 * s + 2 * k + 1) / a2, 2 / a2};
  }
  return sum + power * tail;
}

}  // namespace

SeriesJet hurwitz_zeta(double s, double q) {
  const SeriesJet scaled = scaled_sum<SeriesJet>(s, q);
  const SeriesJet power = jet_of_exp_minus_s_times(s, std::log(q));  // q^-s
  return power * scaled;
}

SeriesJet log_hurwitz_zeta(double s, double q) {
  const SeriesJet scaled = scaled_sum<SeriesJet>(s, q);
  const double first = scaled.first / scaled.value;
  return {std::log(scaled.value) - s * std::log(q), first - std::log(q), scaled.second / scaled.value - first * first};
}

double log_hurwitz_zeta_value(double s, double q) { return std::log(scaled_sum<Plain>(s, q).value) - s * std::log(q); }

}  // namespace wrdfrq::report
