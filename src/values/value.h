// Values: texts, numbers, logicals and the empty value, with the one text
// comparison, the one number formatting and the text to number reading used
// by every part of the system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace wrdfrq {

// A whole (64-bit) or fractional number with its display width and decimals.
struct Number {
  bool whole = true;
  std::int64_t integer = 0;  // valid when whole
  double fraction = 0.0;     // valid when !whole
  int width = 10;            // display width: positions before the point, sign included
  int decimals = 0;

  static Number whole_number(std::int64_t v, int width = 10) { return {true, v, 0.0, width, 0}; }
  static Number fractional(double v, int width, int decimals) { return {false, 0, v, width, decimals}; }
  double as_double() const { return whole ? static_cast<double>(integer) : fraction; }
};

struct Empty {};

// Text is a byte string of known length (any byte allowed, NUL included).
using Value = std::variant<Empty, std::string, Number, bool>;

inline bool is_text(const Value& v) { return std::holds_alternative<std::string>(v); }
inline bool is_number(const Value& v) { return std::holds_alternative<Number>(v); }

// --- Text comparison (the inexact rule) ------------------------------------
// Unsigned bytes over the shorter length; then a right text that is a prefix
// of the left compares equal, a shorter left text is less. Returns -1, 0, 1.
int compare_text(std::string_view left, std::string_view right);
inline bool text_equal(std::string_view l, std::string_view r) { return compare_text(l, r) == 0; }
inline bool text_less(std::string_view l, std::string_view r) { return compare_text(l, r) < 0; }

// --- Numbers -----------------------------------------------------------------
int compare_number(const Number& left, const Number& right);  // -1, 0, 1
Number negate(const Number& a);
// Display width of a computed number: 10 within -999999999..9999999999, else 20.
int computed_width(double value);

struct FormattedNumber {
  std::string text;  // exactly `width` bytes; asterisks when it did not fit
  bool fits = true;
};
// The core fixed-width form (right-aligned, '-' before the first digit).
FormattedNumber number_to_text(const Number& n, int width, int decimals);
// Width only: decimals 0; a width of 0 or less means 10.
FormattedNumber number_to_text(const Number& n, int width);
// No width: the number's own display width and decimals.
FormattedNumber number_to_text(const Number& n);

Number text_to_number(std::string_view text);

// --- Texts -------------------------------------------------------------------
std::string_view trim_trailing_blanks(std::string_view text);

// Writes the core fixed-width form of `n` into out[0..width) without
// allocating; returns false (and fills with asterisks) when it did not fit.
// For the per-record writers of numeric fields, keys and exported text.
bool write_number(char* out, int width, int decimals, const Number& n);

}  // namespace wrdfrq
