// The figures a linguist reads off a ranked frequency list: size, richness,
// coverage by the most frequent words and the Zipf exponent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace wrdfrq::report {

// Shares of the listed tokens for which the number of top words is given.
inline constexpr std::array<int, 4> kCoveragePercents = {50, 80, 90, 95};

// log10(count) = intercept - exponent * log10(rank), fitted by least squares.
struct ZipfFit {
  double exponent = 0;
  double intercept = 0;
};

struct ListFigures {
  std::uint64_t tokens = 0;
  std::uint64_t types = 0;
  std::uint64_t hapax_legomena = 0;
  std::array<std::uint64_t, kCoveragePercents.size()> words_covering{};
  std::optional<ZipfFit> zipf;  // needs two ranks at least
  std::size_t wide_counts = 0;  // words whose count is asterisks, left out

  std::optional<double> type_token_ratio() const;
  std::optional<double> hapax_share_of_types() const;
};

// `ranked_counts` most frequent first.
ListFigures compute_figures(std::span<const std::uint32_t> ranked_counts, std::size_t wide_counts);

// The summary as name and value, in the order shown on standard output and
// on the page.
std::vector<std::pair<std::string, std::string>> summary_lines(const ListFigures& figures);

// Number formats shared by the summary and the page.
std::string format_fixed(double value, int decimals);
std::string format_percent(double share, int decimals);  // share 0..1
std::string format_grouped(std::uint64_t value);          // 1,234,567

}  // namespace wrdfrq::report
