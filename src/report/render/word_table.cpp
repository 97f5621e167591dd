/*
 * Turns a frequency list into tab-separated rows and builds the header and column kinds that go
 * with them. word_table_columns and write_word_table choose the extra columns by the same test,
 * corpus before texts, so both must be given the same pointers or header and rows disagree. One
 * string is reused for all rows and reaches the sink without a line end.
 */
#include "report/render/word_table.h"

#include <iterator>

#include "report/figures/number_format.h"

namespace wrdfrq::report {

std::string_view word_table_columns(const CorpusFigures* corpus, const TextsContent* texts) {
  if (corpus != nullptr) return kDispersionColumns;
  return texts != nullptr ? kTextsColumns : "";
}

WordTableLayout::WordTableLayout(std::string_view more_columns)
    : kinds_(std::begin(kWordTableKinds), std::end(kWordTableKinds)) {
  std::string_view header(kWordTableHeader);
  header.remove_suffix(1);  // its line end
  header_.assign(header);
  header_ += more_columns;
  header_ += '\n';
  // Each added name follows a tab, so the tabs count the columns: "\trange\tdp" adds two number
  // kinds.
  for (char c : more_columns)
    if (c == '\t') kinds_.push_back(CellKind::number);
  // Set last: the layout points into header_ and kinds_, whose storage may move while they grow.
  layout_ = {kWordTable.sheet, header_, kinds_};
}

void append_optional_figure(std::string& line, const std::optional<double>& figure) {
  line += '\t';
  if (figure) append_rounded(line, *figure, 4);
}

void write_word_table(TableSink& out, const FrequencyList& list, std::uint64_t tokens, WordDecoder& words,
                      const CorpusFigures* corpus, const TextsContent* texts) {
  std::string line;
  std::uint64_t rank = 0, cumulative = 0;
  for (const ListEntry& entry : list.entries()) {
    cumulative += entry.count;
    line.clear();
    append_count(line, ++rank);
    line += '\t';
    words.append_plain(list.word(entry), line);
    line += '\t';
    append_count(line, entry.count);
    line += '\t';
    // Multiplied before dividing: 3 of 2,000 tokens is 3,000,000 / 2,000 = 1500.00 per million.
    append_ratio(line, Wide{entry.count} * 1000000, tokens, 2);
    line += '\t';
    append_ratio(line, Wide{entry.count} * 100, tokens, 4);
    line += '\t';
    append_ratio(line, Wide{cumulative} * 100, tokens, 4);
    if (corpus != nullptr) {
      // A word without a dispersion takes a default one, so its row keeps all the header's
      // columns.
      const Dispersion dispersion = corpus->dispersion_of(list.word(entry)).value_or(Dispersion{});
      line += '\t';
      append_count(line, dispersion.range);
      append_optional_figure(line, dispersion.dp);
      append_optional_figure(line, dispersion.dp_norm);
      append_optional_figure(line, dispersion.juilland_d);
    } else if (texts != nullptr) {
      const Dispersion spread = texts->of(entry);
      line += '\t';
      append_count(line, spread.range);
      append_optional_figure(line, spread.dp);
    }
    out.add_row(line);
  }
}

}  // namespace wrdfrq::report
