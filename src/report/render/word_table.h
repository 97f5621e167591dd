// "wrdfrq-report.tsv": the whole list, for scripts, and its workbook
// "wrdfrq-report.xlsx" for spreadsheets. One row per readable word in list
// order after the header; tab-separated, LF line ends, no quoting (a word
// never holds a tab or a line end: those are escaped as on the page), plain
// digits and "." as the decimal point. Each word's dispersion may follow:
// with the words table beside the list, over the parts of the text (range,
// DP, DP_norm and Juilland's D, 4 decimals, empty where there is none);
// with several texts, over the texts (range and DP).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/figures/corpus_figures.h"
#include "report/lists/frequency_list.h"
#include "report/lists/list_formats.h"
#include "report/lists/word_display.h"
#include "report/render/report_content.h"
#include "report/render/typed_table.h"

namespace wrdfrq::report {

// kWordTableName and kWordTableHeader are in report/lists/list_formats.h,
// which reads the table back as a list; the layouts here are built on them.
inline constexpr CellKind kWordTableKinds[] = {CellKind::number, CellKind::text,   CellKind::number,
                                               CellKind::number, CellKind::number, CellKind::number};
inline constexpr TableLayout kWordTable{"list", kWordTableHeader, kWordTableKinds};
static_assert(kWordTable.consistent());

// The figure columns after the list's: over the parts of the text (the
// words table beside the list), or over the texts of several.
inline constexpr const char* kDispersionColumns = "\trange\tdp\tdp_norm\tjuilland_d";
inline constexpr const char* kTextsColumns = "\trange\tdp";
// Those of a run: at most one of the two is given.
std::string_view word_table_columns(const CorpusFigures* corpus, const TextsContent* texts);

// The word table's layout for one run: kWordTable's columns, then the
// figure columns `more_columns` names (each after a tab), if any.
class WordTableLayout {
 public:
  explicit WordTableLayout(std::string_view more_columns = {});
  WordTableLayout(const WordTableLayout&) = delete;  // the layout points into it
  WordTableLayout& operator=(const WordTableLayout&) = delete;
  const TableLayout& layout() const { return layout_; }

 private:
  std::string header_;
  std::vector<CellKind> kinds_;
  TableLayout layout_;
};

// per_million with 2 decimals, the percentages with 4, each rounded
// exactly; `tokens` is the sum of the list's readable counts. The columns
// after them are word_table_columns(corpus, texts).
void write_word_table(TableSink& out, const FrequencyList& list, std::uint64_t tokens, WordDecoder& words,
                      const CorpusFigures* corpus = nullptr, const TextsContent* texts = nullptr);

// "\t" and the figure with 4 decimals, or "\t" alone.
void append_optional_figure(std::string& line, const std::optional<double>& figure);

}  // namespace wrdfrq::report
