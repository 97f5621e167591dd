// The views of the text that replace the plain report: the concordance
// (--kwic), the n-gram list (--ngrams) and the collocates (--collocates).
// Each reads the words table beside the list with its line ends, checks
// that it is the list's, and writes its own file beside the list (and no
// page, no word table); standard output shows the view or its top.
#pragma once

#include <ostream>
#include <string>

#include "report/lists/frequency_list.h"
#include "report/render/output_files.h"
#include "report/program/report_program.h"
#include "report/lists/word_display.h"

namespace wrdfrq::report {

inline constexpr const char* kKwicTableName = "wrdfrq-report-kwic.tsv";
inline constexpr const char* kKwicHeader = "position\tline\tleft\tnode\tright\n";
inline constexpr const char* kNgramHeader = "rank\tngram\tcount\tper_million\trange\tdp\n";
inline constexpr const char* kCollocateTableName = "wrdfrq-report-collocates.tsv";
inline constexpr const char* kCollocateHeader =
    "collocate\tcount\tleft\tright\tfrequency\texpected\tmi\tt_score\tlog_dice\tlog_likelihood\n";
inline constexpr std::size_t kTopShown = 20;
// A left context takes at most this many display cells per token of context.
inline constexpr std::size_t kCellsPerContextToken = 12;

std::string ngram_table_name(std::size_t n);

// WORD as typed (UTF-8) in the list's encoding, compared as the list
// compares: in a list of GB18030 converted, in a list shown as bytes its
// \xNN escapes read back; cut to 50 bytes. False when it cannot be written
// in the list's encoding.
bool word_in_list_encoding(const std::string& typed, WordEncoding encoding, std::string& bytes);

// Display cells of UTF-8 text in a terminal: East Asian wide and
// fullwidth characters take 2, others 1.
std::size_t display_cells(std::string_view utf8);

int run_view(const ReportOptions& options, const std::string& list_file, FrequencyList& list, std::ostream& out,
             std::ostream& err, OutputHost& host);

}  // namespace wrdfrq::report
