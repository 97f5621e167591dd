// Everything a run reports on, gathered for the summary on standard output
// and for the page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/figures/corpus_figures.h"
#include "report/figures/dispersion.h"
#include "report/figures/keywords.h"
#include "report/figures/list_figures.h"
#include "report/figures/number_format.h"
#include "report/lists/frequency_list.h"
#include "report/lists/text_corpus.h"
#include "report/lists/word_display.h"
#include "report/selection/list_selection.h"

namespace wrdfrq::report {

struct ReportedList {
  const FrequencyList* list = nullptr;
  std::string name;  // the path as given
  WordEncoding encoding = WordEncoding::utf8;
  ListFigures figures;
  ListSelection selection;
  std::string format = "fixed-width list";  // as detected
  std::string encoding_name = {};           // as settled; empty: the name of `encoding`
};

// With several texts: the corpus and each text's name and tokens (among
// the words reported); the texts are the parts of a word's dispersion.
struct TextsContent {
  const TextCorpus* corpus = nullptr;
  std::vector<std::string> names;
  std::vector<std::uint64_t> tokens;
  std::size_t recounted = 0;  // the texts' "******" words counted in their words tables
  Dispersion of(const ListEntry& entry) const { return dispersion(corpus->counts_of(entry), tokens); }
};

struct ReportContent {
  const TextsContent* texts = nullptr;  // several texts as one
  ReportedList here;
  std::optional<ReportedList> reference;  // with --compare
  const KeywordComparison* keywords = nullptr;
  const CorpusFigures* corpus = nullptr;  // the words table beside the list, when it is the list's
  std::size_t reference_recounted = 0;    // the reference's "******" words counted in its words table
};

// The lines the words table adds to the summary.
std::vector<std::pair<std::string, std::string>> corpus_summary_lines(const CorpusFigures& corpus, Digits digits);

// A list is called unsegmented when at least this share of the CJK
// characters of its tokens stand in words of kLongWordCharacters or more
// CJK characters: the "words" of a text without blanks between its words,
// however much text in other scripts stands beside them.
inline constexpr int kUnsegmentedPercent = 30;
bool looks_unsegmented(const ReportedList& list);
// The encoding the list was read in: "UTF-8", "GB18030", "Big5", "bytes" or
// the name given.
std::string encoding_text(const ReportedList& list);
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

// The rows of one direction ('+' or '-') significant after the correction
// for the words tested, most significant first, at most `limit`.
std::vector<const KeywordRow*> significant_keywords(const KeywordComparison& keywords, char wanted,
                                                   std::size_t limit);
std::size_t count_significant(const KeywordComparison& keywords, char wanted);
// The tested rows of one direction with p < alpha, without correction.
std::size_t count_uncorrected(const KeywordComparison& keywords, char wanted);
// "keywords more frequent here, significant after correction" and the
// other three names.
std::string keyword_count_name(char wanted, bool corrected, double alpha);
// "the, of (count too large for the list)": the words counted ****** in
// either list.
std::string left_out_of_comparison_text(const KeywordComparison& keywords);
// Alpha without trailing zeros: "0.05".
std::string keyword_alpha_text(double alpha);

}  // namespace wrdfrq::report
