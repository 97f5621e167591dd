// The report page: one self-contained HTML file (no script, no external
// resource, UTF-8) with the summary, both plots and the top words.
#pragma once

#include <string>

#include "report/figures/list_figures.h"
#include "report/lists/frequency_list.h"
#include "report/render/report_content.h"

namespace wrdfrq::report {

inline constexpr std::size_t kTopWords = 100;

std::string render_page(const ReportContent& content);
// A list on its own, as read: `list_name` is how the page names it.
std::string render_page(const FrequencyList& list, const ListFigures& figures,
                        const std::string& list_name);

}  // namespace wrdfrq::report
