/*
 * Checks the rendered HTML report and its two SVG plots by searching the produced text for exact
 * fragments. The page tests build a list file in memory, and page_of() takes it through parsing,
 * figures and rendering, so a change in any of those stages can show up here. The plot tests skip
 * parsing and pass a vector of counts, highest first, straight to compute_figures() and the SVG
 * functions. Because the fragments include tags, attributes and digit grouping, a change of markup
 * alone is enough to fail them.
 */
#include "report/render/report_page.h"

#include <gtest/gtest.h>


#include "report/list_lines.h"
#include "report/lists/word_display.h"
#include "report/render/svg_plots.h"

namespace wrdfrq::report {
namespace {

using testing::bytes_of;
using testing::list_line;
using testing::list_line_with_field;

// The search resumes one character after the last hit, so overlapping matches count too.
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

// The figures are kept beside the HTML so that a test can derive the expected text from the same
// values the page was rendered from.
struct Page {
  FrequencyList list;
  ListFigures figures;
  std::string html;
};

// The argument is the content of a list file, not a path; the path given to render_page() is just
// text for the page to show. A failed read is recorded without stopping the test. The figures come
// from page.list because reading.list has been moved from by then.
Page page_of(const std::string& file) {
  ListReading reading = parse_frequency_list(bytes_of(file));
  EXPECT_TRUE(reading.ok()) << reading.error.detail;
  Page page{std::move(reading.list), {}, {}};
  page.figures = compute_figures(page.list.ranked_counts(), page.list.wide_count_entries().size());
  page.html = render_page(page.list, page.figures, "corpus/wrdfrq.txt");
  return page;
}

// 150 words with counts 150 down to 1 (11,325 tokens).
std::string descending_list(int words) {
  // Each word carries its own count in its name, so with 150 words rank r is the word w(151 - r):
  // rank 100 is w51. The closing 0x1A is the DOS end-of-file character.
  std::string file;
  for (int i = words; i >= 1; --i) file += list_line(static_cast<std::uint32_t>(i), "w" + std::to_string(i));
  return file + '\x1a';
}

TEST(ReportPage, SelfContainedUtf8WithoutScriptOrOutsideResource) {
  Page page = page_of(list_line(3, "<script>alert(1)</script>") + list_line(1, "<img src=\"x.png\">"));
  const std::string& html = page.html;
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  // The second word puts src=" into the input, so quotes in words must be escaped as well as angle
  // brackets.
  for (const char* outside : {"<script", "<img", "<link", "src=\"", "href=\"", "url(", "@import", "<iframe"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  // The only URL is the SVG namespace, which is a name, not a resource.
  EXPECT_EQ(occurrences(html, "http"), occurrences(html, "xmlns=\"http://www.w3.org/2000/svg\""));
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
}

TEST(ReportPage, SummaryBothPlotsAndTheTopHundredWords) {
  Page page = page_of(descending_list(150));
  const std::string& html = page.html;
  for (const auto& [name, value] : summary_lines(page.figures, Digits::grouped))
    EXPECT_NE(html.find("<td>" + escape_html(name) + "</td><td class=\"number\">" + escape_html(value) + "</td>"),
              std::string::npos)
        << name;
  EXPECT_EQ(occurrences(html, "<svg "), 2u);
  EXPECT_EQ(occurrences(html, "<polyline "), 1u);
  // Only rows whose first cell is a number match; the summary rows start with a name in a plain
  // cell and are not counted.
  EXPECT_EQ(occurrences(html, "<tr><td class=\"number\">"), 100u);
  // Rank 1: 150 of 11,325 tokens, 13,245.03 per million; rank 100: 51,
  // 4,503.31 per million, and the top hundred hold 150 + ... + 51 = 10,050,
  // 88.74%.
  EXPECT_NE(html.find("<tr><td class=\"number\">1</td><td class=\"word\">w150</td><td class=\"number\">150</td>"
                      "<td class=\"number\">13,245.03</td><td class=\"number\">1.32%</td>"
                      "<td class=\"number\">1.32%</td></tr>"),
            std::string::npos);
  EXPECT_NE(html.find("<tr><td class=\"number\">100</td><td class=\"word\">w51</td><td class=\"number\">51</td>"
                      "<td class=\"number\">4,503.31</td><td class=\"number\">0.45%</td>"
                      "<td class=\"number\">88.74%</td></tr>"),
            std::string::npos);
  EXPECT_NE(html.find("Fitted: ranks 1 to 125 in 18 bins."), std::string::npos);
  // w50 is rank 101, the first word past the table.
  EXPECT_EQ(html.find(">w50<"), std::string::npos);
  EXPECT_NE(html.find("corpus/wrdfrq.txt</code>: 150 lines"), std::string::npos);
}

TEST(ReportPage, SaysHowManyCountsWereAsterisksAndWhichWords) {
  Page page = page_of(list_line(2, "a") + list_line(1, "b") + list_line_with_field("******", "the") +
                      list_line_with_field("******", "<of>"));
  EXPECT_NE(page.html.find("2 words have the count <code>******</code>"), std::string::npos);
  // The full stop right after the second word shows that the list ends there.
  EXPECT_NE(page.html.find(">the</span>, <span class=\"word\">&lt;of&gt;</span>."), std::string::npos);
  EXPECT_NE(page.html.find("<td>counts of ****** left out</td><td class=\"number\">2</td>"), std::string::npos);
  EXPECT_EQ(page_of(list_line(1, "a")).html.find("<p class=\"note\">"), std::string::npos);
}

TEST(ReportPage, AnEmptyListStillMakesAPage) {
  Page page = page_of("");
  EXPECT_EQ(occurrences(page.html, "<svg "), 2u);
  EXPECT_EQ(occurrences(page.html, "no words in the list"), 2u);
  EXPECT_NE(page.html.find("The list holds no words"), std::string::npos);
  EXPECT_EQ(page.html.find("<circle"), std::string::npos);
}

// The texts that are numbers or percentages, in order.
std::vector<std::string> tick_labels(const std::string& svg) {
  std::vector<std::string> labels;
  for (std::size_t start = svg.find("<text "); start != std::string::npos; start = svg.find("<text ", start + 1)) {
    std::size_t open_end = svg.find('>', start), close = svg.find("</text>", start);
    std::string content = svg.substr(open_end + 1, close - open_end - 1);
    // Titles and captions contain other characters and are dropped; "1,000" and "50%" stay. A
    // label with a decimal point would be dropped as well.
    if (!content.empty() && content.find_first_not_of("0123456789,%") == std::string::npos)
      labels.push_back(content);
  }
  return labels;
}

// Axes run over whole decades that hold the data, labelled at each power of
// ten: 1,500 ranks take 1 to 10,000, a top count of 999 takes 1 to 1,000.
TEST(ReportPlots, TicksAtPowersOfTen) {
  std::vector<std::uint32_t> counts(1500, 1);
  counts[0] = 999;
  ListFigures figures = compute_figures(counts, 0);
  std::vector<std::string> rank_labels = tick_labels(rank_frequency_svg(counts, figures));
  EXPECT_EQ(rank_labels, (std::vector<std::string>{"1", "10", "100", "1,000", "10,000",  // ranks
                                                   "1", "10", "100", "1,000"}));         // counts
  std::vector<std::string> coverage_labels = tick_labels(coverage_svg(counts, figures));
  EXPECT_EQ(coverage_labels.front(), "0%");
  EXPECT_EQ(coverage_labels[10], "100%");
  // The percentage labels take indexes 0 to 10, so the rank labels start at 11.
  EXPECT_EQ(std::vector<std::string>(coverage_labels.begin() + 11, coverage_labels.end()),
            (std::vector<std::string>{"1", "10", "100", "1,000", "10,000"}));
}

// A million words: a few hundred points, a page of tens of kilobytes.
TEST(ReportPlots, AMillionWordsAreThinnedToOnePointPerPixelStep) {
  std::vector<std::uint32_t> counts(1000000);
  // Integer division gives 500,000 at rank 1 and 166,666 at rank 3. Past rank 500,000 it gives 0,
  // which the maximum lifts to 1, so no word has a zero count.
  for (std::size_t i = 0; i < counts.size(); ++i)
    counts[i] = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(500000 / (i + 1)));
  ListFigures figures = compute_figures(counts, 0);
  std::string rank_plot = rank_frequency_svg(counts, figures);
  std::string coverage_plot = coverage_svg(counts, figures);
  std::size_t points = occurrences(rank_plot, "<circle ");
  EXPECT_GT(points, 100u);
  // Counts never rise with rank, so the points run only rightwards and downwards, and steps of at
  // least a pixel cannot outnumber width plus height.
  EXPECT_LT(points, static_cast<std::size_t>(kPlotWidth + kPlotHeight));
  // Commas stand in for points, one per x,y pair; the 20 extra allow for those in labels such as
  // 1,000,000.
  std::size_t curve_points = occurrences(coverage_plot, ",");
  EXPECT_LT(curve_points, static_cast<std::size_t>(kPlotWidth + kPlotHeight) + 20);
  EXPECT_LT(rank_plot.size() + coverage_plot.size(), 100u * 1024);
  // Thinning reduces the points drawn, not the number of words stated.
  EXPECT_NE(rank_plot.find("1,000,000 words ("), std::string::npos);
}

TEST(ReportPlots, TheFittedLineIsDrawnWhenThereAreTwoRanks) {
  // Counts 12 and 6 at ranks 1 and 2 halve as the rank doubles, a slope of -1 on logarithmic axes.
  // The single-word check also requires that axes and grid use no line elements, since one would
  // match the search.
  std::vector<std::uint32_t> two = {12, 6}, one = {12};
  EXPECT_NE(rank_frequency_svg(two, compute_figures(two, 0)).find("<line "), std::string::npos);
  EXPECT_EQ(rank_frequency_svg(one, compute_figures(one, 0)).find("<line "), std::string::npos);
}

}  // namespace
}  // namespace wrdfrq::report
