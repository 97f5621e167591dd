#include "values/value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>


namespace wrdfrq {

namespace {

constexpr int kNarrowWidth = 10;
constexpr int kWideWidth = 20;
constexpr double kNarrowLowest = -999999999.0;
constexpr double kNarrowHighest = 9999999999.0;
// The display width of a number formatted without a width is capped here.
constexpr int kMaxOwnWidth = 90;
// Fractional numbers show at most this many significant digits.
constexpr int kMaxSignificantDigits = 16;
constexpr char kOverflowFill = '*';

// The bytes skipped before a number's sign.
bool is_number_lead_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Digits of a magnitude, most significant first, into buf; returns their count.
int magnitude_digits(std::uint64_t magnitude, char* buf) {
  char tmp[24];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  for (int i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
  return n;
}

void fill_overflow(char* out, int width) { std::memset(out, kOverflowFill, static_cast<std::size_t>(width)); }

// Lays out integer digits, sign and decimal digits into exactly `width`
// bytes. `fraction_digits` holds `fraction_count` digits; missing decimals
// are '0'. Returns false (asterisks written) when the integer part is too
// narrow for the digits and the sign.
bool lay_out(char* out, int width, int decimals, bool negative, const char* integer_digits, int integer_count,
             const char* fraction_digits, int fraction_count) {
  const int integer_width = decimals > 0 ? width - decimals - 1 : width;
  const int needed = integer_count + (negative ? 1 : 0);
  if (integer_width < needed) {
    fill_overflow(out, width);
    return false;
  }
  const int lead = integer_width - needed;
  std::memset(out, ' ', static_cast<std::size_t>(lead));
  char* p = out + lead;
  if (negative) *p++ = '-';
  std::memcpy(p, integer_digits, static_cast<std::size_t>(integer_count));
  p += integer_count;
  if (decimals > 0) {
    *p++ = '.';
    const int copied = std::min(fraction_count, decimals);
    if (copied > 0) std::memcpy(p, fraction_digits, static_cast<std::size_t>(copied));
    std::memset(p + copied, '0', static_cast<std::size_t>(decimals - copied));
  }
  return true;
}

bool write_whole(char* out, int width, int decimals, std::int64_t value) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char digits[24];
  const int count = magnitude_digits(magnitude, digits);
  return lay_out(out, width, decimals, negative, digits, count, nullptr, 0);
}

// The exact decimal expansion of a finite, non-negative double: its digits
// without the point, digit i standing at the decimal place exponent - i.
// 767 fraction digits cover every double.
struct ExactDigits {
  static constexpr int kExactDigits = 767;
  std::array<char, kExactDigits + 2> digits;
  int count = 0;
  int exponent = 0;
};

void expand_exactly(double magnitude, ExactDigits& exact) {
  std::array<char, ExactDigits::kExactDigits + 32> text;
  auto res = std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::scientific,
                           ExactDigits::kExactDigits);
  const char* p = text.data();
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p != '.') exact.digits[exact.count++] = *p;
  }
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exact.exponent);
}

// The digits kept down to `lowest_place`, rounded half away from zero there,
// with one spare position in front for a carry.
struct KeptDigits {
  char digits[kMaxSignificantDigits + 2];
  int count = 0;
  int top_place = 0;  // the place of digits[0]

  bool all_zero() const {
    for (int i = 0; i < count; ++i)
      if (digits[i] != '0') return false;
    return true;
  }
  // The digit at a decimal place ('0' outside the kept digits).
  char at_place(int place) const {
    const int i = top_place - place;
    return (i >= 0 && i < count) ? digits[i] : '0';
  }
};

