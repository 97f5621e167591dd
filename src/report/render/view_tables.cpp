#include "report/render/view_tables.h"

#include "report/figures/number_format.h"
#include "report/render/word_table.h"

namespace wrdfrq::report {

namespace {

bool is_wide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

std::string ngram_table_name(std::size_t n) { return "wrdfrq-report-ngrams-" + std::to_string(n) + ".tsv"; }

std::size_t display_cells(std::string_view utf8) {
  std::size_t cells = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    cells += is_wide(c) ? 2 : 1;
    i += length;
  }
  return cells;
}

std::string keep_end_within(std::string text, std::size_t most_cells) {
  while (display_cells(text) > most_cells) {
    std::size_t cut = 1;
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
    text.erase(0, cut);
  }
  return text;
}

void append_kwic_line(std::string& out, std::string_view left, std::size_t width, std::string_view node,
                      std::string_view right) {
  const std::size_t cells = display_cells(left);
  if (cells < width) out.append(width - cells, ' ');
  out += left;
  out += ' ';
  out += node;
  out += ' ';
  out += right;
  out += '\n';
}

void append_kwic_row(std::string& out, std::uint64_t position, std::uint64_t line, std::string_view left,
                     std::string_view node, std::string_view right) {
  append_count(out, position);
  out += '\t';
  append_count(out, line);
  for (std::string_view field : {left, node, right}) {
    out += '\t';
    out += field;
  }
}

void append_ngram_row(std::string& out, std::uint64_t rank, std::string_view ngram, std::uint32_t count,
                      std::uint64_t instances, const Dispersion& spread) {
  append_count(out, rank);
  out += '\t';
  out += ngram;
  out += '\t';
  append_count(out, count);
  out += '\t';
  append_ratio(out, Wide{count} * 1000000, instances, 2);
  out += '\t';
  append_count(out, spread.range);
  append_optional_figure(out, spread.dp);
}

void append_collocate_row(std::string& out, std::string_view collocate, const CollocateCounts& counts,
                          const Association& measures) {
  out += collocate;
  for (std::uint64_t count : {counts.observed, counts.left, counts.right, counts.frequency}) {
    out += '\t';
    append_count(out, count);
  }
  for (double figure : {measures.expected, measures.mi, measures.t_score, measures.log_dice, measures.log_likelihood}) {
    out += '\t';
    append_rounded(out, figure, 4);
  }
}

}  // namespace wrdfrq::report
