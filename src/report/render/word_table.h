// "wrdfrq-report.tsv": the whole list, for scripts, and its workbook
// "wrdfrq-report.xlsx" for spreadsheets. One row per readable word in list
// order after the header; tab-separated, LF line ends, no quoting (a word
// never holds a tab or a line end: those are escaped as on the page), plain
// digits and "." as the decimal point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/lists/frequency_list.h"
#include "report/lists/list_formats.h"
#include "report/lists/word_display.h"
#include "report/render/report_content.h"
#include "report/render/typed_table.h"

namespace wrdfrq::report {

// kWordTableName and kWordTableHeader are in report/lists/list_formats.h,
// which reads the table back as a list; the layout here is built on them.
inline constexpr CellKind kWordTableKinds[] = {CellKind::number, CellKind::text,   CellKind::number,
                                               CellKind::number, CellKind::number, CellKind::number};
inline constexpr TableLayout kWordTable{"list", kWordTableHeader, kWordTableKinds};
static_assert(kWordTable.consistent());

// With several texts, the columns `range` and `dp` follow, both figures.
inline constexpr const char* kCorpusColumns = "\trange\tdp";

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
// exactly; `tokens` is the sum of the list's readable counts. With several
// texts, range and DP (4 decimals) follow: the table's layout is then
// WordTableLayout(kCorpusColumns).
void write_word_table(TableSink& out, const FrequencyList& list, std::uint64_t tokens, WordDecoder& words,
                      const CorpusContent* corpus = nullptr);

}  // namespace wrdfrq::report
