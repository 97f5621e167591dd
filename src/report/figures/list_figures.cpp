/*
 * Turns a ranked list of counts into summary figures and formats them as text. compute_figures
 * totals the list first, since coverage is a share of that total, then groups equal counts into
 * runs, from which both exponent fits and Yule's K are worked out. fit_zipf gathers the runs into
 * logarithmic rank bins and fits a line through one point per bin. summary_lines does no
 * statistics of its own and puts "none" where a figure does not exist.
 */
#include "report/figures/list_figures.h"

#include <cmath>

namespace wrdfrq::report {

// The fitted line taken back from logarithms: e^ln_intercept * rank^-exponent. The rank has to be
// above zero; with an exponent of 1, doubling the rank halves the count.
double ZipfFit::count_at(double rank) const { return std::exp(ln_intercept - exponent * std::log(rank)); }

namespace {

// The first whole rank of bin k: the least integer r >= 10^(k/10). For k a
// multiple of ten the power is exact; otherwise it is irrational and far
// from any integer next to a double's error.
std::uint64_t first_rank_of_bin(int k) {
  return static_cast<std::uint64_t>(std::ceil(std::pow(10.0, k / 10.0)));
}

// sum of ln r for first <= r < end.
double sum_of_log_ranks(std::uint64_t first, std::uint64_t end) {
  // lgamma(n) is ln((n-1)!), so the difference of two gives the sum for a wide bin in one step. A
  // short range is added term by term, which avoids losing digits by subtracting two nearly equal
  // values.
  if (end - first <= 64) {
    double sum = 0;
    for (std::uint64_t r = first; r < end; ++r) sum += std::log(static_cast<double>(r));
    return sum;
  }
  return std::lgamma(static_cast<double>(end)) - std::lgamma(static_cast<double>(first));
}

struct BinPoint {
  double mean_log_rank, log_mean_count;
};

// Least squares on the centred values.
std::pair<double, double> fit_line(const std::vector<BinPoint>& points) {
  const double n = static_cast<double>(points.size());
  double sum_x = 0, sum_y = 0;
  for (const BinPoint& p : points) {
    sum_x += p.mean_log_rank;
    sum_y += p.log_mean_count;
  }
  const double mean_x = sum_x / n, mean_y = sum_y / n;
  double sxx = 0, sxy = 0;
  for (const BinPoint& p : points) {
    const double dx = p.mean_log_rank - mean_x;
    sxx += dx * dx;
    sxy += dx * (p.log_mean_count - mean_y);
  }
  // Needs two points with different x, or sxx is zero. fit_zipf sees to that: it asks for two
  // bins, and bins share no rank.
  const double slope = sxy / sxx;
  return {slope, mean_y - slope * mean_x};
}

}  // namespace

std::optional<ZipfFit> fit_zipf(std::span<const CountRun> runs) {
  std::uint64_t ranks = 0;
  for (const CountRun& run : runs) ranks += run.ranks;

  std::vector<BinPoint> points;
  ZipfFit fit;
  fit.first_rank = 1;
  std::size_t run = 0;
  std::uint64_t run_end = runs.empty() ? 1 : 1 + runs[0].ranks;  // first rank past the run
  for (int k = 0;; ++k) {
    const std::uint64_t first = first_rank_of_bin(k), end = first_rank_of_bin(k + 1);
    if (first >= end) continue;  // no whole rank in this bin
    // Five ranks fill the bins {1}, {2}, {3} and {4, 5}; with four ranks the last of these is
    // dropped, as rank 5 is missing. An empty list stops at k = 0, before any run is read.
    if (end - 1 > ranks) break;  // the list ends inside the bin (or before it)
    // The counts of ranks first .. end-1, run by run.
    double sum_counts = 0;
    // Steps by runs, not by single ranks: r jumps to the end of the bin or of the run, whichever
    // comes first. The run index stays in range because the bin is known to end within the list.
    for (std::uint64_t r = first; r < end;) {
      while (r >= run_end) run_end += runs[++run].ranks;
      const std::uint64_t upto = std::min(end, run_end);
      sum_counts += static_cast<double>(runs[run].count) * static_cast<double>(upto - r);
      r = upto;
    }
    const double width = static_cast<double>(end - first);
    points.push_back({sum_of_log_ranks(first, end) / width, std::log(sum_counts / width)});
    fit.last_rank = end - 1;
  }
  if (points.size() < 2) return std::nullopt;
  const auto [slope, intercept] = fit_line(points);
  fit.exponent = -slope;
  fit.ln_intercept = intercept;
  fit.bins = points.size();
  return fit;
}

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
  std::size_t mark = 0, words = 0;
  for (std::uint32_t count : ranked_counts) {
    if (mark == kCoveragePercents.size()) break;
    cumulative += count;
    ++words;
    // One word can pass several marks: for counts 96 and 4 the first word reaches all four. For 5,
    // 3, 1, 1 the marks are met at 1, 2, 3 and 4 words. The percentages have to be in rising
    // order.
    while (mark < kCoveragePercents.size() &&
           cumulative * 100 >= static_cast<std::uint64_t>(kCoveragePercents[mark]) * figures.tokens)
      figures.words_covering[mark++] = words;
  }
  const std::vector<CountRun> runs = count_runs(ranked_counts);
  figures.zipf = fit_zipf(runs);
  figures.power_law = fit_power_law(runs);
  figures.yules_k = yules_k(runs);
  return figures;
}

