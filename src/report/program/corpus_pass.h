// The plain report's one pass over the words table beside the list:
// whether the table is the list's (every listed word counted, the counts
// compared), the true counts of the words the list shows as "******", and
// the figures of report/figures/corpus_figures.h.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "files/host_files.h"
#include "report/figures/corpus_figures.h"
#include "report/lists/frequency_list.h"
#include "report/lists/word_display.h"

namespace wrdfrq::report {

struct CorpusRequest {
  std::string directory;                 // the list's
  std::optional<std::string> base_name;  // --text BASE
  WordEncoding encoding = WordEncoding::utf8;
  bool words_only = false;               // for choosing the plotted words
  FileSystem* files = nullptr;
  // The words table walked in this many ranges side by side (0: a few for
  // a long table; 1: as one stream, the old way, which tests compare with).
  unsigned ranges = 0;
};

struct CorpusReading {
  std::unique_ptr<CorpusFigures> figures;  // null: no words table, or `problem`
  std::string problem;                     // why the table is not used
};

// Reads the words table of `request.directory` for `list`; when it is the
// list's, the list's "******" words take their true counts.
CorpusReading read_corpus_figures(FrequencyList& list, const CorpusRequest& request);

}  // namespace wrdfrq::report
