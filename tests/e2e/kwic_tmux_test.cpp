// The concordance as a terminal shows it: wrdfrq run piped over a text of
// Chinese and Latin words, then wrdfrq-report --kwic in tmux, its screen
// read back. Columns are counted as the terminal counts them (wcwidth in a
// UTF-8 locale, which tmux places its cells by).
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/wait.h>

#include <cwchar>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "files/temp_directory.h"
#include "missing_package.h"

namespace {

using wrdfrq::testing::code_points;
using wrdfrq::testing::Tmux;

// The cells each code point of `text` takes in the terminal.
std::vector<int> terminal_cells(const std::u32string& text) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  const locale_t before = uselocale(utf8);
  std::vector<int> cells;
  for (char32_t c : text) cells.push_back(std::max(0, wcwidth(static_cast<wchar_t>(c))));
  uselocale(before);
  return cells;
}

// The TSV's rows, each its fields.
std::vector<std::vector<std::string>> tsv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    fields.resize(5);
    rows.push_back(fields);
  }
  return rows;
}

// The node 词 after left contexts of every kind: none, Latin, Chinese with
// full-width punctuation, an ideograph beyond the first plane, accents
// precomposed and combining, an emoji, and two that are wider than the
// column of 2 x 12 cells (one whose cut falls inside a wide character).
const char* const kLines[] = {
    "我们 统计 词 频 。",
    "词 与 词 之间",
    "the word 词 is Chinese",
    "《红楼梦》 ， 词 “引号” ……",
    "\xf0\xa0\x80\x80\xf0\xa0\x80\x81 naïve 词 x",  // 𠀀𠀁 naïve
    "cafe\xcc\x81 au 词 lait",                      // café, its é an e and a combining acute
    "好 \xf0\x9f\x98\x80 词 表情",                   // 😀
    "supercalifragilistic 中华人民共和国 词 end",
    "中abcdefghijk lmnopqrstuv 词",
};

TEST(KwicInTmux, TheNodesStartInOneColumnAndAWideLeftContextKeepsItsEnd) {
  if (!Tmux::available()) WRDFRQ_SKIP_WITHOUT_PACKAGE("tmux", "tmux is not installed");
  wrdfrq::testing::TempDirectory dir;
  std::string text;
  for (const char* line : kLines) text += std::string(line) + "\r\n";
  dir.put("TEXT.txt", text);
  const int made =
      std::system(("cd '" + dir.path() + "' && printf ' \\n' | '" + WRDFRQ_BINARY + "' > /dev/null 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(made) && WEXITSTATUS(made) == 0);

  Tmux tmux("kwic-tmux", 150, 20);
  ASSERT_TRUE(tmux.start(std::string("\"") + WRDFRQ_REPORT_BINARY + "\" --kwic 词 --context 2", dir.path()));
  ASSERT_TRUE(tmux.wait_for_text("PROGRAM-EXIT=0")) << "the concordance did not end well";
  const std::vector<std::vector<std::string>> rows = tsv_rows(dir.read("wrdfrq-report-kwic.tsv"));
  ASSERT_EQ(rows.size(), 10u);
  std::vector<std::string> screen = tmux.screen();
  screen.resize(rows.size());

  // Where 词 stands on each line, in cells.
  const char32_t node = U'词';
  std::vector<std::vector<int>> node_columns;
  for (const std::string& row : screen) {
    const std::u32string points = code_points(row);
    const std::vector<int> cells = terminal_cells(points);
    std::vector<int> columns;
    for (std::size_t i = 0, column = 0; i < points.size(); column += cells[i], ++i)
      if (points[i] == node) columns.push_back(static_cast<int>(column));
    node_columns.push_back(columns);
  }
  // The node's column: the one every line has 词 in (the first line has it once).
  ASSERT_EQ(node_columns[0].size(), 1u) << screen[0];
  const int column = node_columns[0][0];
  for (std::size_t r = 0; r < screen.size(); ++r) {
    SCOPED_TRACE(screen[r]);
    EXPECT_NE(std::find(node_columns[r].begin(), node_columns[r].end(), column), node_columns[r].end())
        << "the node is not in column " << column;
  }
  EXPECT_LE(column, 2 * 12 + 1);

  // Left of the node: the end of the line's left context, right-aligned.
  for (std::size_t r = 0; r < screen.size(); ++r) {
    SCOPED_TRACE(screen[r]);
    const std::u32string points = code_points(screen[r]);
    const std::vector<int> cells = terminal_cells(points);
    std::size_t at = 0;
    for (int taken = 0; taken < column; ++at) taken += cells[at];
    std::u32string shown_left = points.substr(0, at);
    ASSERT_EQ(shown_left.back(), U' ');
    shown_left.pop_back();
    const std::u32string blanks = U" ";
    const std::u32string left = code_points(rows[r][2]);
    const std::u32string kept = shown_left.substr(std::min(shown_left.find_first_not_of(blanks), shown_left.size()));
    EXPECT_TRUE(left.ends_with(kept)) << "not the end of \"" << rows[r][2] << "\"";
    if (kept.size() < left.size()) {
      // Cut to the column: it fills it but for half a wide character.
      EXPECT_GE(column - 1 - static_cast<int>(shown_left.size() - kept.size()), 2 * 12 - 1);
      EXPECT_FALSE(kept.empty());
    } else {
      EXPECT_EQ(kept, left);
    }
  }
}

}  // namespace
