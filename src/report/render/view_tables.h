// The views' lines and rows: the concordance aligned in display cells on
// standard output and its table's rows, the n-gram and collocate rows (the
// same on standard output and in their tables). Each table is written as a
// TSV file and its workbook (report/render/typed_table.h); rows are
// tab-separated as the list's table, without a line end, words shown with
// its escapes, figures with 4 decimals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/figures/association.h"
#include "report/figures/dispersion.h"
#include "report/render/typed_table.h"

namespace wrdfrq::report {

inline constexpr const char* kKwicTableName = "wrdfrq-report-kwic.tsv";
inline constexpr const char* kKwicHeader = "position\tline\tleft\tnode\tright\n";
inline constexpr const char* kNgramHeader = "rank\tngram\tcount\tper_million\trange\tdp\n";
inline constexpr const char* kCollocateTableName = "wrdfrq-report-collocates.tsv";
inline constexpr const char* kCollocateHeader =
    "collocate\tcount\tleft\tright\tfrequency\texpected\tmi\tt_score\tlog_dice\tlog_likelihood\n";
inline constexpr CellKind kKwicKinds[] = {CellKind::number, CellKind::number, CellKind::text, CellKind::text,
                                          CellKind::text};
inline constexpr TableLayout kKwicTable{"concordance", kKwicHeader, kKwicKinds};
static_assert(kKwicTable.consistent());
inline constexpr CellKind kNgramKinds[] = {CellKind::number, CellKind::text,   CellKind::number,
                                           CellKind::number, CellKind::number, CellKind::number};
inline constexpr TableLayout kNgramTable{"ngrams", kNgramHeader, kNgramKinds};
static_assert(kNgramTable.consistent());
inline constexpr CellKind kCollocateKinds[] = {CellKind::text,   CellKind::number, CellKind::number, CellKind::number,
                                               CellKind::number, CellKind::number, CellKind::number, CellKind::number,
                                               CellKind::number, CellKind::number};
inline constexpr TableLayout kCollocateTable{"collocates", kCollocateHeader, kCollocateKinds};
static_assert(kCollocateTable.consistent());
inline constexpr std::size_t kTopShown = 20;
// A left context takes at most this many display cells per token of context.
inline constexpr std::size_t kCellsPerContextToken = 12;

std::string ngram_table_name(std::size_t n);

// Display cells of UTF-8 text in a terminal (terminal_cells: East Asian
// wide and fullwidth characters 2, joining marks 0, others 1).
std::size_t display_cells(std::string_view utf8);
// terminal_cells (src/unicode/character_rules.h), plane 0 from a table made once.
int terminal_cells_memo(char32_t code_point);
// The end of `text` that fits in `most_cells` (whole characters, each with
// the marks that join it).
std::string keep_end_within(std::string text, std::size_t most_cells);

// A concordance line: the left context right-aligned in `width` cells, the
// node between two blanks, the right context.
void append_kwic_line(std::string& out, std::string_view left, std::size_t width, std::string_view node,
                      std::string_view right);
void append_kwic_row(std::string& out, std::uint64_t position, std::uint64_t line, std::string_view left,
                     std::string_view node, std::string_view right);

void append_ngram_row(std::string& out, std::uint64_t rank, std::string_view ngram, std::uint32_t count,
                      std::uint64_t instances, const Dispersion& spread);

struct CollocateCounts {
  std::uint64_t observed = 0, left = 0, right = 0, frequency = 0;
};
void append_collocate_row(std::string& out, std::string_view collocate, const CollocateCounts& counts,
                          const Association& measures);

}  // namespace wrdfrq::report
