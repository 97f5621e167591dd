// The views of the text that replace the plain report: the concordance
// (--kwic), the n-gram list (--ngrams) and the collocates (--collocates).
// Each reads the words table beside the list with its line ends, checks
// that it is the list's, and writes its own file beside the list (and no
// page, no word table); standard output shows the view or its top.
#pragma once

#include <ostream>
#include <string>

#include "report/lists/frequency_list.h"
#include "report/program/report_program.h"
#include "report/render/output_files.h"

namespace wrdfrq::report {

int run_view(const ReportOptions& options, const std::string& list_file, FrequencyList& list, std::ostream& out,
             std::ostream& err, OutputHost& host, const ViewLimits& limits = {});

}  // namespace wrdfrq::report
