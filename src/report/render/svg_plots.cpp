#include "report/render/svg_plots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace wrdfrq::report {

namespace {

// The plot area inside the SVG, leaving room for labels and axis titles.
constexpr double kLeft = 84, kRight = kPlotWidth - 40.0;
constexpr double kTop = 40, kBottom = kPlotHeight - 60.0;
// Data keep this distance from the axis lines, so that points on the lowest
// count or the first rank are not drawn over by them.
constexpr double kInset = 8;
constexpr std::string_view kPointColour = "#1f5fa8";
constexpr std::string_view kFitColour = "#c0392b";
constexpr std::string_view kLikelihoodColour = "#1e8449";
constexpr std::string_view kDashed = " stroke-dasharray=\"7 4\"";
constexpr std::string_view kGridColour = "#e3e3e3";
constexpr std::string_view kAxisColour = "#333";

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Appends pieces one by one (chains of + on temporaries are what the
// optimiser warns about).
void append(std::string& out, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) out += piece;
}

// Path data: absolute moves and lines.
class PathData {
 public:
  PathData& move(double x, double y) { return add('M', number(x) + " " + number(y)); }
  PathData& horizontal(double x) { return add('H', number(x)); }
  PathData& vertical(double y) { return add('V', number(y)); }
  PathData& down_by(double dy) { return add('v', number(dy)); }
  PathData& left_by(double dx) { return add('h', number(-dx)); }
  PathData& right_by(double dx) { return add('h', number(dx)); }
  const std::string& text() const { return text_; }

 private:
  PathData& add(char command, const std::string& arguments) {
    text_ += command;
    text_ += arguments;
    return *this;
  }
  std::string text_;
};

class Svg {
 public:
  explicit Svg(std::string_view label) {
    std::string width = std::to_string(kPlotWidth), height = std::to_string(kPlotHeight);
    append(out_, {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", width, "\" height=\"", height,
                  "\" viewBox=\"0 0 ", width, " ", height, "\" role=\"img\" aria-label=\"", label,
                  "\" font-family=\"sans-serif\" font-size=\"12\">\n"});
  }
  void path(const PathData& data, std::string_view stroke, std::string_view extra = "") {
    append(out_, {"<path d=\"", data.text(), "\" fill=\"none\" stroke=\"", stroke, "\"", extra, "/>\n"});
  }
  void text(double x, double y, std::string_view anchor, std::string_view content,
            std::string_view extra = "") {
    append(out_, {"<text x=\"", number(x), "\" y=\"", number(y), "\" text-anchor=\"", anchor, "\"", extra,
                  ">", content, "</text>\n"});
  }
  void vertical_text(double x, double y, std::string_view content) {
    append(out_, {"<text transform=\"translate(", number(x), " ", number(y),
                  ") rotate(-90)\" text-anchor=\"middle\">", content, "</text>\n"});
  }
  void circle(double x, double y, double r, std::string_view fill = "") {
    append(out_, {"<circle cx=\"", number(x), "\" cy=\"", number(y), "\" r=\"", number(r), "\""});
    if (!fill.empty()) append(out_, {" fill=\"", fill, "\""});
    out_ += "/>\n";
  }
  void line(double x1, double y1, double x2, double y2, std::string_view stroke, std::string_view extra = "") {
    append(out_, {"<line x1=\"", number(x1), "\" y1=\"", number(y1), "\" x2=\"", number(x2), "\" y2=\"",
                  number(y2), "\" stroke=\"", stroke, "\" stroke-width=\"2\"", extra, "/>\n"});
  }
  void raw(std::string_view markup) { out_ += markup; }
  std::string finish() {
    out_ += "</svg>\n";
    return std::move(out_);
  }

