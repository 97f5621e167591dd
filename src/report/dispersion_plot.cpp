/*
 * Draws one labelled row per strip as a standalone SVG string: a frame, and inside it a vertical
 * tick for each flagged pixel column. Columns map one to one to horizontal units, so the strips'
 * flag count sets the picture's width.
 */
#include "report/dispersion_plot.h"

#include "report/word_display.h"

namespace wrdfrq::report {

namespace {

constexpr int kLabelWidth = 150;
constexpr int kRowHeight = 24;
constexpr int kTickHeight = 16;
constexpr int kTop = 10, kBottom = 36, kRightMargin = 20;
constexpr const char* kTickColour = "#1f5fa8";
constexpr const char* kFrameColour = "#bbb";

}  // namespace

std::string dispersion_svg(const std::vector<DispersionStrip>& strips) {
  // The first strip sets the width of every frame, so all strips need equally many flags; a longer
  // one would draw past its frame. No strips give width 170 and height 46.
  const int pixels = strips.empty() ? 0 : static_cast<int>(strips.front().pixels->size());
  const int width = kLabelWidth + pixels + kRightMargin;
  const int height = kTop + static_cast<int>(strips.size()) * kRowHeight + kBottom;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) +
                    "\" role=\"img\" aria-label=\"Dispersion plot\" font-family=\"sans-serif\" font-size=\"12\">\n";
  for (std::size_t row = 0; row < strips.size(); ++row) {
    const int top = kTop + static_cast<int>(row) * kRowHeight;
    // Centres the 16-unit ticks in the 24-unit row: row 0 starts at 10, its ticks span 14 to 30.
    const int tick_top = top + (kRowHeight - kTickHeight) / 2;
    svg += "<text x=\"" + std::to_string(kLabelWidth - 8) + "\" y=\"" + std::to_string(top + kRowHeight / 2 + 4) +
           "\" text-anchor=\"end\">" + escape_html(strips[row].label) + "</text>\n";
    svg += "<rect x=\"" + std::to_string(kLabelWidth) + "\" y=\"" + std::to_string(tick_top) + "\" width=\"" +
           std::to_string(pixels) + "\" height=\"" + std::to_string(kTickHeight) + "\" fill=\"none\" stroke=\"" +
           kFrameColour + "\"/>\n";
    // One path gathers the whole row's ticks, so a dense row adds no element per tick.
    std::string path;
    const std::vector<bool>& flags = *strips[row].pixels;
    // The added .5 centres the one-unit stroke on its column: flag 0 is drawn at 150.5 and covers
    // 150 to 151.
    for (std::size_t x = 0; x < flags.size(); ++x)
      if (flags[x])
        path += "M" + std::to_string(kLabelWidth + static_cast<int>(x)) + ".5 " + std::to_string(tick_top) + "v" +
                std::to_string(kTickHeight);
    if (!path.empty()) svg += "<path d=\"" + path + "\" stroke=\"" + kTickColour + "\"/>\n";
  }
  const int axis = kTop + static_cast<int>(strips.size()) * kRowHeight + 16;
  svg += "<text x=\"" + std::to_string(kLabelWidth) + "\" y=\"" + std::to_string(axis) +
         "\" text-anchor=\"start\">start of the text</text>\n";
  svg += "<text x=\"" + std::to_string(kLabelWidth + pixels) + "\" y=\"" + std::to_string(axis) +
         "\" text-anchor=\"end\">end</text>\n";
  return svg + "</svg>\n";
}

}  // namespace wrdfrq::report
