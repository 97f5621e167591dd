// wrdfrq-report: reads "wrdfrq.txt" (in the current directory, or the
// directory or file given as the one argument), prints the summary and
// writes "wrdfrq-report.html" beside the list.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wrdfrq::report {

inline constexpr const char* kListName = "wrdfrq.txt";
inline constexpr const char* kPageName = "wrdfrq-report.html";

inline constexpr int kExitDone = 0;
inline constexpr int kExitPageNotWritten = 1;
inline constexpr int kExitBadInput = 2;

struct ReportPaths {
  std::string list;
  std::string page;
};

// The list and the page for the program's argument, if any.
ReportPaths resolve_paths(const std::optional<std::string>& argument);

// Writes the whole file; on failure returns the error number and leaves no
// partial file behind.
int write_whole_file(const std::string& path, const std::string& content);

// The program, given its arguments (without the program name).
int run_report(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace wrdfrq::report
