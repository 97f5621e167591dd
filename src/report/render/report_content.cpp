/*
 * Turns the figures of a run into plain strings: name and value pairs for the summary, and the
 * sentences and labels that report_page.cpp sets into HTML. None of these strings is escaped here,
 * so the page has to do that itself. report_summary_lines collects what is said of the list, its
 * texts and its words table, and keyword_summary_lines what is said of a comparison. The keyword
 * lines and the page's keyword tables take their rows and counts from the same walk over the
 * comparison's rows, which relies on their falling G2.
 */
#include "report/render/report_content.h"

namespace wrdfrq::report {

std::string left_out_text(const ListSelection& selection, Digits digits) {
  return format_count(selection.non_word_tokens, digits) + (selection.non_word_tokens == 1 ? " token, " : " tokens, ") +
         format_count(selection.non_word_types, digits) + (selection.non_word_types == 1 ? " type" : " types") +
         " left out";
}

namespace {

std::string top_keywords_text(const ReportContent& content, char wanted) {
  std::string text;
  for (const KeywordRow* row : significant_keywords(*content.keywords, wanted, kSummaryKeywords)) {
    if (!text.empty()) text += ", ";
    text += content.keywords->plain(*row) + " (G2 " + format_rounded(row->g2, 2) + ")";
  }
  return text.empty() ? "none" : text;
}

}  // namespace

std::string encoding_text(const ReportedList& list) {
  return list.encoding_name.empty() ? encoding_name(list.encoding) : list.encoding_name;
}

bool looks_unsegmented(const ReportedList& list) {
  const ListSelection& selection = list.selection;
  // The first test keeps out a list without CJK characters, for which the second would read 0 >= 0
  // and hold. The share is compared by multiplying, so no rounding enters: of 200 characters, 60
  // in long words give 6000 >= 6000 and the list counts as unsegmented, while 59 give 5900 and it
  // does not.
  return selection.cjk_characters > 0 &&
         selection.cjk_in_long_words * 100 >= kUnsegmentedPercent * selection.cjk_characters;
}

std::string unsegmented_message(const ReportedList& list) {
  // Call this after looks_unsegmented has held, which makes the divisor cjk_characters more than
  // 0. The text ends without a full stop because the page adds its own.
  return "the list \"" + list.name + "\" looks unsegmented: " +
         format_percent(list.selection.cjk_in_long_words, list.selection.cjk_characters, 1) +
         " of the CJK characters of its tokens stand in words of " + std::to_string(kLongWordCharacters) +
         " or more CJK characters. Segment the text with wrdfrq-segment"
         " (wrdfrq-segment [--chars] [INPUT [OUTPUT]]) and run wrdfrq on what it writes";
}

namespace {

// "1 word", "12 words".
std::string words_text(std::size_t count, Digits digits) {
  return format_count(count, digits) + (count == 1 ? " word" : " words");
}

}  // namespace

std::vector<std::pair<std::string, std::string>> report_summary_lines(const ReportContent& content,
                                                                      Digits digits) {
  auto lines = summary_lines(content.here.figures, digits);
  if (content.here.selection.words_only) lines.emplace_back("words only", left_out_text(content.here.selection, digits));
  lines.emplace_back("list format", content.here.format);
  lines.emplace_back("list encoding", encoding_text(content.here));
  if (content.texts != nullptr) {
    const TextsContent& texts = *content.texts;
    lines.emplace_back("texts", format_count(texts.names.size(), digits));
    // names and tokens run in parallel, one entry to a text, so both must have the same length.
    // The label counts from 1.
    for (std::size_t j = 0; j < texts.names.size(); ++j)
      lines.emplace_back("text " + std::to_string(j + 1),
                         texts.names[j] + " (" + format_count(texts.tokens[j], digits) + " tokens)");
    if (texts.recounted > 0)
      lines.emplace_back("recounted from words.dbf",
                         words_text(texts.recounted, digits));
  }
  if (content.corpus != nullptr)
    for (auto& line : corpus_summary_lines(*content.corpus, digits)) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::pair<std::string, std::string>> corpus_summary_lines(const CorpusFigures& corpus, Digits digits) {
  std::vector<std::pair<std::string, std::string>> lines;
  lines.emplace_back("tokens in words.dbf", format_count(corpus.tokens(), digits));
  if (corpus.recounted() > 0)
    lines.emplace_back("recounted from words.dbf",
                       words_text(corpus.recounted(), digits));
  std::string value = "none";  // no token
  if (corpus.mattr()) {
    value = format_rounded(*corpus.mattr(), 4, digits);
    // A corpus of exactly kMattrWindow tokens fills one window, so the remark is for shorter ones
    // only.
    if (corpus.tokens() < kMattrWindow) value += " (fewer tokens than one window: the type/token ratio)";
  }
  lines.emplace_back("MATTR (" + format_count(kMattrWindow, digits) + "-token windows)", value);
  return lines;
}

std::vector<std::pair<std::string, std::string>> keyword_summary_lines(const ReportContent& content) {
  std::vector<std::pair<std::string, std::string>> lines;
  // Without a reference or a comparison the result is empty, and a caller can append it without
  // asking first.
  if (!content.reference || content.keywords == nullptr) return lines;
  const ReportedList& reference = *content.reference;
  lines.emplace_back("reference", reference.name);
  lines.emplace_back("reference format", reference.format);
  lines.emplace_back("reference encoding", encoding_text(reference));
  lines.emplace_back("reference tokens", format_count(reference.figures.tokens, Digits::plain));
  lines.emplace_back("reference types", format_count(reference.figures.types, Digits::plain));
  if (content.reference_recounted > 0)
    lines.emplace_back("reference recounted from words.dbf",
                       words_text(content.reference_recounted, Digits::plain));
  if (reference.selection.words_only)
    lines.emplace_back("reference words only", left_out_text(reference.selection, Digits::plain));
  lines.emplace_back("keywords compared by",
                     content.keywords->by_bytes() ? "bytes (the two lists are not both text)" : "code points");
  if (!content.keywords->left_out().empty())
    lines.emplace_back("left out of the comparison", left_out_of_comparison_text(*content.keywords));
  for (char wanted : {'+', '-'}) {
    lines.emplace_back(keyword_count_name(wanted, true, content.keywords->testing().alpha),
                       format_count(count_significant(*content.keywords, wanted), Digits::plain));
    lines.emplace_back(keyword_count_name(wanted, false, content.keywords->testing().alpha),
                       format_count(count_uncorrected(*content.keywords, wanted), Digits::plain));
  }
  lines.emplace_back("top keywords more frequent here", top_keywords_text(content, '+'));
  lines.emplace_back("top keywords less frequent here", top_keywords_text(content, '-'));
  return lines;
}

namespace {

// Calls `take` for each tested row of the direction wanted with G2 above
// `bound`, in the rows' order, until it returns false. The rows are in
// falling G2: the walk ends at the first G2 at the bound.
template <class Take>
void walk_tested_above(const KeywordComparison& keywords, char wanted, double bound, Take&& take) {
  // G2 measures the size of a difference and not its direction, so both directions are mixed in
  // these rows. A row that is untested or of the other direction is passed over and does not end
  // the walk. Written as a negation, the bound test also stops at a G2 that is not a number.
  for (const KeywordRow& row : keywords.rows()) {
    if (!(row.g2 > bound)) break;
    if (keywords.testing().tests(row.a, row.b) && keywords.direction_of(row) == wanted && !take(row)) break;
  }
}

}  // namespace

std::vector<const KeywordRow*> significant_keywords(const KeywordComparison& keywords, char wanted,
                                                   std::size_t limit) {
  std::vector<const KeywordRow*> rows;
  // The callback adds a row before it looks at the limit, so without this return a limit of 0
  // would still give one row.
  if (limit == 0) return rows;
  walk_tested_above(keywords, wanted, keywords.testing().corrected_g2, [&](const KeywordRow& row) {
    // The pointers lead into the comparison's own rows, so the comparison must outlive the result.
    rows.push_back(&row);
    return rows.size() < limit;
  });
  return rows;
}

std::size_t count_significant(const KeywordComparison& keywords, char wanted) {
  std::size_t count = 0;
  // The callback's constant true lets the walk run down to the bound, so the count also takes in
  // rows beyond the number the summary or the page shows.
  walk_tested_above(keywords, wanted, keywords.testing().corrected_g2, [&](const KeywordRow&) { return ++count, true; });
  return count;
}

std::size_t count_uncorrected(const KeywordComparison& keywords, char wanted) {
  std::size_t count = 0;
  walk_tested_above(keywords, wanted, keywords.testing().uncorrected_g2, [&](const KeywordRow&) { return ++count, true; });
  return count;
}

std::string keyword_count_name(char wanted, bool corrected, double alpha) {
  std::string name = wanted == '+' ? "keywords more frequent here, " : "keywords less frequent here, ";
  if (corrected) return name + "significant after correction";
  return name + "p < " + keyword_alpha_text(alpha) + " uncorrected";
}

std::string left_out_of_comparison_text(const KeywordComparison& keywords) {
  // Callers first check that left_out() is not empty; with no words the text would be the
  // bracketed remark alone.
  std::string text;
  for (const std::string& word : keywords.left_out()) text += (text.empty() ? "" : ", ") + word;
  return text + " (count too large for the list)";
}

std::string keyword_alpha_text(double alpha) {
  std::string level = format_rounded(alpha, 6);
  // With six decimals 0.05 comes as "0.050000" and is cut to "0.05"; 1 comes as "1.000000", is cut
  // to "1." and loses its point on the next line. The point stops the cut, so zeros in front of it
  // stay.
  level.erase(level.find_last_not_of('0') + 1);
  if (level.back() == '.') level.pop_back();
  return level;
}

}  // namespace wrdfrq::report
