#include "report/render/dispersion_plot.h"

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

}  // namespace

std::string dispersion_svg(const std::vector<DispersionStrip>& strips) {
  const int pixels = strips.empty() ? 0 : static_cast<int>(strips.front().pixels->size());
  const int width = kStripLabelWidth + pixels + kStripRightMargin;
  const int height = kStripTop + static_cast<int>(strips.size()) * kStripRowHeight + kStripBottom;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " +
                    std::to_string(height) +
                    "\" role=\"img\" aria-label=\"Dispersion plot\" font-family=\"sans-serif\" font-size=\"12\">\n";
  for (std::size_t row = 0; row < strips.size(); ++row) {
    const int top = kStripTop + static_cast<int>(row) * kStripRowHeight;
    const int tick_top = top + (kStripRowHeight - kStripTickHeight) / 2;
    svg += "<text x=\"" + std::to_string(kStripLabelWidth - 8) + "\" y=\"" + std::to_string(top + kStripRowHeight / 2 + 4) +
           "\" text-anchor=\"end\">" + escape_html(strips[row].label) + "</text>\n";
    svg += "<rect x=\"" + std::to_string(kStripLabelWidth) + "\" y=\"" + std::to_string(tick_top) + "\" width=\"" +
           std::to_string(pixels) + "\" height=\"" + std::to_string(kStripTickHeight) + "\" fill=\"none\" stroke=\"" +
           kStripFrameColour + "\"/>\n";
    std::string path;
    const std::vector<bool>& flags = *strips[row].pixels;
    for (std::size_t x = 0; x < flags.size(); ++x)
      if (flags[x])
        path += "M" + std::to_string(kStripLabelWidth + static_cast<int>(x)) + ".5 " + std::to_string(tick_top) + "v" +
                std::to_string(kStripTickHeight);
    if (!path.empty()) svg += "<path d=\"" + path + "\" stroke=\"" + kStripTickColour + "\"/>\n";
  }
  const int axis = kStripTop + static_cast<int>(strips.size()) * kStripRowHeight + 16;
  svg += "<text x=\"" + std::to_string(kStripLabelWidth) + "\" y=\"" + std::to_string(axis) +
         "\" text-anchor=\"start\">start of the text</text>\n";
  svg += "<text x=\"" + std::to_string(kStripLabelWidth + pixels) + "\" y=\"" + std::to_string(axis) +
         "\" text-anchor=\"end\">end</text>\n";
  return svg + "</svg>\n";
}

}  // namespace wrdfrq::report
