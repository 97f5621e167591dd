#include "report/render/word_table.h"

#include "report/figures/number_format.h"

namespace wrdfrq::report {

void write_word_table(TextSink& out, const FrequencyList& list, std::uint64_t tokens, WordDecoder& words,
                      const CorpusContent* corpus) {
  std::string_view header(kWordTableHeader);
  if (corpus == nullptr) {
    out.append(header);
  } else {
    header.remove_suffix(1);
    out.append(header);
    out.append(kCorpusColumns);
    out.append("\n");
  }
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
    line += '\n';
    out.append(line);
  }
}

}  // namespace wrdfrq::report
