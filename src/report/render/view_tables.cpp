/*
 * Measures text in terminal cells and builds the lines and rows of the concordance, n-gram and
 * collocate tables. Widths come from decoding UTF-8 one code point at a time and looking each one
 * up, in a table below 0x10000 and by direct call above. The append functions add to the caller's
 * string without clearing it; row builders leave off the line end, which a sink such as TsvTable
 * supplies.
 */
#include "report/render/view_tables.h"

#include <cstdint>
#include <vector>

#include "report/figures/number_format.h"
#include "report/render/word_table.h"
#include "unicode/character_rules.h"

namespace wrdfrq::report {

std::string ngram_table_name(std::size_t n) { return "wrdfrq-report-ngrams-" + std::to_string(n) + ".tsv"; }

namespace {

// The code point of UTF-8 text at `at`, which moves past it.
char32_t next_code_point(std::string_view utf8, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(utf8[at]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The mask strips the length bits from the lead byte: for 0xC3 0xA9 it keeps 0x03, and the next
  // byte's 0x29 joins it to give 0xE9.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length && at + k < utf8.size(); ++k)
    c = (c << 6) | (static_cast<unsigned char>(utf8[at + k]) & 0x3F);
  // A sequence cut short by the end of the text must not carry the offset past it: keep_end_within
  // hands it to substr, which throws beyond the size.
  at = std::min(at + length, utf8.size());
  return c;
}

// The cells of the Basic Multilingual Plane, where nearly every character
// of a concordance lies, looked up once from the tables.
const std::uint8_t* plane0_cells() {
  static const std::vector<std::uint8_t> plane0 = [] {
    std::vector<std::uint8_t> cells(0x10000);
    for (char32_t c = 0; c < 0x10000; ++c) cells[c] = static_cast<std::uint8_t>(terminal_cells(c));
    return cells;
  }();
  return plane0.data();
}

int cells_of(const std::uint8_t* plane0, char32_t cp) { return cp < 0x10000 ? plane0[cp] : terminal_cells(cp); }

}  // namespace

int terminal_cells_memo(char32_t cp) { return cells_of(plane0_cells(), cp); }

std::size_t display_cells(std::string_view utf8) {
  const std::uint8_t* plane0 = plane0_cells();
  std::size_t cells = 0;
  for (std::size_t at = 0; at < utf8.size();)
    cells += static_cast<std::size_t>(cells_of(plane0, next_code_point(utf8, at)));
  return cells;
}

// Drops characters from the front until the rest fits: "abcde" within 3 cells gives "cde".
// Dropping a two-cell character can leave the result a cell short of the limit.
std::string keep_end_within(std::string text, std::size_t most_cells) {
  const std::uint8_t* plane0 = plane0_cells();
  std::size_t cells = display_cells(text), cut = 0;
  // A character goes with the marks that join it, so that none is left
  // to join the blank before it.
  while (cells > most_cells && cut < text.size()) {
    cells -= static_cast<std::size_t>(cells_of(plane0, next_code_point(text, cut)));
    for (std::size_t next = cut; next < text.size() && cells_of(plane0, next_code_point(text, next)) == 0;)
      cut = next;
  }
  return text.substr(cut);
}

// Pads by cells, not bytes, so that nodes line up. A left context wider than `width` is not cut
// here and shifts its node right.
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
  // Occurrences per million instances, widened before multiplying: a count of 5000 gives
  // 5,000,000,000, too large for 32 bits.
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
  // The order of these two lists is the column order, which the table's header must match.
  for (double figure : {measures.expected, measures.mi, measures.t_score, measures.log_dice, measures.log_likelihood}) {
    out += '\t';
    append_rounded(out, figure, 4);
  }
}

}  // namespace wrdfrq::report
