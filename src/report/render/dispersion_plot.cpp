/*
 * Builds the dispersion plot as one SVG string, top to bottom: the opening tag sized from the
 * number of strips and their pixel columns, then for each strip a label, a frame and its ticks,
 * and last the axis captions. Positions come from the constants below, so the rows, the total
 * height and the captions move together when one of them changes. The strips only point at their
 * flags, which must stay alive during the call.
 */
#include "report/render/dispersion_plot.h"

#include <initializer_list>
#include <string_view>

#include "report/lists/word_display.h"

namespace wrdfrq::report {

namespace {

// Named for this plot: the render room is compiled as one unit.
constexpr int kStripLabelWidth = 150;
constexpr int kStripRowHeight = 24;
constexpr int kStripTickHeight = 16;
constexpr int kStripTop = 10, kStripBottom = 36, kStripRightMargin = 20;
constexpr const char* kStripTickColour = "#1f5fa8";
constexpr const char* kStripFrameColour = "#bbb";

// Pieces appended one by one: sums of temporaries are what gcc 12 warns of
// at -O3 (-Wrestrict).
void put_pieces(std::string& out, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) out += piece;
}

}  // namespace

std::string dispersion_svg(const std::vector<DispersionStrip>& strips) {
  // The first strip sets the width of the frames and of the picture, so the strips need equally
  // many flags. With no strips the width is 0 and only the captions are drawn.
  const int pixels = strips.empty() ? 0 : static_cast<int>(strips.front().pixels->size());
  const std::string width = std::to_string(kStripLabelWidth + pixels + kStripRightMargin);
  const std::string height =
      std::to_string(kStripTop + static_cast<int>(strips.size()) * kStripRowHeight + kStripBottom);
  const std::string label_x = std::to_string(kStripLabelWidth - 8), strip_x = std::to_string(kStripLabelWidth);
  const std::string strip_width = std::to_string(pixels), tick = std::to_string(kStripTickHeight);
  std::string svg;
  put_pieces(svg, {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"", width, "\" height=\"", height,
                   "\" viewBox=\"0 0 ", width, " ", height,
                   "\" role=\"img\" aria-label=\"Dispersion plot\" font-family=\"sans-serif\" font-size=\"12\">\n"});
  for (std::size_t row = 0; row < strips.size(); ++row) {
    const int top = kStripTop + static_cast<int>(row) * kStripRowHeight;
    // Centres the tick in its row: (24 - 16) / 2 leaves 4 above and below, so row 0 has its ticks
    // from y = 14 to 30.
    const std::string tick_top = std::to_string(top + (kStripRowHeight - kStripTickHeight) / 2);
    put_pieces(svg, {"<text x=\"", label_x, "\" y=\"", std::to_string(top + kStripRowHeight / 2 + 4),
                     "\" text-anchor=\"end\">", escape_html(strips[row].label), "</text>\n"});
    put_pieces(svg, {"<rect x=\"", strip_x, "\" y=\"", tick_top, "\" width=\"", strip_width, "\" height=\"", tick,
                     "\" fill=\"none\" stroke=\"", kStripFrameColour, "\"/>\n"});
    std::string path;
    const std::vector<bool>& flags = *strips[row].pixels;
    for (std::size_t x = 0; x < flags.size(); ++x)
      if (flags[x]) put_pieces(path, {"M", std::to_string(kStripLabelWidth + static_cast<int>(x)), ".5 ", tick_top, "v", tick});
    // One path holds the row's ticks, which spares an element for each; a word without occurrences
    // keeps its empty frame.
    if (!path.empty()) put_pieces(svg, {"<path d=\"", path, "\" stroke=\"", kStripTickColour, "\"/>\n"});
  }
  const std::string axis = std::to_string(kStripTop + static_cast<int>(strips.size()) * kStripRowHeight + 16);
  put_pieces(svg, {"<text x=\"", strip_x, "\" y=\"", axis, "\" text-anchor=\"start\">start of the text</text>\n"});
  put_pieces(svg, {"<text x=\"", std::to_string(kStripLabelWidth + pixels), "\" y=\"", axis,
                   "\" text-anchor=\"end\">end</text>\n</svg>\n"});
  return svg;
}

}  // namespace wrdfrq::report
