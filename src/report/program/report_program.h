// wrdfrq-report: reads "wrdfrq.txt" (in the current directory, or the
// directory or file given as the argument), prints the summary and writes
// beside the list the page "wrdfrq-report.html", the table of the whole
// list "wrdfrq-report.tsv" and, with --compare, the keyword table
// "wrdfrq-report-keywords.tsv"; each table with its workbook beside it
// (".xlsx").
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "report/figures/keyword_statistics.h"
#include "report/render/output_files.h"

namespace wrdfrq::report {

inline constexpr const char* kListName = "wrdfrq.txt";
inline constexpr const char* kPageName = "wrdfrq-report.html";

inline constexpr int kExitDone = 0;
inline constexpr int kExitNotWritten = 1;  // a file could not be written, or memory ran out
inline constexpr int kExitBadInput = 2;

struct ReportOptions {
  bool help = false, version = false, words_only = false;
  std::optional<std::string> reference;  // --compare REFERENCE
  std::optional<std::string> list;       // DIRECTORY or LIST
  std::vector<std::string> more_lists;   // the texts after the first, described with it as one corpus
  std::optional<std::string> encoding, reference_encoding;  // --encoding, --ref-encoding
  std::uint64_t min_count = kDefaultMinimumCount;  // --min-count K
  double alpha = kDefaultAlpha;                    // --alpha A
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
               OutputHost& host = posix_output_host());

}  // namespace wrdfrq::report