 private:
  std::string out_;
};

// A log10 scale over whole decades, 1 to 10^decades.
struct LogScale {
  int decades;
  double from, to;  // pixels for 1 and for 10^decades
  double at(double value) const { return at_log(std::log10(value)); }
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
  return format_count(value, Digits::grouped);
}

enum class Axis { x, y };

// Grid lines and labels at the powers of ten, short ticks at 2..9 times them.
void log_axis(Svg& svg, const LogScale& scale, Axis axis) {
  // A mark of `length` pointing outwards from the axis at position p.
  auto tick = [axis](PathData& path, double p, double length) {
    if (axis == Axis::x)
      path.move(p, kBottom).down_by(length);
    else
      path.move(kLeft, p).left_by(length);
  };
  PathData grid, ticks;
  for (int k = 0; k <= scale.decades; ++k) {
    double p = scale.at_log(k);
    if (axis == Axis::x)
      grid.move(p, kTop).vertical(kBottom);
    else
      grid.move(kLeft, p).horizontal(kRight);
    tick(ticks, p, 7);
    for (int m = 2; k < scale.decades && m <= 9; ++m) tick(ticks, scale.at_log(k + std::log10(m)), 4);
  }
  svg.path(grid, kGridColour);
  svg.path(ticks, kAxisColour);
  for (int k = 0; k <= scale.decades; ++k) {
    double p = scale.at_log(k);
    if (axis == Axis::x)
      svg.text(p, kBottom + 18, "middle", power_of_ten_label(k));
    else
      svg.text(kLeft - 10, p + 4, "end", power_of_ten_label(k));
  }
}

void axes(Svg& svg, std::string_view x_title, std::string_view y_title) {
  svg.path(PathData().move(kLeft, kTop).vertical(kBottom).horizontal(kRight), kAxisColour);
  svg.text((kLeft + kRight) / 2, kPlotHeight - 14, "middle", x_title);
  svg.vertical_text(18, (kTop + kBottom) / 2, y_title);
}

void no_words_note(Svg& svg) {
  svg.text((kLeft + kRight) / 2, (kTop + kBottom) / 2, "middle", "no words in the list", " fill=\"#777\"");
}

std::string words_label(std::uint64_t words) {
  return format_count(words, Digits::grouped) + (words == 1 ? " word" : " words");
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

// A fitted line log10(count) = intercept + slope log10(rank) over the ranks
// fitted, cut to the plotted counts.
struct FittedLine {
  double slope, intercept;
  double first_rank, last_rank;
};

FittedLine binned_line(const ZipfFit& fit) {
  return {-fit.exponent, fit.ln_intercept / std::log(10.0), static_cast<double>(fit.first_rank),
          static_cast<double>(fit.last_rank)};
}

// count = x_min (n / r)^s over the ranks 1 to n of the types fitted.
FittedLine likelihood_line(const PowerLawFit& fit) {
  const double s = fit.exponent(), n = static_cast<double>(fit.types);
  return {-s, std::log10(static_cast<double>(fit.x_min)) + s * std::log10(n), 1, n};
}

void fitted_line(Svg& svg, const LogScale& x, const LogScale& y, const FittedLine& fit, std::string_view stroke,
                 std::string_view extra = "") {
  const double slope = fit.slope, intercept = fit.intercept;
  auto y_of = [&](double log_rank) { return intercept + slope * log_rank; };
  double x0 = std::log10(fit.first_rank), x1 = std::log10(fit.last_rank);
  if (slope != 0) {
    double at_top = (y.decades - intercept) / slope, at_bottom = -intercept / slope;
    x0 = std::max(x0, std::min(at_top, at_bottom));
    x1 = std::min(x1, std::max(at_top, at_bottom));
  }
  constexpr double kSlack = 1e-9;  // the cut ends sit on the plot's edge
  if (x0 < x1 && y_of(x0) >= -kSlack && y_of(x0) <= y.decades + kSlack)
    svg.line(x.at_log(x0), y.at_log(y_of(x0)), x.at_log(x1), y.at_log(y_of(x1)), stroke, extra);
}

}  // namespace

std::string rank_frequency_svg(std::span<const std::uint32_t> counts, const ListFigures& figures) {
  const std::size_t n = counts.size();
  LogScale x{decades_for(n), kLeft + kInset, kRight};
  LogScale y{decades_for(n ? counts.front() : 1), kBottom - kInset, kTop};

  Svg svg("Rank-frequency plot, log-log");
  log_axis(svg, x, Axis::x);
  log_axis(svg, y, Axis::y);
  axes(svg, "rank (1 = most frequent word)", "count");
  if (n == 0) {
    no_words_note(svg);
    return svg.finish();
  }

  PixelThinner points;
  for (std::size_t i = 0; i < n; ++i) points.offer(x.at(static_cast<double>(i + 1)), y.at(counts[i]));
  svg.raw("<g fill=\"");
  svg.raw(kPointColour);
  svg.raw("\" fill-opacity=\"0.55\">\n");
  for (auto [px, py] : points.kept) svg.circle(px, py, 2.5);
  svg.raw("</g>\n");
  if (figures.zipf) fitted_line(svg, x, y, binned_line(*figures.zipf), kFitColour);
  if (figures.power_law) fitted_line(svg, x, y, likelihood_line(*figures.power_law), kLikelihoodColour, kDashed);

  // Legend
  std::string shown = words_label(n);
  if (points.kept.size() < n) shown += " (" + format_count(points.kept.size(), Digits::grouped) + " points shown)";
  svg.circle(kLeft + 12, 16, 3.5, kPointColour);
  svg.text(kLeft + 22, 20, "start", shown);
  if (figures.power_law) {
    svg.path(PathData().move(kLeft + 250, 16).right_by(22), kLikelihoodColour,
             std::string(" stroke-width=\"2\"") + std::string(kDashed));
    svg.text(kLeft + 278, 20, "start",
             "maximum likelihood, Zipf exponent " + format_rounded(figures.power_law->exponent(), 3, Digits::grouped));
  }
  if (figures.zipf) {
    svg.path(PathData().move(kLeft + 250, 30).right_by(22), kFitColour, " stroke-width=\"2\"");
    svg.text(kLeft + 278, 34, "start",
             "binned fit, Zipf exponent " + format_rounded(figures.zipf->exponent, 3, Digits::grouped));
  }
  return svg.finish();
}

std::string coverage_svg(std::span<const std::uint32_t> counts, const ListFigures& figures) {
  const std::size_t n = counts.size();
  LogScale x{decades_for(n), kLeft + kInset, kRight};
  auto y_at = [](double share) { return kBottom - kInset + share * (kTop - kBottom + kInset); };

  Svg svg("Coverage curve: share of tokens against number of top words");
  PathData grid, ticks;
  for (int percent = 0; percent <= 100; percent += 10) {
    grid.move(kLeft, y_at(percent / 100.0)).horizontal(kRight);
    ticks.move(kLeft, y_at(percent / 100.0)).left_by(7);
  }
  svg.path(grid, kGridColour);
  svg.path(ticks, kAxisColour);
  for (int percent = 0; percent <= 100; percent += 10)
    svg.text(kLeft - 10, y_at(percent / 100.0) + 4, "end", std::to_string(percent) + "%");
  log_axis(svg, x, Axis::x);
  axes(svg, "number of most frequent words (log scale)", "share of tokens");
  if (n == 0) {
    no_words_note(svg);
    return svg.finish();
  }

  // Guides at the marked shares: across from the axis to the curve, then down.
  for (std::size_t i = 0; i < kCoveragePercents.size(); ++i) {
    double px = x.at(static_cast<double>(figures.words_covering[i]));
    double py = y_at(kCoveragePercents[i] / 100.0);
    svg.path(PathData().move(kLeft, py).horizontal(px).vertical(kBottom), kFitColour,
             " stroke-dasharray=\"4 3\" stroke-opacity=\"0.7\"");
    // The label goes left of the curve, above the guide, where the curve is
    // below it; when the curve meets the guide too near the axis, it goes
    // right of the guide's drop, below the guide, where the curve is above it.
    bool room_left = px - kLeft > 120;
    svg.text(room_left ? kLeft + 6 : px + 5, room_left ? py - 4 : py + 13, "start",
             std::to_string(kCoveragePercents[i]) + "%: " + words_label(figures.words_covering[i]),
             " fill=\"#c0392b\" font-size=\"11\"");
  }

  // The curve starts at rank 1 with the first word's share.
  PixelThinner points;
  std::uint64_t cumulative = 0;
  for (std::size_t i = 0; i < n; ++i) {
    cumulative += counts[i];
    points.offer(x.at(static_cast<double>(i + 1)),
                 y_at(static_cast<double>(cumulative) / static_cast<double>(figures.tokens)));
  }
  std::string polyline = "<polyline points=\"";
  for (std::size_t i = 0; i < points.kept.size(); ++i) {
    if (i > 0) polyline += ' ';
    append(polyline, {std::to_string(points.kept[i].first), ",", std::to_string(points.kept[i].second)});
  }
  append(polyline, {"\" fill=\"none\" stroke=\"", kPointColour, "\" stroke-width=\"2\"/>\n"});
  svg.raw(polyline);
  // The end of the curve: all words, all tokens.
  svg.circle(points.kept.back().first, points.kept.back().second, 3.5, kPointColour);
  return svg.finish();
}

}  // namespace wrdfrq::report
