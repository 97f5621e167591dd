#include "report/render/word_table.h"

#include <iterator>

#include "report/figures/number_format.h"

namespace wrdfrq::report {

WordTableLayout::WordTableLayout(std::string_view more_columns)
    : kinds_(std::begin(kWordTableKinds), std::end(kWordTableKinds)) {
  std::string_view header(kWordTableHeader);
  header.remove_suffix(1);  // its line end
  header_.assign(header);
  header_ += more_columns;
  header_ += '\n';
  for (char c : more_columns)
    if (c == '\t') kinds_.push_back(CellKind::number);
  layout_ = {kWordTable.sheet, header_, kinds_};
}

void write_word_table(TableSink& out, const FrequencyList& list, std::uint64_t tokens, WordDecoder& words,
                      const CorpusContent* corpus) {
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
    append_ratio(line, Wide{entry.count} * 1000000, tokens, 2);
    line += '\t';
    append_ratio(line, Wide{entry.count} * 100, tokens, 4);
    line += '\t';
    append_ratio(line, Wide{cumulative} * 100, tokens, 4);
    if (corpus != nullptr) {
      const Dispersion spread = corpus->of(entry);
      line += '\t';
      append_count(line, spread.range);
      line += '\t';
      append_rounded(line, spread.dp, 4);
    }
    out.add_row(line);
  }
}

}  // namespace wrdfrq::report
