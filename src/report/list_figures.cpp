/*
 * Turns a ranked list of word counts into summary figures and formats them as text.
 * compute_figures runs over the counts twice, first for the token total and then for coverage,
 * since the coverage test needs the finished total, and leaves the line fit to fit_zipf.
 * summary_lines reads the filled ListFigures and writes "none" where the type/token ratio or the
 * Zipf exponent has no value. An empty list gives zeros and no fit.
 */
#include "report/list_figures.h"

#include <cmath>
#include <cstdio>

namespace wrdfrq::report {

std::optional<double> ListFigures::type_token_ratio() const {
  if (tokens == 0) return std::nullopt;
  return static_cast<double>(types) / static_cast<double>(tokens);
}

std::optional<double> ListFigures::hapax_share_of_types() const {
  if (types == 0) return std::nullopt;
  return static_cast<double>(hapax_legomena) / static_cast<double>(types);
}

namespace {

// Least squares on the centred values: the sums of a million ranks stay
// exact enough this way.
std::optional<ZipfFit> fit_zipf(std::span<const std::uint32_t> counts) {
  const std::size_t n = counts.size();
  // Two or more ranks have different logarithms, so sxx is above 0 and the division below is
  // defined. The counts must be above 0, as log10(0) is minus infinity. Counts 100 and 50 give a
  // slope of -1, hence exponent 1 and intercept 2.
  if (n < 2) return std::nullopt;
  double sum_x = 0, sum_y = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sum_x += std::log10(static_cast<double>(i + 1));
    sum_y += std::log10(static_cast<double>(counts[i]));
  }
  const double mean_x = sum_x / static_cast<double>(n);
  const double mean_y = sum_y / static_cast<double>(n);
  double sxx = 0, sxy = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double dx = std::log10(static_cast<double>(i + 1)) - mean_x;
    sxx += dx * dx;
    sxy += dx * (std::log10(static_cast<double>(counts[i])) - mean_y);
  }
  double slope = sxy / sxx;
  return ZipfFit{-slope, mean_y - slope * mean_x};
}

}  // namespace

ListFigures compute_figures(std::span<const std::uint32_t> ranked_counts, std::size_t wide_counts) {
  ListFigures figures;
  figures.wide_counts = wide_counts;
  figures.types = ranked_counts.size();
  for (std::uint32_t count : ranked_counts) {
    figures.tokens += count;
    if (count == 1) ++figures.hapax_legomena;
  }
  // The fewest top words whose counts reach each share: cumulative * 100 >=
  // percent * tokens, in whole numbers so that 80% of 10 is exactly 8.
  std::uint64_t cumulative = 0;
  // `mark` indexes the next percentage not yet reached, so kCoveragePercents must rise. Counts 5,
  // 3, 1, 1 make 10 tokens and fill words_covering with 1, 2, 3, 4.
  std::size_t mark = 0, words = 0;
  for (std::uint32_t count : ranked_counts) {
    if (mark == kCoveragePercents.size()) break;
    cumulative += count;
    ++words;
    // One frequent word can pass several percentages at once: a list of a single word sets all
    // four to 1.
    while (mark < kCoveragePercents.size() &&
           cumulative * 100 >= static_cast<std::uint64_t>(kCoveragePercents[mark]) * figures.tokens)
      figures.words_covering[mark++] = words;
  }
  figures.zipf = fit_zipf(ranked_counts);
  return figures;
}

std::string format_fixed(double value, int decimals) {
  char text[64];
  // snprintf cuts the text at 63 characters rather than overrun the buffer.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string format_percent(double share, int decimals) {
  return format_fixed(share * 100, decimals) + "%";
}

std::string format_grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the number of digits left is a multiple of three: 1234567 gets one
    // before the 2 and one before the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::vector<std::pair<std::string, std::string>> summary_lines(const ListFigures& figures) {
  const std::string none = "none";
  std::vector<std::pair<std::string, std::string>> lines;
  lines.emplace_back("tokens", std::to_string(figures.tokens));
  lines.emplace_back("types", std::to_string(figures.types));
  auto hapax_share = figures.hapax_share_of_types();
  lines.emplace_back("hapax legomena",
                     std::to_string(figures.hapax_legomena) +
                         (hapax_share ? " (" + format_percent(*hapax_share, 1) + " of types)" : ""));
  auto ratio = figures.type_token_ratio();
  lines.emplace_back("type/token ratio", ratio ? format_fixed(*ratio, 4) : none);
  for (std::size_t i = 0; i < kCoveragePercents.size(); ++i)
    lines.emplace_back("top words covering " + std::to_string(kCoveragePercents[i]) + "% of tokens",
                       std::to_string(figures.words_covering[i]));
  lines.emplace_back("Zipf exponent", figures.zipf ? format_fixed(figures.zipf->exponent, 3) : none);
  lines.emplace_back("counts of ****** left out", std::to_string(figures.wide_counts));
  return lines;
}

}  // namespace wrdfrq::report
