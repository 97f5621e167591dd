#include "report/svg_plots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace wrdfrq::report {

namespace {

// The plot area inside the SVG, leaving room for labels and axis titles.
constexpr double kLeft = 84, kRight = kPlotWidth - 40.0;
constexpr double kTop = 40, kBottom = kPlotHeight - 60.0;
// Data keep this distance from the axis lines, so that points on the lowest
// count or the first rank are not drawn over by them.
constexpr double kInset = 8;
constexpr const char* kPointColour = "#1f5fa8";
constexpr const char* kFitColour = "#c0392b";
constexpr const char* kGridColour = "#e3e3e3";
constexpr const char* kAxisColour = "#333";

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// A log10 scale over whole decades, 1 to 10^decades.
struct LogScale {
  int decades;
  double from, to;  // pixels for 1 and for 10^decades
  double at(double value) const { return from + std::log10(value) / decades * (to - from); }
  double at_log(double log_value) const { return from + log_value / decades * (to - from); }
};

int decades_for(std::uint64_t largest) {
  int decades = 1;
  while (decades < 19 && std::pow(10.0, decades) < static_cast<double>(largest)) ++decades;
  return decades;
}

std::string power_of_ten_label(int exponent) {
  std::uint64_t value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return format_grouped(value);
}

std::string svg_open(const std::string& label) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kPlotWidth) +
         "\" height=\"" + std::to_string(kPlotHeight) + "\" viewBox=\"0 0 " +
         std::to_string(kPlotWidth) + " " + std::to_string(kPlotHeight) +
         "\" role=\"img\" aria-label=\"" + label +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n";
}

std::string text_at(double x, double y, const std::string& anchor, const std::string& content,
                    const std::string& extra = "") {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\"" +
         extra + ">" + content + "</text>\n";
}

// Grid lines and labels at the powers of ten, short ticks at 2..9 times them.
std::string log_axis_x(const LogScale& x) {
  std::string grid, minor, labels;
  for (int k = 0; k <= x.decades; ++k) {
    double px = x.at_log(k);
    grid += "M" + number(px) + " " + number(kTop) + "V" + number(kBottom);
    labels += text_at(px, kBottom + 18, "middle", power_of_ten_label(k));
    for (int m = 2; k < x.decades && m <= 9; ++m)
      minor += "M" + number(x.at_log(k + std::log10(m))) + " " + number(kBottom) + "v4";
  }
  for (int k = 0; k <= x.decades; ++k) minor += "M" + number(x.at_log(k)) + " " + number(kBottom) + "v7";
  return "<path d=\"" + grid + "\" stroke=\"" + kGridColour + "\"/>\n<path d=\"" + minor +
         "\" stroke=\"" + kAxisColour + "\"/>\n" + labels;
}

std::string log_axis_y(const LogScale& y) {
  std::string grid, minor, labels;
  for (int k = 0; k <= y.decades; ++k) {
    double py = y.at_log(k);
    grid += "M" + number(kLeft) + " " + number(py) + "H" + number(kRight);
    labels += text_at(kLeft - 10, py + 4, "end", power_of_ten_label(k));
    for (int m = 2; k < y.decades && m <= 9; ++m)
      minor += "M" + number(kLeft) + " " + number(y.at_log(k + std::log10(m))) + "h-4";
    minor += "M" + number(kLeft) + " " + number(py) + "h-7";
  }
  return "<path d=\"" + grid + "\" stroke=\"" + kGridColour + "\"/>\n<path d=\"" + minor +
         "\" stroke=\"" + kAxisColour + "\"/>\n" + labels;
}

std::string axis_lines() {
  return "<path d=\"M" + number(kLeft) + " " + number(kTop) + "V" + number(kBottom) + "H" +
         number(kRight) + "\" fill=\"none\" stroke=\"" + kAxisColour + "\"/>\n";
}

std::string axis_titles(const std::string& x_title, const std::string& y_title) {
  double middle_y = (kTop + kBottom) / 2;
  return text_at((kLeft + kRight) / 2, kPlotHeight - 14, "middle", x_title) +
         "<text transform=\"translate(18 " + number(middle_y) +
         ") rotate(-90)\" text-anchor=\"middle\">" + y_title + "</text>\n";
}

std::string no_words_note() {
  return text_at((kLeft + kRight) / 2, (kTop + kBottom) / 2, "middle", "no words in the list",
                 " fill=\"#777\"");
}

// Keeps a point only when it lands on another pixel than the last one kept;
// the curves are monotone, so at most width + height points remain.
struct PixelThinner {
  std::vector<std::pair<int, int>> kept;
  void offer(double x, double y) {
    std::pair<int, int> pixel{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    if (kept.empty() || kept.back() != pixel) kept.push_back(pixel);
  }
};

}  // namespace

