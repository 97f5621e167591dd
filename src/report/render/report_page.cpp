/*
 * Builds the whole HTML report as one string. render_page writes the head and then appends the
 * sections in a fixed order: summary, plots, dispersion when there is a words table, top words,
 * and keywords when there is a comparison. Each section function returns finished markup, so its
 * result is appended as it is, while plain text from report_content.cpp goes through escape_html
 * on the way in. Words of the list pass through one WordDecoder, made in render_page and lent to
 * the sections. The figures come ready in ReportContent; only shares, running totals and the like
 * are worked out here.
 */
#include "report/render/report_page.h"

#include <algorithm>

#include "report/lists/word_display.h"
#include "report/render/dispersion_plot.h"
#include "report/render/svg_plots.h"

namespace wrdfrq::report {

namespace {

// Written unchanged into the page's style element. Class names such as number, word, note, summary
// and plots are repeated in the markup of the sections below, so a renamed class has to change in
// both places.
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

// A path can hold bytes that are not UTF-8, while the page declares itself UTF-8. Such a name is
// shown with its bytes escaped instead. The result is markup already and must not go through
// escape_html again.
std::string list_name_html(const std::string& name) {
  return word_html(name, is_valid_utf8(name, false) ? WordEncoding::utf8 : WordEncoding::escaped_bytes);
}

// Takes plain text and escapes both halves of each line. The name needs it as much as the value:
// "p < 0.05 uncorrected" is part of a keyword line's name and would otherwise put a bare "<" into
// the page. Text that is already escaped would be escaped twice.
std::string summary_table(const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string html = "<table class=\"summary\">\n";
  for (const auto& [name, value] : lines)
    html += "<tr><td>" + escape_html(name) + "</td><td class=\"number\">" + escape_html(value) + "</td></tr>\n";
  return html + "</table>\n";
}

// Worded to follow "made only of" in both notes of summary_section. It goes into the page without
// escaping, so it must stay free of characters that mean something in HTML.
constexpr const char* kNonWordKinds =
    "punctuation, symbols, spaces or control and format characters (Unicode general categories P*, S*, Z*,"
    " Cc and Cf; in a list shown as bytes, ASCII punctuation, symbols and controls)";

std::string summary_section(const ReportContent& content, WordDecoder& words) {
  const ReportedList& here = content.here;
  const FrequencyList& list = *here.list;
  std::string html = "<h2>Summary</h2>\n" + summary_table(report_summary_lines(content, Digits::grouped));
  html += "<p>Yule's K = 10<sup>4</sup> (&Sigma;<sub><i>m</i></sub> <i>m</i><sup>2</sup> <i>V</i><sub><i>m</i></sub>"
          " &minus; <i>N</i>) / <i>N</i><sup>2</sup>, <i>V</i><sub><i>m</i></sub> the types seen <i>m</i>"
          " times and <i>N</i> the tokens: the lower, the richer the vocabulary. Unlike the type/token"
          " ratio it does not fall as a text grows.</p>\n";
  const ListSelection& selection = here.selection;
  // At most one of the two notes appears. With words_only the non-words have been left out of the
  // figures, and the note says so even when their number is 0. Otherwise they are still counted,
  // and a note is needed only if there are some.
  if (selection.words_only) {
    html += "<p class=\"note\">Words only: " + format_count(selection.non_word_tokens, Digits::grouped) +
            " tokens of " + format_count(selection.non_word_types, Digits::grouped) +
            " types made only of " + kNonWordKinds +
            " are left out of every figure, plot and table; the ranks are counted without them.</p>\n";
  } else if (selection.non_word_tokens > 0) {
    // In this branch the non-words are part of figures.tokens, so it is the right whole for their
    // share: 150 of 1,000 tokens give 15.0%. With words_only the same total would lack them, which
    // is why the other note gives no percentage.
    const std::uint64_t all_tokens = here.figures.tokens;
    html += "<p class=\"note\">" + format_percent(selection.non_word_tokens, all_tokens, 1, Digits::grouped) +
            " of the tokens (" + format_count(selection.non_word_tokens, Digits::grouped) + " tokens of " +
            format_count(selection.non_word_types, Digits::grouped) + " types) are words made only of " +
            kNonWordKinds + ". They are counted here; <code>wrdfrq-report --words-only</code> leaves them"
            " out.</p>\n";
  }
  if (looks_unsegmented(here)) html += "<p class=\"note\">Note: " + escape_html(unsegmented_message(here)) + ".</p>\n";
  // These words have no number for a count, so they can't appear in the ranked table or the plots.
  // This note is where the page names them.
  const auto& wide = list.wide_count_entries();
  if (!wide.empty()) {
    html += "<p class=\"note\">" + format_count(wide.size(), Digits::grouped) +
            (wide.size() == 1 ? " word has" : " words have") +
            " the count <code>******</code> in the list: a count of 1,000,000 or more, too wide for its"
            " six columns, so it is not a number and is left out of every figure and plot: ";
    // words.html gives markup, so its result isn't escaped again. The comma goes before each word
    // but the first.
    for (std::size_t i = 0; i < wide.size(); ++i)
      html += (i ? ", " : "") + std::string("<span class=\"word\">") + words.html(list.word(wide[i])) +
              "</span>";
    html += ".</p>\n";
  }
  return html;
}

// counts must be the ranked counts of the same list that figures was worked out from, since the
// plots draw the points from the one and use the other beside them. The span only views the
// caller's vector, which has to live until the return.
std::string plots_section(std::span<const std::uint32_t> counts, const ListFigures& figures) {
  std::string html = "<h2>Plots</h2>\n<div class=\"plots\">\n";
  html += "<figure>\n<figcaption>Rank and frequency (log-log)</figcaption>\n";
  html += rank_frequency_svg(counts, figures);
  // An example of the formulas: with a = 2.25 the exponent is s = 1/1.25 = 0.8, and a standard
  // error of 0.05 for a becomes 0.05/1.25² = 0.032 for s. At rank r = n the bracket is 1, so the
  // line ends at the count x_min on its last fitted rank. This text describes a calculation done
  // elsewhere and has to change along with it.
  html += "<p>Each point is a word: its rank in the list against its count, both on logarithmic"
          " scales. Words with equal counts form the steps at the right. Each line's slope is minus a"
          " Zipf exponent.</p>\n<p>The green dashed line is the maximum-likelihood fit of Clauset,"
          " Shalizi and Newman (2009), the headline exponent: the counts <i>x</i> &ge;"
          " <i>x</i><sub>min</sub> are taken as drawn from the discrete power law"
          " P(<i>x</i>) = <i>x</i><sup>&minus;<i>a</i></sup> / &zeta;(<i>a</i>, <i>x</i><sub>min</sub>)"
          " (&zeta; the Hurwitz zeta function), <i>a</i> is the value that makes them most likely, and"
          " <i>x</i><sub>min</sub> is the count, among every distinct count up to the one that leaves 50"
          " types, whose fit is nearest the counts by the Kolmogorov-Smirnov distance <i>D</i> (the"
          " largest gap between the two cumulative distributions). The exponent is"
          " <i>s</i> = 1/(<i>a</i> &minus; 1), its standard error se(<i>a</i>)/(<i>a</i> &minus; 1)<sup>2</sup>"
          " with se(<i>a</i>) = 1/&radic;(<i>n</i> [&zeta;&Prime;/&zeta; &minus; (&zeta;&prime;/&zeta;)<sup>2</sup>])"
          " over the <i>n</i> types fitted (derivatives in <i>a</i>); it does not include the bias of a"
          " finite vocabulary, which lowers the exponent of a small sample. The line is"
          " count = <i>x</i><sub>min</sub> (<i>n</i>/<i>r</i>)<sup><i>s</i></sup> over the ranks fitted. ";
  // power_law is empty when no fit could be made, so it is tested before it is read. Both arms
  // must have one type, hence the std::string around the literal.
  html += figures.power_law ? "Fitted: " + escape_html(power_law_text(*figures.power_law, Digits::grouped)) + "."
                            : std::string("No fit: it needs two distinct counts at least.");
  // The bins follow the logarithm of the rank: bin 0 holds rank 1 alone, as 10^0.1 is about 1.26,
  // while bin 10 runs from 10 to about 12.59 and holds ranks 10, 11 and 12. Since each bin weighs
  // the same, rank 1 alone counts for as much as those three together, which is why a few top
  // words can move this fit.
  html += "</p>\n<p>The red line is the binned least-squares fit. The ranks are put in bins, ten to a"
          " decade (bin <i>k</i> holds the ranks <i>r</i> with 10<sup><i>k</i>/10</sup> &le; <i>r</i> &lt;"
          " 10<sup>(<i>k</i>+1)/10</sup>), and ln(mean count) of each bin is fitted by least squares"
          " against the bin's mean ln(rank), every bin weighing the same; the last bin is left out when"
          " the list ends inside it. It sits below the true exponent and moves with a handful of top"
          " words: it is kept for comparison. ";
  html += figures.zipf ? "Fitted: " + fitted_ranks_text(*figures.zipf, Digits::grouped) + "."
                       : std::string("No fit: it needs two bins, that is two ranks at least.");
  html += "</p>\n</figure>\n";
  // This second figure goes into the same flex container as the first, so the closing div for both
  // comes only after its text.
  html += "<figure>\n<figcaption>Coverage</figcaption>\n";
  html += coverage_svg(counts, figures);
  html += "<p>The share of all listed tokens covered by the most frequent words, against the number"
          " of those words (logarithmic scale). The dashed guides mark how many words cover 50%,"
          " 80%, 90% and 95%.</p>\n</figure>\n</div>\n";
  return html;
}

std::string dispersion_section(const FrequencyList& list, const CorpusFigures& corpus, WordDecoder& words) {
  std::string html = "<h2>Dispersion</h2>\n";
  // No token, no part: nothing is spread through the text.
  if (corpus.tokens() == 0)
    return html + "<p><code>" + escape_html(corpus.words_table()) +
           "</code> holds no token: there is no dispersion to show.</p>\n";
  // The number of parts is read from the sizes actually cut, so the text agrees with the values
  // even if the cutting changes.
  const std::size_t n = corpus.part_sizes().size();
  // For example, in a text cut into two equal parts, a word found only in the first has v = 1 and
  // 0 against s = 0.5 and 0.5, so DP = 0.5 × (0.5 + 0.5) = 0.5 and DP_norm = 0.5 / (1 − 0.5) = 1.
  // This shows why DP stays below 1 even for a word in one place, and why the normed form exists.
  html += "<p>How evenly each word is spread through the text, from <code>" + escape_html(corpus.words_table()) +
          "</code>: its " + format_count(corpus.tokens(), Digits::grouped) +
          " tokens in text order (stop words and numbers included) are cut into <i>n</i> = " + std::to_string(n) +
          (n == 1 ? " part" : " parts") +
          " of equal size (within one token); <i>s<sub>j</sub></i> is part <i>j</i>'s share of the tokens and"
          " <i>v<sub>j</sub></i> the word's occurrences in it, <i>f</i> its frequency. DP (Gries 2008) ="
          " 0.5 &times; &Sigma;<sub><i>j</i></sub> |<i>v<sub>j</sub></i>/<i>f</i> &minus; <i>s<sub>j</sub></i>|:"
          " 0 for a word spread as the parts are, near 1 for a word bunched in one place. The word table"
          " <code>wrdfrq-report.tsv</code> also gives the range (the parts holding the word), DP_norm ="
          " DP / (1 &minus; min <i>s<sub>j</sub></i>) (Lijffijt and Gries 2012) and Juilland's D = 1 &minus;"
          " (<i>sd</i>/<i>mean</i>) / &radic;(<i>n</i> &minus; 1) over the relative frequencies"
          " <i>v<sub>j</sub></i>/(<i>s<sub>j</sub></i> <i>N</i>), <i>sd</i> the population standard deviation"
          " (1 spread evenly, 0 all in one part).</p>\n";
  std::vector<DispersionStrip> strips;
  // Goes down the list until kPlotWords strips are found or the words run out. A word for which
  // strip_of gives null takes no place, so the next word in rank moves up. Each strip keeps the
  // pointer it was given, so corpus must stay alive until dispersion_svg has drawn them.
  for (std::size_t i = 0; i < list.entries().size() && strips.size() < kPlotWords; ++i)
    if (const std::vector<bool>* pixels = corpus.strip_of(list.word(i)))
      strips.push_back({words.plain(list.word(i)), pixels});
  // With no strip to draw, the explanation stands alone and the figure is left out. Otherwise the
  // caption gives the number of strips found, which can be below kPlotWords.
  if (strips.empty()) return html;
  html += "<figure>\n<figcaption>Dispersion of the " + std::to_string(strips.size()) +
          " most frequent words</figcaption>\n" + dispersion_svg(strips) +
          "<p>One strip per word across the text, from its first token to its last; a tick marks each pixel"
          " column holding at least one occurrence.</p>\n</figure>\n";
  return html;
}

std::string top_words_section(const FrequencyList& list, const ListFigures& figures, WordDecoder& words,
                              const CorpusFigures* corpus, const TextsContent* texts) {
  // A list shorter than kTopWords is shown whole, and the heading gives the number really shown.
  std::size_t shown = std::min(kTopWords, list.entries().size());
  std::string html = "<h2>The " + std::to_string(shown) + " most frequent words</h2>\n";
  // Returning here also avoids a table with a head and no rows.
  if (shown == 0) return html + "<p>The list holds no words with a readable count.</p>\n";
  if (texts != nullptr)
    html += "<p>Range is the number of the " + std::to_string(texts->names.size()) +
            " texts in which a word occurs. DP is Gries's deviation of proportions (Gries 2008):"
            " DP = &frac12; &Sigma;<sub><i>j</i></sub> |<i>v</i><sub><i>j</i></sub> &minus;"
            " <i>s</i><sub><i>j</i></sub>|, <i>s</i><sub><i>j</i></sub> text <i>j</i>'s share of the"
            " corpus's tokens and <i>v</i><sub><i>j</i></sub> the share of the word's occurrences in"
            " text <i>j</i>: 0 for a word spread as the texts' sizes are, towards 1 for a word all in"
            " one small text.</p>\n";
  html += "<table class=\"words\">\n<thead><tr><th class=\"number\">Rank</th><th>Word</th>"
          "<th class=\"number\">Count</th><th class=\"number\">Per million</th>"
          "<th class=\"number\">Share</th>"
          "<th class=\"number\">Cumulative share</th>";
  if (texts != nullptr) html += "<th class=\"number\">Range</th><th class=\"number\">DP</th>";
  if (corpus != nullptr) html += "<th class=\"number\">DP</th>";
  html += "</tr></thead>\n<tbody>\n";
  const std::uint64_t tokens = figures.tokens;
  // Summed in 64 bits, since a running total of 32-bit counts can pass what 32 bits hold.
  std::uint64_t cumulative = 0;
  for (std::size_t i = 0; i < shown; ++i) {
    std::uint32_t count = list.count(i);
    cumulative += count;
    // The rank is the place in the list, so words with equal counts still get different ranks. The
    // count becomes a Wide before it is multiplied, because 5,000 × 1,000,000 no longer fits the
    // 32 bits of count. A count of 50 among 20,000 tokens gives 50,000,000 / 20,000 = 2,500.00 per
    // million and a share of 0.25%.
    html += "<tr><td class=\"number\">" + std::to_string(i + 1) + "</td><td class=\"word\">" +
            words.html(list.word(i)) + "</td><td class=\"number\">" +
            format_count(count, Digits::grouped) + "</td><td class=\"number\">" +
            format_ratio(Wide{count} * 1000000, tokens, 2, Digits::grouped) + "</td><td class=\"number\">" +
            format_percent(count, tokens, 2, Digits::grouped) + "</td><td class=\"number\">" +
            format_percent(cumulative, tokens, 2, Digits::grouped) + "</td>";
    if (corpus != nullptr) {
      // Two things can be absent: the dispersion of the word as a whole, or the DP within it. In
      // either case the cell is still written, but empty, so that the row keeps its number of
      // columns.
      const std::optional<Dispersion> dispersion = corpus->dispersion_of(list.word(i));
      html += "<td class=\"number\">" +
              (dispersion && dispersion->dp ? format_rounded(*dispersion->dp, 4) : std::string()) + "</td>";
    }
    if (texts != nullptr) {
      // Here the parts are the texts themselves, which may differ in size. With texts of 300 and
      // 100 tokens, a word found only in the second has shares 0 and 1 against 0.75 and 0.25, so
      // DP = 0.5 × (0.75 + 0.75) = 0.75; found only in the first it would have 0.25.
      const Dispersion spread = texts->of(list.entries()[i]);
      html += "<td class=\"number\">" + format_count(spread.range, Digits::grouped) + "</td><td class=\"number\">" +
              (spread.dp ? format_rounded(*spread.dp, 3, Digits::grouped) : std::string()) + "</td>";
    }
    html += "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// Either end can be negative, so the two are joined by "to": a dash would run into a minus sign.
std::string interval_text(const LogRatioInterval& interval) {
  return format_rounded(interval.low, 2, Digits::grouped) + " to " + format_rounded(interval.high, 2, Digits::grouped);
}

// Shows only rows that pass the correction, at most kPageKeywords of them, in falling G2. The
// counts in the table above come from count_significant, which has no limit, so they can exceed
// the rows shown here.
std::string keyword_table(const KeywordComparison& keywords, char wanted) {
  std::vector<const KeywordRow*> rows = significant_keywords(keywords, wanted, kPageKeywords);
  if (rows.empty()) return "<p>None significant after the correction.</p>\n";
  std::string html =
      "<table class=\"keywords\">\n<thead><tr><th>Word</th><th class=\"number\">Count</th>"
      "<th class=\"number\">Per million</th><th class=\"number\">Reference count</th>"
      "<th class=\"number\">Reference per million</th><th class=\"number\">G2</th>"
      "<th class=\"number\">p</th><th class=\"number\">Log ratio</th>"
      "<th class=\"number\">95% interval</th></tr></thead>\n<tbody>\n";
  // c and d are the comparison's own totals, from which words with an unreadable count have been
  // taken out. They can be smaller than the token figures of the two lists, and the rates and log
  // ratios below must use them to agree with G2.
  const std::uint64_t c = keywords.here_tokens(), d = keywords.reference_tokens();
  for (const KeywordRow* row : rows) {
    // keywords.html gives markup, so it is appended as it is. The cells must keep the order of the
    // head above, as nothing else ties a value to its column.
    html += "<tr><td class=\"word\">" + keywords.html(*row) + "</td><td class=\"number\">" +
            format_count(row->a, Digits::grouped) + "</td><td class=\"number\">" +
            format_ratio(Wide{row->a} * 1000000, c, 2, Digits::grouped) + "</td><td class=\"number\">" +
            format_count(row->b, Digits::grouped) + "</td><td class=\"number\">" +
            format_ratio(Wide{row->b} * 1000000, d, 2, Digits::grouped) + "</td><td class=\"number\">" +
            format_rounded(row->g2, 2, Digits::grouped) + "</td><td class=\"number\">" +
            format_p_value(keywords.p_value(*row)) + "</td><td class=\"number\">" +
            format_rounded(log_ratio(row->a, row->b, c, d), 2, Digits::grouped) + "</td><td class=\"number\">" +
            interval_text(log_ratio_interval(row->a, row->b, c, d)) + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// Reads content.keywords and content.reference without testing them, so the caller must make sure
// that both are set.
std::string keywords_section(const ReportContent& content) {
  const KeywordComparison& keywords = *content.keywords;
  const ReportedList& reference = *content.reference;
  std::string html = "<h2>Keywords against <code>" + list_name_html(reference.name) + "</code></h2>\n";
  // Uses figures.tokens, the total of the reference list itself. If a word counted ****** here has
  // 300 occurrences in a reference of 50,000 tokens, this line still says 50,000 while d in the
  // text below is 49,700.
  std::vector<std::pair<std::string, std::string>> lines = {
      {"reference tokens", format_count(reference.figures.tokens, Digits::grouped)},
      {"reference types", format_count(reference.figures.types, Digits::grouped)},
  };
  if (reference.selection.words_only)
    lines.emplace_back("reference words only", left_out_text(reference.selection, Digits::grouped));
  const KeywordTesting& testing = keywords.testing();
  lines.emplace_back("words tested", format_count(testing.tested, Digits::grouped));
  // Gives four lines, the corrected count before the uncorrected one for each direction. Names and
  // counts come from the functions the summary uses, so both outputs agree apart from the grouping
  // of digits.
  for (char wanted : {'+', '-'}) {
    lines.emplace_back(keyword_count_name(wanted, true, testing.alpha),
                       format_count(count_significant(keywords, wanted), Digits::grouped));
    lines.emplace_back(keyword_count_name(wanted, false, testing.alpha),
                       format_count(count_uncorrected(keywords, wanted), Digits::grouped));
  }
  html += summary_table(lines);
  // An example: a = 20 and b = 10 with c = d = 1,000 make both expected counts 15, so G2 = 2 × (20
  // ln(20/15) + 10 ln(10/15)), about 3.40, and p about 0.065. The log ratio is log2(2) = 1 and its
  // interval 1 ± 1.10, that is -0.10 to 2.10. With alpha 0.05 and 1,000 words tested, a word needs
  // p < 0.00005 to be significant.
  html += "<p>Each word of either list is set against the reference by the log-likelihood statistic. With"
          " <i>a</i> and <i>b</i> its counts here and in the reference and <i>c</i> and <i>d</i> the"
          " tokens of the two lists (" + format_count(keywords.here_tokens(), Digits::grouped) + " and " +
          format_count(keywords.reference_tokens(), Digits::grouped) +
          "), the expected counts are <i>E</i><sub>1</sub> = <i>c</i>(<i>a</i>+<i>b</i>)/(<i>c</i>+<i>d</i>)"
          " and <i>E</i><sub>2</sub> = <i>d</i>(<i>a</i>+<i>b</i>)/(<i>c</i>+<i>d</i>), and"
          " G2 = 2 [<i>a</i> ln(<i>a</i>/<i>E</i><sub>1</sub>) + <i>b</i> ln(<i>b</i>/<i>E</i><sub>2</sub>)]"
          " (a term is 0 when its count is 0): the two-term form of the Lancaster log-likelihood"
          " calculator, not the sum over the four cells of the 2 &times; 2 table. Its p value is the"
          " upper tail of the chi-square distribution with one degree of freedom,"
          " p = erfc(&radic;(G2/2)). Words whose counts sum to less than " +
          format_count(testing.minimum_count, Digits::grouped) +
          " are not tested (<code>--min-count</code>); of the <i>m</i> = " +
          format_count(testing.tested, Digits::grouped) +
          " words tested, a word is significant when p &lt; &alpha;/<i>m</i> (Bonferroni's correction, &alpha; = " +
          escape_html(keyword_alpha_text(testing.alpha)) +
          ", <code>--alpha</code>), so that the chance of even one false keyword among them stays below"
          " &alpha;; uncorrected, one word in twenty passes p &lt; 0.05 by chance alone. The log ratio,"
          " log<sub>2</sub>((<i>a</i>/<i>c</i>) / (<i>b</i>/<i>d</i>)), with a zero count taken as 0.5,"
          " tells the size of the difference: 1 is twice as frequent here, &minus;1 half as frequent;"
          " its 95% interval is LR &plusmn; 1.96 &radic;(1/<i>a</i>&prime; + 1/<i>b</i>&prime;) / ln 2,"
          " <i>a</i>&prime; and <i>b</i>&prime; the counts with a zero taken as 0.5. The keyword table"
          " adds %DIFF = 100 (<i>a</i>/<i>c</i> &minus; <i>b</i>/<i>d</i>) / (<i>b</i>/<i>d</i>)"
          " (Gabrielatos and Marchi 2012; a zero reference frequency taken as 10<sup>&minus;18</sup>)"
          " and BIC = G2 &minus; ln(<i>c</i> + <i>d</i>) (Wilson 2013). "
          "Shown: the " + std::to_string(kPageKeywords) + " most significant words of each direction among"
          " those significant after the correction; every word is in"
          " <code>wrdfrq-report-keywords.tsv</code>. ";
  html += keywords.by_bytes()
              ? "The two lists are not both text, so words are compared by their bytes.</p>\n"
              : "Both lists are text: each is decoded on its own and words are compared as Unicode code"
                " points, without normalisation.</p>\n";
  // The words are escaped here because left_out_of_comparison_text gives plain text. The test is
  // needed, as that function would write its bracketed remark even with no words to name.
  if (!keywords.left_out().empty())
    html += "<p class=\"note\">Left out of the comparison: " +
            escape_html(left_out_of_comparison_text(keywords)) +
            ". A count of 1,000,000 or more is written <code>******</code>: it is not a number, so each such"
            " word is left out on both sides, and its readable count in the other list is taken out of that"
            " list's tokens (<i>c</i> and <i>d</i> above are what remains).</p>\n";
  // The summary section makes this check for the list reported on; the reference needs its own,
  // since words cut differently in the two lists would show up as keywords.
  if (looks_unsegmented(reference))
    html += "<p class=\"note\">Note: " + escape_html(unsegmented_message(reference)) + ".</p>\n";
  html += "<h3>More frequent here</h3>\n" + keyword_table(keywords, '+');
  html += "<h3>Less frequent here</h3>\n" + keyword_table(keywords, '-');
  return html;
}

}  // namespace

std::string render_page(const ReportContent& content) {
  const ReportedList& here = content.here;
  const FrequencyList& list = *here.list;
  // Kept in a local because plots_section takes only a view of it.
  const std::vector<std::uint32_t> counts = list.ranked_counts();
  const std::string name = list_name_html(here.name);

  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  html += "<title>Word-frequency report: " + name + "</title>\n";
  html += "<style>\n" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
  html += std::string("<h1>Word-frequency report") + (here.selection.words_only ? ", words only" : "") + "</h1>\n";
  // For escaped bytes the name of an encoding would tell the reader nothing about the \xNN forms,
  // so the line describes them instead. Any other encoding is named by encoding_text, which may
  // return a name given from outside and is therefore escaped.
  html += "<p class=\"source\">List <code>" + name + "</code>: " + format_count(list.line_count(), Digits::grouped) +
          (list.line_count() == 1 ? " line" : " lines") + "; words shown as " +
          (here.encoding == WordEncoding::escaped_bytes ? std::string("bytes, those outside ASCII as \\xNN")
                                                        : escape_html(encoding_text(here))) +
          "; what is not text or would not be seen is shown as an escape: \\xNN for a byte (a"
          " backslash is \\x5C), U+XXXX for a character without a shape of its own.</p>\n";
  // Made for the encoding of the list reported on and shared by its sections. The keywords section
  // does not get it: the comparison renders its own words, as the reference may be in another
  // encoding.
  WordDecoder words(here.encoding);
  html += summary_section(content, words);
  html += plots_section(counts, here.figures);
  if (content.corpus != nullptr) html += dispersion_section(list, *content.corpus, words);
  html += top_words_section(list, here.figures, words, content.corpus, content.texts);
  // Both are tested because keywords_section reads both. A comparison pointer without a reference
  // would otherwise read an empty optional.
  if (content.keywords != nullptr && content.reference) html += keywords_section(content);
  html += "</body>\n</html>\n";
  return html;
}

// The short form for a list on its own. No texts, reference, comparison or words table is set, so
// the page has no dispersion or keywords section and its word table has neither a Range nor a DP
// column.
std::string render_page(const FrequencyList& list, const ListFigures& figures, const std::string& list_name) {
  ReportContent content;
  // The values are matched to the members of ReportedList by position: list, name, encoding,
  // figures, selection. A member put between them would shift the rest. format and encoding_name
  // are not given and keep their defaults, so the summary says "fixed-width list" and names the
  // encoding that choose_encoding picked.
  content.here = {&list, list_name, choose_encoding(list), figures, {}};
  return render_page(content);
}

}  // namespace wrdfrq::report
