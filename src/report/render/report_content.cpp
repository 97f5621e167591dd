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

bool looks_unsegmented(const ReportedList& list) {
  const std::uint64_t tokens = list.figures.tokens;
  return tokens > 0 && list.selection.unsegmented_tokens * 100 >= kUnsegmentedPercent * tokens;
}

std::string unsegmented_message(const ReportedList& list) {
  return "the list \"" + list.name + "\" looks unsegmented: " +
         format_percent(list.selection.unsegmented_tokens, list.figures.tokens, 1) +
         " of its tokens are words of " + std::to_string(kLongWordCharacters) +
         " or more CJK characters or fill the 50-byte field. Segment the text with wrdfrq-segment"
         " (wrdfrq-segment [--chars] [INPUT [OUTPUT]]) and run wrdfrq on what it writes";
}

std::vector<std::pair<std::string, std::string>> report_summary_lines(const ReportContent& content,
                                                                      Digits digits) {
  auto lines = summary_lines(content.here.figures, digits);
  if (content.here.selection.words_only) lines.emplace_back("words only", left_out_text(content.here.selection, digits));
  if (content.corpus != nullptr)
    for (auto& line : corpus_summary_lines(*content.corpus, digits)) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::pair<std::string, std::string>> corpus_summary_lines(const CorpusFigures& corpus, Digits digits) {
  std::vector<std::pair<std::string, std::string>> lines;
  lines.emplace_back("tokens in words.dbf", format_count(corpus.tokens(), digits));
  if (corpus.recounted() > 0)
    lines.emplace_back("recounted from words.dbf",
                       format_count(corpus.recounted(), digits) + (corpus.recounted() == 1 ? " word" : " words"));
  if (corpus.mattr()) {
    std::string value = format_rounded(*corpus.mattr(), 4, digits);
    if (corpus.tokens() < kMattrWindow) value += " (fewer tokens than one window: the type/token ratio)";
    lines.emplace_back("MATTR (" + format_count(kMattrWindow, digits) + "-token windows)", value);
  }
  return lines;
}

std::vector<std::pair<std::string, std::string>> keyword_summary_lines(const ReportContent& content) {
  std::vector<std::pair<std::string, std::string>> lines;
  if (!content.reference || content.keywords == nullptr) return lines;
  const ReportedList& reference = *content.reference;
  lines.emplace_back("reference", reference.name);
  lines.emplace_back("reference tokens", format_count(reference.figures.tokens, Digits::plain));
  lines.emplace_back("reference types", format_count(reference.figures.types, Digits::plain));
  if (reference.selection.words_only)
    lines.emplace_back("reference words only", left_out_text(reference.selection, Digits::plain));
  lines.emplace_back("keywords compared by",
                     content.keywords->by_bytes() ? "bytes (the two lists are not both text)" : "code points");
  lines.emplace_back("keywords more frequent here (G2 > 3.84)",
                     format_count(count_significant(*content.keywords, '+'), Digits::plain));
  lines.emplace_back("keywords less frequent here (G2 > 3.84)",
                     format_count(count_significant(*content.keywords, '-'), Digits::plain));
  lines.emplace_back("top keywords more frequent here", top_keywords_text(content, '+'));
  lines.emplace_back("top keywords less frequent here", top_keywords_text(content, '-'));
  return lines;
}

namespace {

bool significant_in(const KeywordComparison& keywords, const KeywordRow& row, char wanted) {
  return row.g2 > kSignificantG2 &&
         direction(row.a, row.b, keywords.here_tokens(), keywords.reference_tokens()) == wanted;
}

}  // namespace

std::vector<const KeywordRow*> significant_keywords(const KeywordComparison& keywords, char wanted,
                                                   std::size_t limit) {
  std::vector<const KeywordRow*> rows;
  for (const KeywordRow& row : keywords.rows()) {
    if (row.g2 <= kSignificantG2 || rows.size() == limit) break;  // the rows are in falling G2
    if (significant_in(keywords, row, wanted)) rows.push_back(&row);
  }
  return rows;
}

std::size_t count_significant(const KeywordComparison& keywords, char wanted) {
  std::size_t count = 0;
  for (const KeywordRow& row : keywords.rows()) {
    if (row.g2 <= kSignificantG2) break;
    if (significant_in(keywords, row, wanted)) ++count;
  }
  return count;
}

}  // namespace wrdfrq::report
