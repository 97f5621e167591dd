/*
 * Turns each compared word into one tab-separated line and hands it to the sink, in the order the
 * comparison gives. The cells must follow the header's column order, and both branches for missing
 * tokens must yield the same number of cells. The line buffer is shared by all rows and refilled
 * for each.
 */
#include "report/render/keyword_table.h"

#include "report/figures/number_format.h"

namespace wrdfrq::report {

void write_keyword_table(TableSink& out, const KeywordComparison& keywords) {
  const std::uint64_t here_tokens = keywords.here_tokens(), reference_tokens = keywords.reference_tokens();
  std::string line;
  // Widened before multiplying, since a 32-bit product would overflow from a count of 4295 on. 5
  // occurrences in 200000 tokens give 25.00; an empty list gives 0.00 instead of a division by
  // zero.
  auto per_million = [&](std::uint32_t count, std::uint64_t tokens) {
    if (tokens == 0)
      line += "0.00";
    else
      append_ratio(line, Wide{count} * 1000000, tokens, 2);
  };
  for (const KeywordRow& row : keywords.rows()) {
    line.clear();
    keywords.append_plain(row, line);
    line += '\t';
    append_count(line, row.a);
    line += '\t';
    per_million(row.a, here_tokens);
    line += '\t';
    append_count(line, row.b);
    line += '\t';
    per_million(row.b, reference_tokens);
    line += '\t';
    append_rounded(line, row.g2, 4);
    line += '\t';
    if (here_tokens > 0 && reference_tokens > 0)
      append_rounded(line, log_ratio(row.a, row.b, here_tokens, reference_tokens), 4);
    else
      line += "none";
    line += '\t';
    line += direction(row.a, row.b, here_tokens, reference_tokens);
    line += '\t';
    append_p_value(line, keywords.p_value(row));
    line += '\t';
    line += significance_name(keywords.significance(row));
    line += '\t';
    if (here_tokens > 0 && reference_tokens > 0) {
      const LogRatioInterval interval = log_ratio_interval(row.a, row.b, here_tokens, reference_tokens);
      append_rounded(line, interval.low, 4);
      line += '\t';
      append_rounded(line, interval.high, 4);
      line += '\t';
      append_rounded(line, percent_difference(row.a, row.b, here_tokens, reference_tokens), 4);
      line += '\t';
      append_rounded(line, bayes_information_criterion(row.g2, here_tokens, reference_tokens), 4);
    } else {
      // Four cells, as in the other branch, so the row keeps its 14 columns.
      line += "none\tnone\tnone\tnone";
    }
    out.add_row(line);
  }
}

}  // namespace wrdfrq::report