std::string rank_frequency_svg(std::span<const std::uint32_t> counts, const ListFigures& figures) {
  const std::size_t n = counts.size();
  LogScale x{decades_for(n), kLeft + kInset, kRight};
  LogScale y{decades_for(n ? counts.front() : 1), kBottom - kInset, kTop};

  std::string svg = svg_open("Rank-frequency plot, log-log");
  svg += log_axis_x(x) + log_axis_y(y) + axis_lines();
  svg += axis_titles("rank (1 = most frequent word)", "count");

  PixelThinner points;
  for (std::size_t i = 0; i < n; ++i)
    points.offer(x.at(static_cast<double>(i + 1)), y.at(counts[i]));
  svg += "<g fill=\"" + std::string(kPointColour) + "\" fill-opacity=\"0.55\">\n";
  for (auto [px, py] : points.kept)
    svg += "<circle cx=\"" + std::to_string(px) + "\" cy=\"" + std::to_string(py) + "\" r=\"2.5\"/>\n";
  svg += "</g>\n";

  if (figures.zipf) {
    // The fitted line over the ranks of the list, cut to the plot's counts.
    double slope = -figures.zipf->exponent, intercept = figures.zipf->intercept;
    double x0 = 0, x1 = std::log10(static_cast<double>(n));
    auto y_of = [&](double lx) { return intercept + slope * lx; };
    auto x_of = [&](double ly) { return (ly - intercept) / slope; };
    if (slope != 0) {
      double top = y.decades, bottom = 0;
      double a = x_of(top), b = x_of(bottom);
      x0 = std::max(x0, std::min(a, b));
      x1 = std::min(x1, std::max(a, b));
    }
    constexpr double kSlack = 1e-9;  // the cut ends sit on the plot's edge
    if (x0 < x1 && y_of(x0) >= -kSlack && y_of(x0) <= y.decades + kSlack)
      svg += "<line x1=\"" + number(x.at_log(x0)) + "\" y1=\"" + number(y.at_log(y_of(x0))) +
             "\" x2=\"" + number(x.at_log(x1)) + "\" y2=\"" + number(y.at_log(y_of(x1))) +
             "\" stroke=\"" + kFitColour + "\" stroke-width=\"2\"/>\n";
  }

  // Legend
  if (n == 0) {
    svg += no_words_note();
  } else {
    std::string shown = points.kept.size() < n ? " (" + format_grouped(points.kept.size()) + " points shown)" : "";
    svg += "<circle cx=\"" + number(kLeft + 12) + "\" cy=\"16\" r=\"3.5\" fill=\"" + kPointColour + "\"/>\n";
    svg += text_at(kLeft + 22, 20, "start", format_grouped(n) + " words" + shown);
    if (figures.zipf) {
      svg += "<path d=\"M" + number(kLeft + 300) + " 16h22\" stroke=\"" + kFitColour +
             "\" stroke-width=\"2\"/>\n";
      svg += text_at(kLeft + 328, 20, "start",
                     "least-squares fit, Zipf exponent " + format_fixed(figures.zipf->exponent, 3));
    }
  }
  return svg + "</svg>\n";
}

std::string coverage_svg(std::span<const std::uint32_t> counts, const ListFigures& figures) {
  const std::size_t n = counts.size();
  LogScale x{decades_for(n), kLeft + kInset, kRight};
  auto y_at = [](double share) { return kBottom - kInset + share * (kTop - kBottom + kInset); };

  std::string svg = svg_open("Coverage curve: share of tokens against number of top words");
  std::string grid, ticks, labels;
  for (int percent = 0; percent <= 100; percent += 10) {
    double py = y_at(percent / 100.0);
    grid += "M" + number(kLeft) + " " + number(py) + "H" + number(kRight);
    ticks += "M" + number(kLeft) + " " + number(py) + "h-7";
    labels += text_at(kLeft - 10, py + 4, "end", std::to_string(percent) + "%");
  }
  svg += "<path d=\"" + grid + "\" stroke=\"" + kGridColour + "\"/>\n<path d=\"" + ticks +
         "\" stroke=\"" + kAxisColour + "\"/>\n" + labels;
  svg += log_axis_x(x) + axis_lines();
  svg += axis_titles("number of most frequent words (log scale)", "share of tokens");
  if (n == 0) return svg + no_words_note() + "</svg>\n";

  // Guides at the marked shares: across from the axis to the curve, then down.
  for (std::size_t i = 0; i < kCoveragePercents.size(); ++i) {
    double px = x.at(static_cast<double>(figures.words_covering[i]));
    double py = y_at(kCoveragePercents[i] / 100.0);
    svg += "<path d=\"M" + number(kLeft) + " " + number(py) + "H" + number(px) + "V" +
           number(kBottom) + "\" fill=\"none\" stroke=\"" + kFitColour +
           "\" stroke-dasharray=\"4 3\" stroke-opacity=\"0.7\"/>\n";
    // The label goes left of the curve, above the guide, where the curve is
    // below it; when the curve meets the guide too near the axis, it goes
    // right of the guide's drop, below the guide, where the curve is above it.
    std::string label = std::to_string(kCoveragePercents[i]) + "%: " +
                        format_grouped(figures.words_covering[i]) +
                        (figures.words_covering[i] == 1 ? " word" : " words");
    bool room_left = px - kLeft > 120;
    svg += text_at(room_left ? kLeft + 6 : px + 5, room_left ? py - 4 : py + 13, "start", label,
                   " fill=\"" + std::string(kFitColour) + "\" font-size=\"11\"");
  }

  // The curve starts at rank 1 with the first word's share.
  PixelThinner points;
  std::uint64_t cumulative = 0;
  for (std::size_t i = 0; i < n; ++i) {
    cumulative += counts[i];
    points.offer(x.at(static_cast<double>(i + 1)),
                 y_at(static_cast<double>(cumulative) / static_cast<double>(figures.tokens)));
  }
  std::string polyline;
  for (auto [px, py] : points.kept) {
    if (!polyline.empty()) polyline += ' ';
    polyline += std::to_string(px) + "," + std::to_string(py);
  }
  svg += "<polyline points=\"" + polyline + "\" fill=\"none\" stroke=\"" + kPointColour +
         "\" stroke-width=\"2\"/>\n";
  // The end of the curve: all words, all tokens.
  svg += "<circle cx=\"" + std::to_string(points.kept.back().first) + "\" cy=\"" +
         std::to_string(points.kept.back().second) + "\" r=\"3.5\" fill=\"" + kPointColour + "\"/>\n";
  return svg + "</svg>\n";
}

}  // namespace wrdfrq::report
