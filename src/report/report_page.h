// The report page: one self-contained HTML file (no script, no external
// resource, UTF-8) with the summary, both plots and the top words.
#pragma once

#include <string>

#include "report/frequency_list.h"
#include "report/list_figures.h"

namespace wrdfrq::report {

inline constexpr std::size_t kTopWords = 100;

// `list_name` is how the page names the list it was made from.
std::string render_page(const FrequencyList& list, const ListFigures& figures,
                        const std::string& list_name);

}  // namespace wrdfrq::report
