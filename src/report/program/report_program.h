// wrdfrq-report: reads "wrdfrq.txt" (in the current directory, or the
// directory or file given as the argument), prints the summary and writes
// beside the list the page "wrdfrq-report.html", the table of the whole
// list "wrdfrq-report.tsv" and, with --compare, the keyword table
// "wrdfrq-report-keywords.tsv"; each table with its workbook beside it
// (".xlsx").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "report/figures/keyword_statistics.h"
#include "report/render/output_files.h"

namespace wrdfrq::report {

inline constexpr const char* kProgramName = "wrdfrq-report";  // in its messages
inline constexpr const char* kListName = "wrdfrq.txt";
inline constexpr const char* kPageName = "wrdfrq-report.html";

inline constexpr int kExitDone = 0;
inline constexpr int kExitNotWritten = 1;  // a file could not be written, or memory ran out
inline constexpr int kExitBadInput = 2;

// The views of the text that replace the plain report.
enum class ReportMode { plain, kwic, ngrams, collocates };
enum class KwicOrder { position, left, right };

struct ReportOptions {
  bool help = false, version = false, words_only = false;
  std::optional<std::string> reference;  // --compare REFERENCE
  std::optional<std::string> list;       // DIRECTORY or LIST
  std::vector<std::string> more_lists;   // the texts after the first, described with it as one corpus
  std::optional<std::string> encoding, reference_encoding;  // --encoding, --ref-encoding
  // --min-count K: the keywords' (kDefaultMinimumCount), the n-grams' or
  // the collocates' (their own defaults).
  std::optional<std::uint64_t> min_count;
  double alpha = kDefaultAlpha;          // --alpha A
  std::optional<std::string> text_base;  // --text BASE: the run's base-name table
  ReportMode mode = ReportMode::plain;
  std::string node;                      // --kwic WORD, --collocates WORD
  std::size_t context = 5;               // --context N
  KwicOrder order = KwicOrder::position; // --sort
  std::size_t ngram_length = 0;          // --ngrams N
  std::size_t span_left = 5, span_right = 5;  // --span L:R
};

// How the report walks a run's words table, and the memory the
// concordance takes before it turns to temporary files; tests choose, and
// make the bounds small to take a large text's way on a small one.
struct ViewLimits {
  std::size_t kwic_memory_bytes = std::size_t{128} << 20;  // its lines, and their sort while they fit
  std::size_t kwic_sort_bytes = std::size_t{64} << 20;     // the runs of the sort past that
  // The words table walked in this many ranges side by side (0: as many as
  // suit the table; 1: in one stream, the old way).
  unsigned corpus_ranges = 0;
  // The lines holding the concordance's word kept in memory while the
  // ranges are walked; past it the ranges ahead of the one handed on wait.
  std::size_t kept_lines_bytes = std::size_t{64} << 20;
};

struct OptionReading {
  ReportOptions options;
  std::string error;  // empty when the arguments are good
};
OptionReading read_options(const std::vector<std::string>& arguments);

// The list file for a directory or a list argument (none: the current
// directory).
std::string list_path(const std::optional<std::string>& argument);
// A file beside the list.
std::string beside(const std::string& list, const std::string& name);

// The program, given its arguments (without the program name); files are
// written through `host`.
int run_report(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
               OutputHost& host = posix_output_host(), const ViewLimits& limits = {});

}  // namespace wrdfrq::report
