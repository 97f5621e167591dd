// The page's dispersion plot: one strip per word across the text, from its
// first token to its last, with a tick in every pixel column that holds an
// occurrence of the word.
#pragma once

#include <string>
#include <vector>

namespace wrdfrq::report {

struct DispersionStrip {
  std::string label;               // plain text (escaped for SVG here)
  const std::vector<bool>* pixels; // one flag per pixel column
};

std::string dispersion_svg(const std::vector<DispersionStrip>& strips);

}  // namespace wrdfrq::report
