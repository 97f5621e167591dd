// "wrdfrq-report.tsv": the whole list, for scripts, and its workbook
// "wrdfrq-report.xlsx" for spreadsheets. One row per readable word in list
// order after the header; tab-separated, LF line ends, no quoting (a word
// never holds a tab or a line end: those are escaped as on the page), plain
// digits and "." as the decimal point. With the words table beside the list,
// each word's dispersion follows: range, DP, DP_norm and Juilland's D, 4
// decimals, empty where there is none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "report/figures/corpus_figures.h"
#include "report/lists/frequency_list.h"
#include "report/lists/word_display.h"
#include "report/render/typed_table.h"

namespace wrdfrq::report {

inline constexpr const char* kWordTableName = "wrdfrq-report.tsv";
inline constexpr const char* kWordTableHeader = "rank\tword\tcount\tper_million\tpercent\tcumulative_percent\n";
inline constexpr const char* kDispersionHeader =
    "rank\tword\tcount\tper_million\tpercent\tcumulative_percent\trange\tdp\tdp_norm\tjuilland_d\n";
inline constexpr CellKind kWordTableKinds[] = {CellKind::number, CellKind::text,   CellKind::number,
                                               CellKind::number, CellKind::number, CellKind::number};
inline constexpr TableLayout kWordTable{"list", kWordTableHeader, kWordTableKinds};
static_assert(kWordTable.consistent());
inline constexpr CellKind kDispersionKinds[] = {CellKind::number, CellKind::text,   CellKind::number, CellKind::number,
                                                CellKind::number, CellKind::number, CellKind::number, CellKind::number,
                                                CellKind::number, CellKind::number};
inline constexpr TableLayout kDispersionWordTable{"list", kDispersionHeader, kDispersionKinds};
static_assert(kDispersionWordTable.consistent());

// The word table's layout: with the dispersion columns when there is a
// words table.
const TableLayout& word_table_layout(const CorpusFigures* corpus);

// per_million with 2 decimals, the percentages with 4, each rounded
// exactly; `tokens` is the sum of the list's readable counts.
void write_word_table(TableSink& out, const FrequencyList& list, std::uint64_t tokens, WordDecoder& words,
                      const CorpusFigures* corpus = nullptr);

// "\t" and the figure with 4 decimals, or "\t" alone.
void append_optional_figure(std::string& line, const std::optional<double>& figure);

}  // namespace wrdfrq::report
