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

#include "report/figures/frequency_spectrum.h"
#include "report/figures/number_format.h"
#include "report/figures/power_law_fit.h"

namespace wrdfrq::report {

// Shares of the listed tokens for which the number of top words is given.
inline constexpr std::array<int, 4> kCoveragePercents = {50, 80, 90, 95};

// The ranks are put in bins ten to a decade: bin k holds the whole ranks r
// with 10^(k/10) <= r < 10^((k+1)/10); its width is the number of whole
// ranks it can hold, and bins that hold none (k = 1, 2, 4, ...) are
// skipped. ln(mean count) of each bin is fitted by least squares against
// the bin's mean ln(rank), every bin weighing the same; the last bin is left
// out when the list ends inside it. The exponent is minus the slope.
struct ZipfFit {
  double exponent = 0;
  double ln_intercept = 0;  // ln(count) = ln_intercept - exponent * ln(rank)
  std::uint64_t first_rank = 0, last_rank = 0;  // the ranks fitted
  std::size_t bins = 0;
  double count_at(double rank) const;
};

// Two bins at least; otherwise there is no fit.
std::optional<ZipfFit> fit_zipf(std::span<const CountRun> runs);

struct ListFigures {
  std::uint64_t tokens = 0;
  std::uint64_t types = 0;
  std::uint64_t hapax_legomena = 0;
  YulesK yules_k;
  std::array<std::uint64_t, kCoveragePercents.size()> words_covering{};
  std::optional<ZipfFit> zipf;
  std::optional<PowerLawFit> power_law;  // the headline exponent
  std::size_t wide_counts = 0;  // words whose count is asterisks, left out
};

// `ranked_counts` most frequent first.
ListFigures compute_figures(std::span<const std::uint32_t> ranked_counts, std::size_t wide_counts);

// The summary as name and value, in the order shown on standard output
// (plain digits) and on the page (grouped digits).
std::vector<std::pair<std::string, std::string>> summary_lines(const ListFigures& figures,
                                                               Digits digits = Digits::plain);

// Where the fit stands, for the page: "ranks 1 to 1,000 in 24 bins".
std::string fitted_ranks_text(const ZipfFit& fit, Digits digits);
// "1.026 (+- 0.015; maximum likelihood over 4512 types with counts >= 12;
// KS distance 0.021)".
std::string power_law_text(const PowerLawFit& fit, Digits digits);

}  // namespace wrdfrq::report
