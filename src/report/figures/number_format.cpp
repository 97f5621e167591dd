#include "report/figures/number_format.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace wrdfrq::report {

namespace {

constexpr Wide kWord = std::numeric_limits<std::uint64_t>::max();

// Appends the decimal digits of `value`, at least `width` of them.
void append_digits(std::string& out, Wide value, std::size_t width, Digits digits) {
  char text[48];
  char* end = text + sizeof text;
  char* begin = end;
  if (value <= kWord) {
    char small[24];
    auto result = std::to_chars(small, small + sizeof small, static_cast<std::uint64_t>(value));
    begin = end - (result.ptr - small);
    std::copy(small, result.ptr, begin);
  } else {
    for (; value > 0; value /= 10) *--begin = static_cast<char>('0' + static_cast<int>(value % 10));
  }
  while (static_cast<std::size_t>(end - begin) < width) *--begin = '0';
  const auto length = static_cast<std::size_t>(end - begin);
  if (digits == Digits::plain) {
    out.append(begin, length);
    return;
  }
  for (std::size_t i = 0; i < length; ++i) {
    if (i > 0 && (length - i) % 3 == 0) out += ',';
    out += begin[i];
  }
}

// `scaled` is the figure times 10^decimals, already rounded.
void append_with_point(std::string& out, Wide scaled, int decimals, bool negative, Digits digits) {
  if (negative && scaled != 0) out += '-';
  if (decimals == 0) {
    append_digits(out, scaled, 1, digits);
    return;
  }
  const Wide unit = power_of_ten(decimals);
  append_digits(out, scaled / unit, 1, digits);
  out += '.';
  append_digits(out, scaled % unit, static_cast<std::size_t>(decimals), Digits::plain);
}

}  // namespace

Wide power_of_ten(int n) {
  Wide value = 1;
  for (int i = 0; i < n; ++i) value *= 10;
  return value;
}

void append_ratio(std::string& out, Wide numerator, Wide denominator, int decimals, Digits digits) {
  assert(denominator > 0);
  // Half away from zero: floor(n * 10^d / q + 1/2) = floor((2 n 10^d + q) / 2q).
  const Wide top = 2 * numerator * power_of_ten(decimals) + denominator, bottom = 2 * denominator;
  const Wide scaled = top <= kWord ? Wide{static_cast<std::uint64_t>(top) / static_cast<std::uint64_t>(bottom)}
                                   : top / bottom;
  append_with_point(out, scaled, decimals, false, digits);
}

std::string format_ratio(Wide numerator, Wide denominator, int decimals, Digits digits) {
  std::string text;
  append_ratio(text, numerator, denominator, decimals, digits);
  return text;
}

std::string format_percent(Wide numerator, Wide denominator, int decimals, Digits digits) {
  return format_ratio(numerator * 100, denominator, decimals, digits) + "%";
}

// The double is m * 2^e exactly; its value times 10^d is rounded in integers,
// so that a half is a half, whatever a multiplication in floating point
// would make of it.
void append_rounded(std::string& out, double value, int decimals, Digits digits) {
  if (!std::isfinite(value)) {
    out += std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
    return;
  }
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e18) {  // whole numbers only at this size
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    out += text;
    return;
  }
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
  const auto mantissa = static_cast<Wide>(std::ldexp(fraction, 53));
  const int shift = 53 - exponent;  // magnitude = mantissa / 2^shift
  const Wide scaled_up = mantissa * power_of_ten(decimals);
  Wide scaled;
  if (shift <= 0) {
    scaled = scaled_up << -shift;
  } else if (shift >= 120) {
    scaled = 0;  // far below half a unit of the last decimal
  } else {
    const Wide half = static_cast<Wide>(1) << (shift - 1);
    const Wide rest = scaled_up & ((static_cast<Wide>(1) << shift) - 1);
    scaled = (scaled_up >> shift) + (rest >= half ? 1 : 0);
  }
  append_with_point(out, scaled, decimals, negative, digits);
}

std::string format_rounded(double value, int decimals, Digits digits) {
  std::string text;
  append_rounded(text, value, decimals, digits);
  return text;
}

void append_count(std::string& out, std::uint64_t value, Digits digits) { append_digits(out, value, 1, digits); }

std::string format_count(std::uint64_t value, Digits digits) {
  std::string text;
  append_count(text, value, digits);
  return text;
}

}  // namespace wrdfrq::report
