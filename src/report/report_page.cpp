/*
 * Builds the report as one HTML string with its style sheet inside it. render_page chooses the
 * word encoding and takes the ranked counts once, then appends the summary, the plots and the
 * table of top words in that order. The summary and the table share one WordDecoder, so a word
 * looks the same in both. The figures are computed beforehand and must belong to the same list,
 * since shares are taken of their token total.
 */
#include "report/report_page.h"

#include <algorithm>

#include "report/svg_plots.h"
#include "report/word_display.h"

namespace wrdfrq::report {

namespace {

// The selectors must match the class names the sections below write, such as summary, number,
// word, plots and note. tabular-nums gives digits equal width, so that right-aligned figures line
// up by place.
constexpr const char* kStyle = R"(body { font-family: Arial, "Helvetica Neue", "Noto Sans CJK SC", "Source Han Sans SC", "Microsoft YaHei", "PingFang SC", "WenQuanYi Micro Hei", sans-serif; color: #222; margin: 24px auto; max-width: 1340px; padding: 0 16px; }
h1 { font-size: 1.6em; margin-bottom: 4px; }
h2 { font-size: 1.2em; margin-top: 28px; border-bottom: 1px solid #ccc; padding-bottom: 4px; }
p.source { color: #555; margin-top: 0; }
table { border-collapse: collapse; }
td, th { padding: 3px 12px; border-bottom: 1px solid #e5e5e5; }
th { text-align: left; background: #f3f3f3; }
table.summary td:first-child { color: #444; }
td.number, th.number { text-align: right; font-variant-numeric: tabular-nums; }
td.word { font-size: 1.1em; }
.escape { font-family: monospace; font-size: 0.9em; color: #8a1f11; background: #f8e9e6; }
.plots { display: flex; flex-wrap: wrap; gap: 24px; }
figure { margin: 0; }
figcaption { font-weight: bold; margin: 8px 0; }
figure p { color: #555; max-width: 640px; font-size: 0.9em; }
p.note { background: #fff6d8; border: 1px solid #e8d48a; padding: 8px 12px; max-width: 900px; }
)";

// The name is judged apart from the words, whose encoding may differ: valid UTF-8 is shown as
// text, anything else as escaped bytes.
std::string list_name_html(const std::string& name) {
  return word_html(name, is_valid_utf8(name, false) ? WordEncoding::utf8 : WordEncoding::escaped_bytes);
}

std::string summary_section(const FrequencyList& list, const ListFigures& figures, WordDecoder& words) {
  std::string html = "<h2>Summary</h2>\n<table class=\"summary\">\n";
  // Names and values are both escaped, so a "<" or "&" in either cannot break the markup.
  for (const auto& [name, value] : summary_lines(figures, Digits::grouped))
    html += "<tr><td>" + escape_html(name) + "</td><td class=\"number\">" + escape_html(value) +
            "</td></tr>\n";
  html += "</table>\n";
  // Words whose count could not be read are kept apart from entries(), so they are missing from
  // the table of top words. They are named here so that the reader knows what the figures leave
  // out; with none, the note is dropped.
  const auto& wide = list.wide_count_entries();
  if (!wide.empty()) {
    html += "<p class=\"note\">" + format_count(wide.size(), Digits::grouped) +
            (wide.size() == 1 ? " word has" : " words have") +
            " the count <code>******</code> in the list: a count of 1,000,000 or more, too wide for its"
            " six columns, so it is not a number and is left out of every figure and plot: ";
    // The comma goes before each word but the first, so the list ends cleanly before the full
    // stop.
    for (std::size_t i = 0; i < wide.size(); ++i)
      html += (i ? ", " : "") + std::string("<span class=\"word\">") + words.html(list.word(wide[i])) +
              "</span>";
    html += ".</p>\n";
  }
  return html;
}

// `counts` comes from ranked_counts and must describe the same list as `figures`, because both
// plots draw on the two together.
std::string plots_section(std::span<const std::uint32_t> counts, const ListFigures& figures) {
  std::string html = "<h2>Plots</h2>\n<div class=\"plots\">\n";
  html += "<figure>\n<figcaption>Rank and frequency (log-log)</figcaption>\n";
  html += rank_frequency_svg(counts, figures);
  // This text states the binning and fitting rule to the reader, so a change to how the fit is
  // made must be repeated here. By that rule rank 1 falls in bin 0, rank 2 in bin 3 (1.995 to
  // 2.512) and rank 3 in bin 4 (2.512 to 3.162); bins 1 and 2 hold no whole rank.
  html += "<p>Each point is a word: its rank in the list against its count, both on logarithmic"
          " scales. Words with equal counts form the steps at the right. The red line is the fit"
          " whose slope is minus the Zipf exponent. The ranks are put in bins, ten to a decade (bin"
          " <i>k</i> holds the ranks <i>r</i> with 10<sup><i>k</i>/10</sup> &le; <i>r</i> &lt;"
          " 10<sup>(<i>k</i>+1)/10</sup>), and ln(mean count) of each bin is fitted by least squares"
          " against the bin's mean ln(rank), every bin weighing the same, so that the long tail of"
          " rare words does not outweigh the head; the last bin is left out when the list ends"
          " inside it. ";
  // zipf is empty when no fit could be made and is read only after this test; the page then says
  // why there is none.
  html += figures.zipf ? "Fitted: " + fitted_ranks_text(*figures.zipf, Digits::grouped) + "."
                       : std::string("No fit: it needs two bins, that is the ranks 1 to 3 at least.");
  html += "</p>\n</figure>\n";
  html += "<figure>\n<figcaption>Coverage</figcaption>\n";
  html += coverage_svg(counts, figures);
  html += "<p>The share of all listed tokens covered by the most frequent words, against the number"
          " of those words (logarithmic scale). The dashed guides mark how many words cover 50%,"
          " 80%, 90% and 95%.</p>\n</figure>\n</div>\n";
  return html;
}

std::string top_words_section(const FrequencyList& list, const ListFigures& figures, WordDecoder& words) {
  // The heading gives the number really shown, which is below kTopWords for a shorter list.
  std::size_t shown = std::min(kTopWords, list.entries().size());
  std::string html = "<h2>The " + std::to_string(shown) + " most frequent words</h2>\n";
  // An empty list gets a sentence in place of a table with a header and no rows.
  if (shown == 0) return html + "<p>The list holds no words with a readable count.</p>\n";
  html += "<table class=\"words\">\n<thead><tr><th class=\"number\">Rank</th><th>Word</th>"
          "<th class=\"number\">Count</th><th class=\"number\">Per million</th>"
          "<th class=\"number\">Share</th>"
          "<th class=\"number\">Cumulative share</th></tr></thead>\n<tbody>\n";
  const std::uint64_t tokens = figures.tokens;
  // 64 bits wide, since a sum of 32-bit counts can pass 4,294,967,295.
  std::uint64_t cumulative = 0;
  for (std::size_t i = 0; i < shown; ++i) {
    std::uint32_t count = list.count(i);
    // Added before the row is written, so a row's cumulative share includes its own word. With
    // 2,000 tokens and counts of 100 and 60, the shares are 5% and 3% and the cumulative shares 5%
    // and 8%.
    cumulative += count;
    // The rank is the position in the list, so words with equal counts still get different ranks.
    // The count is widened before it is multiplied: 5,000 times 1,000,000 no longer fits in 32
    // bits.
    html += "<tr><td class=\"number\">" + std::to_string(i + 1) + "</td><td class=\"word\">" +
            words.html(list.word(i)) + "</td><td class=\"number\">" +
            format_count(count, Digits::grouped) + "</td><td class=\"number\">" +
            format_ratio(Wide{count} * 1000000, tokens, 2, Digits::grouped) + "</td><td class=\"number\">" +
            format_percent(count, tokens, 2, Digits::grouped) + "</td><td class=\"number\">" +
            format_percent(cumulative, tokens, 2, Digits::grouped) + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

}  // namespace

std::string render_page(const FrequencyList& list, const ListFigures& figures,
                        const std::string& list_name) {
  // One encoding is chosen for the whole list, then both named in the source line and given to the
  // decoder, so the page describes the form its words really take.
  const WordEncoding encoding = choose_encoding(list);
  const std::vector<std::uint32_t> counts = list.ranked_counts();
  const std::string name = list_name_html(list_name);

  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  html += "<title>Word-frequency report: " + name + "</title>\n";
  html += "<style>\n" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
  html += "<h1>Word-frequency report</h1>\n";
  // Escaped bytes have their form explained in place of an encoding's name.
  html += "<p class=\"source\">List <code>" + name + "</code>: " + format_count(list.line_count(), Digits::grouped) +
          (list.line_count() == 1 ? " line" : " lines") + "; words shown as " +
          (encoding == WordEncoding::escaped_bytes ? std::string("bytes, those outside ASCII as \\xNN")
                                                   : std::string(encoding_name(encoding))) +
          "; what is not text or would not be seen is shown as an escape: \\xNN for a byte (a"
          " backslash is \\x5C), U+XXXX for a character without a shape of its own.</p>\n";
  WordDecoder words(encoding);
  html += summary_section(list, figures, words);
  html += plots_section(counts, figures);
  html += top_words_section(list, figures, words);
  html += "</body>\n</html>\n";
  return html;
}

}  // namespace wrdfrq::report