KeptDigits round_at(const ExactDigits& exact, int lowest_place) {
  KeptDigits kept;
  kept.count = exact.exponent - lowest_place + 1;
  kept.top_place = exact.exponent;
  if (kept.count <= 0) {
    // The whole value lies below the lowest place: 0, or one unit there.
    const bool round_up = kept.count == 0 && exact.digits[0] >= '5';
    kept.count = 1;
    kept.top_place = lowest_place;
    kept.digits[0] = round_up ? '1' : '0';
    return kept;
  }
  std::memcpy(kept.digits, exact.digits.data(), static_cast<std::size_t>(kept.count));
  if (kept.count < exact.count && exact.digits[kept.count] >= '5') {
    int i = kept.count - 1;
    while (i >= 0 && kept.digits[i] == '9') kept.digits[i--] = '0';
    if (i >= 0) {
      ++kept.digits[i];
    } else {
      std::memmove(kept.digits + 1, kept.digits, static_cast<std::size_t>(kept.count));
      kept.digits[0] = '1';
      ++kept.count;
      ++kept.top_place;
    }
  }
  return kept;
}

// A fractional number rounded half away from zero at the last decimal shown,
// keeping at most kMaxSignificantDigits significant digits. The rounding
// works on the exact decimal expansion of the double, so a value that lies
// exactly halfway is recognised as such and no double rounding occurs.
bool write_fraction(char* out, int width, int decimals, double value) {
  if (!std::isfinite(value)) {
    fill_overflow(out, width);
    return false;
  }
  ExactDigits exact;
  expand_exactly(std::fabs(value), exact);
  // The lowest place kept: the last decimal shown, or the last significant
  // digit allowed, whichever is higher.
  const KeptDigits kept = round_at(exact, std::max(-decimals, exact.exponent - (kMaxSignificantDigits - 1)));

  // Integer part: the places from the top down to 0; "0" below 1.
  char integer_digits[kMaxOwnWidth + 400];
  int integer_count = 0;
  if (kept.top_place + 1 > static_cast<int>(sizeof integer_digits)) {
    fill_overflow(out, width);
    return false;
  }
  for (int place = std::max(kept.top_place, 0); place >= 0; --place)
    integer_digits[integer_count++] = kept.at_place(place);
  // Decimal places -1, -2, ... as far as the kept digits reach.
  char fraction_digits[kMaxSignificantDigits + 2 + 400];
  int fraction_count = 0;
  const int lowest_kept_place = kept.top_place - kept.count + 1;
  for (int place = -1; place >= lowest_kept_place && place >= -decimals; --place) {
    if (fraction_count >= static_cast<int>(sizeof fraction_digits)) break;
    fraction_digits[fraction_count++] = kept.at_place(place);
  }
  return lay_out(out, width, decimals, std::signbit(value) && !kept.all_zero(), integer_digits, integer_count,
                 fraction_digits, fraction_count);
}

int whole_width(std::int64_t v) { return (v >= -999999999 && v <= 9999999999LL) ? kNarrowWidth : kWideWidth; }

Number computed(double v, int decimals) { return Number::fractional(v, computed_width(v), decimals); }
Number computed(std::int64_t v) { return Number::whole_number(v, whole_width(v)); }

}  // namespace

// --- Text comparison ----------------------------------------------------------

int compare_text(std::string_view left, std::string_view right) {
  const std::size_t n = std::min(left.size(), right.size());
  if (n != 0) {
    const int c = std::memcmp(left.data(), right.data(), n);  // memcmp compares unsigned bytes
    if (c != 0) return c < 0 ? -1 : 1;
  }
  return left.size() < right.size() ? -1 : 0;
}

// --- Numbers --------------------------------------------------------------------

int compare_number(const Number& left, const Number& right) {
  if (left.whole && right.whole) return left.integer < right.integer ? -1 : (left.integer > right.integer ? 1 : 0);
  const long double l = left.whole ? static_cast<long double>(left.integer) : left.fraction;
  const long double r = right.whole ? static_cast<long double>(right.integer) : right.fraction;
  return l < r ? -1 : (l > r ? 1 : 0);
}

