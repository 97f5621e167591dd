// Everything a run reports on, gathered for the summary on standard output
// and for the page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/figures/corpus_figures.h"
#include "report/figures/keywords.h"
#include "report/figures/list_figures.h"
#include "report/figures/number_format.h"
#include "report/lists/frequency_list.h"
#include "report/lists/word_display.h"
#include "report/selection/list_selection.h"

namespace wrdfrq::report {

struct ReportedList {
  const FrequencyList* list = nullptr;
  std::string name;  // the path as given
  WordEncoding encoding = WordEncoding::utf8;
  ListFigures figures;
  ListSelection selection;
};

struct ReportContent {
  ReportedList here;
  std::optional<ReportedList> reference;  // with --compare
  const KeywordComparison* keywords = nullptr;
  const CorpusFigures* corpus = nullptr;  // the words table beside the list, when it is the list's
};

// The lines the words table adds to the summary.
std::vector<std::pair<std::string, std::string>> corpus_summary_lines(const CorpusFigures& corpus, Digits digits);

// A list is called unsegmented when at least this share of its tokens are
// words of kLongWordCharacters or more CJK characters or fill the 50-byte
// field: the "words" of a text without blanks between its words.
inline constexpr int kUnsegmentedPercent = 30;
bool looks_unsegmented(const ReportedList& list);
// The text said on standard error and on the page, without markup.
std::string unsegmented_message(const ReportedList& list);

// The summary as name and value, in the order shown on standard output
// (plain digits) and on the page (grouped digits).
std::vector<std::pair<std::string, std::string>> report_summary_lines(const ReportContent& content,
                                                                      Digits digits);
// "12 tokens, 3 types left out".
std::string left_out_text(const ListSelection& selection, Digits digits);
// The keyword lines of the summary (with --compare).
std::vector<std::pair<std::string, std::string>> keyword_summary_lines(const ReportContent& content);

// How many of the most significant words of each direction the summary
// and the page show.
inline constexpr std::size_t kSummaryKeywords = 10;
inline constexpr std::size_t kPageKeywords = 50;

// The rows of one direction ('+' or '-') with G2 above the significance
// mark, most significant first, at most `limit`.
std::vector<const KeywordRow*> significant_keywords(const KeywordComparison& keywords, char wanted,
                                                   std::size_t limit);
std::size_t count_significant(const KeywordComparison& keywords, char wanted);

}  // namespace wrdfrq::report
