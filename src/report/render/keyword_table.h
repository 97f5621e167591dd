// "wrdfrq-report-keywords.tsv": every word of the two lists compared, G2
// descending, as KeywordComparison orders them; tab-separated, LF line
// ends, plain digits and "." as the decimal point, as the word table.
#pragma once

#include "report/figures/keywords.h"
#include "report/render/output_files.h"

namespace wrdfrq::report {

inline constexpr const char* kKeywordTableName = "wrdfrq-report-keywords.tsv";
inline constexpr const char* kKeywordTableHeader =
    "word\tcount\tper_million\tref_count\tref_per_million\tlog_likelihood\tlog_ratio\tdirection"
    "\tp_value\tsignificant\tlog_ratio_low\tlog_ratio_high\tpercent_diff\tbic\n";

void write_keyword_table(TextSink& out, const KeywordComparison& keywords);

}  // namespace wrdfrq::report
