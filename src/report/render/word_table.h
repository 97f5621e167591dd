// "wrdfrq-report.tsv": the whole list, for spreadsheets and scripts. One
// line per readable word in list order after the header; tab-separated, LF
// line ends, no quoting (a word never holds a tab or a line end: those are
// escaped as on the page), plain digits and "." as the decimal point.
#pragma once

#include <cstdint>

#include "report/lists/frequency_list.h"
#include "report/lists/list_formats.h"
#include "report/lists/word_display.h"
#include "report/render/output_files.h"
#include "report/render/report_content.h"

namespace wrdfrq::report {

// kWordTableName and kWordTableHeader are in report/lists/list_formats.h,
// which reads the table back as a list.

// per_million with 2 decimals, the percentages with 4, each rounded
// exactly; `tokens` is the sum of the list's readable counts. With several
// texts, the columns `range` and `dp` follow (DP with 4 decimals).
inline constexpr const char* kCorpusColumns = "\trange\tdp";
void write_word_table(TextSink& out, const FrequencyList& list, std::uint64_t tokens, WordDecoder& words,
                      const CorpusContent* corpus = nullptr);

}  // namespace wrdfrq::report
