// How the report writes numbers. Ratios of counts are rounded exactly, in
// integers; other figures from their floating-point value; both half away
// from zero. Thousands separators are for the page only: standard output
// and the exported files take plain digits and "." as the decimal point.
#pragma once

#include <cstdint>
#include <string>

namespace wrdfrq::report {

enum class Digits { plain, grouped };  // grouped: 1,234,567.89

using Wide = unsigned __int128;  // room for a count of tokens times 10^8

// numerator / denominator (denominator > 0) with `decimals` decimals.
std::string format_ratio(Wide numerator, Wide denominator, int decimals, Digits digits = Digits::plain);
// The share numerator / denominator in percent, followed by "%".
std::string format_percent(Wide numerator, Wide denominator, int decimals,
                           Digits digits = Digits::plain);
// A floating-point figure; never "-0.000".
std::string format_rounded(double value, int decimals, Digits digits = Digits::plain);
std::string format_count(std::uint64_t value, Digits digits);

// The same, appended (the exported files write millions of them).
void append_ratio(std::string& out, Wide numerator, Wide denominator, int decimals,
                  Digits digits = Digits::plain);
void append_rounded(std::string& out, double value, int decimals, Digits digits = Digits::plain);
void append_count(std::string& out, std::uint64_t value, Digits digits = Digits::plain);

// 10^n for the small powers the formats use.
Wide power_of_ten(int n);

}  // namespace wrdfrq::report