std::string fitted_ranks_text(const ZipfFit& fit, Digits digits) {
  return "ranks " + format_count(fit.first_rank, digits) + " to " + format_count(fit.last_rank, digits) +
         " in " + std::to_string(fit.bins) + " bins";
}

// The figure shown is the rank-frequency exponent 1 / (alpha - 1), not alpha itself: alpha = 2
// reads as 1.000.
std::string power_law_text(const PowerLawFit& fit, Digits digits) {
  return format_rounded(fit.exponent(), 3, digits) + " (+- " + format_rounded(fit.exponent_se(), 3, digits) +
         "; maximum likelihood over " + format_count(fit.types, digits) + " types with counts >= " +
         format_count(fit.x_min, digits) + "; KS distance " + format_rounded(fit.ks_distance, 3, digits) + ")";
}

std::vector<std::pair<std::string, std::string>> summary_lines(const ListFigures& figures, Digits digits) {
  const std::string none = "none";
  std::vector<std::pair<std::string, std::string>> lines;
  lines.emplace_back("tokens", format_count(figures.tokens, digits));
  lines.emplace_back("types", format_count(figures.types, digits));
  std::string hapax = format_count(figures.hapax_legomena, digits);
  // An empty list gets no share, as format_percent needs a denominator above zero.
  if (figures.types > 0) hapax += " (" + format_percent(figures.hapax_legomena, figures.types, 1, digits) + " of types)";
  lines.emplace_back("hapax legomena", hapax);
  lines.emplace_back("type/token ratio",
                     figures.tokens > 0 ? format_ratio(figures.types, figures.tokens, 4, digits) : none);
  lines.emplace_back("Yule's K", figures.yules_k.denominator > 0
                                     ? format_ratio(figures.yules_k.numerator, figures.yules_k.denominator, 2, digits)
                                     : none);
  for (std::size_t i = 0; i < kCoveragePercents.size(); ++i)
    lines.emplace_back("top words covering " + std::to_string(kCoveragePercents[i]) + "% of tokens",
                       format_count(figures.words_covering[i], digits));
  lines.emplace_back("Zipf exponent", figures.power_law ? power_law_text(*figures.power_law, digits) : none);
  lines.emplace_back("Zipf exponent, binned least squares",
                     figures.zipf ? format_rounded(figures.zipf->exponent, 3, digits) : none);
  lines.emplace_back("Zipf fit", figures.zipf ? fitted_ranks_text(*figures.zipf, digits) : none);
  lines.emplace_back("counts of ****** left out", format_count(figures.wide_counts, digits));
  return lines;
}

}  // namespace wrdfrq::report