int computed_width(double value) {
  return (value >= kNarrowLowest && value <= kNarrowHighest) ? kNarrowWidth : kWideWidth;
}

Number negate(const Number& a) {
  if (a.whole) {
    if (a.integer == std::numeric_limits<std::int64_t>::min()) {
      return computed(-static_cast<double>(a.integer), 0);
    }
    return computed(-a.integer);
  }
  return computed(-a.fraction, a.decimals);
}

bool write_number(char* out, int width, int decimals, const Number& n) {
  if (width <= 0) return false;  // nothing to write into: the number cannot fit
  if (decimals < 0) decimals = 0;
  return n.whole ? write_whole(out, width, decimals, n.integer) : write_fraction(out, width, decimals, n.fraction);
}

FormattedNumber number_to_text(const Number& n, int width, int decimals) {
  FormattedNumber result;
  if (width <= 0) {
    result.fits = false;
    return result;
  }
  result.text.resize(static_cast<std::size_t>(width));
  result.fits = write_number(result.text.data(), width, decimals, n);
  return result;
}

FormattedNumber number_to_text(const Number& n, int width) {
  return number_to_text(n, width <= 0 ? kNarrowWidth : width, 0);
}

FormattedNumber number_to_text(const Number& n) {
  int width = n.width <= 0 ? kNarrowWidth : std::min(n.width, kMaxOwnWidth);
  const int decimals = std::max(n.decimals, 0);
  if (decimals > 0) width += decimals + 1;
  return number_to_text(n, width, decimals);
}

Number text_to_number(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && is_number_lead_blank(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  const char* const digits_start = p;
  std::uint64_t magnitude = 0;
  bool fits = true;  // the digits so far fit a 64-bit magnitude
  bool point_seen = false;
  int decimals = 0;
  for (; p < end; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      if (fits && (__builtin_mul_overflow(magnitude, 10u, &magnitude) ||
                   __builtin_add_overflow(magnitude, static_cast<unsigned>(c - '0'), &magnitude))) {
        fits = false;
      }
      if (point_seen) ++decimals;
    } else if (c == '.' && !point_seen) {
      point_seen = true;
    } else {
      break;
    }
  }
  const std::uint64_t whole_limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1u : 0u);
  if (!point_seen && fits && magnitude <= whole_limit) {
    const std::int64_t v = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return computed(v);
  }
  // Fractional: the digits read, divided by 10 to the count of decimals,
  // correctly rounded.
  double v = 0.0;
  if (p - digits_start > (point_seen ? 1 : 0)) {
    const auto [stop, error] = std::from_chars(digits_start, p, v, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
      // Beyond the range of doubles: too large when a digit other than 0
      // stands before the point, else too small (an underflow to zero).
      const char* q = digits_start;
      while (q < p && *q == '0') ++q;
      v = (q < p && *q != '.') ? std::numeric_limits<double>::infinity() : 0.0;
    }
  }
  if (negative && v != 0.0) v = -v;
  return computed(v, decimals);
}

// --- Texts ------------------------------------------------------------------------

namespace {
// Long runs of blanks (a line padded to 3589 bytes) are compared a block
// at a time against these, in steps from large to small.
constexpr std::size_t kBlankSteps[] = {1024, 128};
constexpr auto kBlanks = [] {
  std::array<char, kBlankSteps[0]> blanks{};
  blanks.fill(' ');
  return blanks;
}();
}  // namespace

std::string_view trim_trailing_blanks(std::string_view text) {
  const char* data = text.data();
  std::size_t n = text.size();
  for (std::size_t step : kBlankSteps) {
    while (n >= step && std::memcmp(data + n - step, kBlanks.data(), step) == 0) n -= step;
  }
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
  while (n >= 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, data + n - 8, 8);
    if (chunk != kEightBlanks) break;
    n -= 8;
  }
  while (n > 0 && data[n - 1] == ' ') --n;
  return {data, n};
}

}  // namespace wrdfrq
