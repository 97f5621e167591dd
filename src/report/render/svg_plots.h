// The page's two plots, drawn as inline SVG: the rank-frequency plot on
// log-log axes with the fitted Zipf line, and the coverage curve (share of
// the tokens against the number of top words, log scale). Points are thinned
// to one per pixel step, so a million words stay a few hundred points.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "report/figures/list_figures.h"

namespace wrdfrq::report {

inline constexpr int kPlotWidth = 640;
inline constexpr int kPlotHeight = 420;

// `ranked_counts` most frequent first.
std::string rank_frequency_svg(std::span<const std::uint32_t> ranked_counts, const ListFigures& figures);
std::string coverage_svg(std::span<const std::uint32_t> ranked_counts, const ListFigures& figures);

}  // namespace wrdfrq::report
