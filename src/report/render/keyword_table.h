// "wrdfrq-report-keywords.tsv" and its workbook "wrdfrq-report-keywords.xlsx":
// every word of the two lists compared, G2 descending, as KeywordComparison
// orders them; tab-separated, LF line ends, plain digits and "." as the
// decimal point, as the word table.
#pragma once

#include "report/figures/keywords.h"
#include "report/render/typed_table.h"

namespace wrdfrq::report {

inline constexpr const char* kKeywordTableName = "wrdfrq-report-keywords.tsv";
inline constexpr const char* kKeywordTableHeader =
    "word\tcount\tper_million\tref_count\tref_per_million\tlog_likelihood\tlog_ratio\tdirection"
    "\tp_value\tsignificant\tlog_ratio_low\tlog_ratio_high\tpercent_diff\tbic\n";
// The figures from log_ratio on are "none" when a list has no tokens: a
// text cell in its column. p_value is in scientific notation, a number all
// the same; significant is "yes", "no" or "untested".
inline constexpr CellKind kKeywordTableKinds[] = {
    CellKind::text,   CellKind::number, CellKind::number, CellKind::number, CellKind::number,
    CellKind::number, CellKind::number, CellKind::text,   CellKind::number, CellKind::text,
    CellKind::number, CellKind::number, CellKind::number, CellKind::number};
inline constexpr TableLayout kKeywordTable{"keywords", kKeywordTableHeader, kKeywordTableKinds};
static_assert(kKeywordTable.consistent());

void write_keyword_table(TableSink& out, const KeywordComparison& keywords);

}  // namespace wrdfrq::report
