// The message box: text breaking, layout, drawing, keys, mouse and the line
// form, with the examples of the missing-input error report.
#include <gtest/gtest.h>

#include "console/message_box_layout.h"
#include "console/scripted_backend.h"

namespace wrdfrq {
namespace {

using testing::ScriptedConsole;
using testing::ScriptedEvent;

const std::string kOpenError = "Error SDF/1001  Open error: TEXT.txt";  // 36 bytes
const std::string kDosLine = "(DOS Error 2)";                          // 13 bytes
// The position in this list is the answer: 1 for Quit, 2 for Retry, 3 for Default. The first
// letters differ, so each letter key names one choice.
const std::vector<std::string> kChoices = {"Quit", "Retry", "Default"};

// --- breaking --------------------------------------------------------------

struct BreakCase {
  const char* name;
  std::string message;
  // This is the width of the screen. The limits for a line follow from it: at 80 columns, 57 is
  // preferred and 76 is the most.
  int width;
  // The blank at which a line breaks belongs to neither line and is not counted.
  std::vector<std::size_t> lengths;
};

class BreakCases : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakCases, LineLengths) {
  const BreakCase& c = GetParam();
  // Preparing comes before breaking, and the two together turn semicolons and line feeds into line
  // ends.
  const auto lines = break_box_message(prepare_box_message(c.message), c.width);
  std::vector<std::size_t> lengths;
  for (const auto& line : lines) lengths.push_back(line.size());
  EXPECT_EQ(lengths, c.lengths);
}

// The length is count times length plus count - 1 blanks. Ten words of 9 give 99 bytes, which
// break into 49, one dropped blank and 49.
std::string words(int count, int length) {  // "aaaa aaaa ..." of count words
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += std::string(length, 'a');
  }
  return text;
}

using L = std::vector<std::size_t>;
// A final line feed leaves an empty last line. A blank at the very start is no place to break,
// since the line before it would be empty, so that text is cut at 76 like a text without blanks.
INSTANTIATE_TEST_SUITE_P(
    Messages, BreakCases,
    ::testing::Values(
        BreakCase{"two_hundred_bytes_no_blank", std::string(200, 'x'), 80, L{76, 76, 48}},
        BreakCase{"semicolon_lines", kOpenError + ";" + kDosLine, 80, L{36, 13}},
        BreakCase{"line_feed_lines", "ab\ncd\n", 80, L{2, 2, 0}},
        BreakCase{"empty", "", 80, L{0}},
        // 9-byte words: blanks at 9, 19, ... 49 are within P = 57, the next
        // at 59 is not: the line ends at the blank at 49.
        BreakCase{"breaks_at_last_blank_within_preferred", words(10, 9), 80, L{49, 49}},
        // One blank past P: the line runs on to M and ends at that blank.
        BreakCase{"breaks_at_first_blank_past_preferred",
                  std::string(60, 'a') + " " + std::string(30, 'b'), 80, L{60, 30}},
        BreakCase{"leading_blank_never_breaks", " " + std::string(99, 'c'), 80, L{76, 24}},
        BreakCase{"narrow_screen", std::string(10, 'z'), 10, L{6, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoxWidths, WidestAndPreferredFor80Columns) {
  // Four columns go to the frame and to one blank on each side of the text.
  EXPECT_EQ(box_widest_line(80), 76);
  // The preferred width is three quarters of the widest line: 57 of 76.
  EXPECT_EQ(box_preferred_width(80), 57);
  // At 5 columns the widest line is 1, and three quarters of that would round down to 0. The width
  // must stay at least 1, or a line could take no text.
  EXPECT_EQ(box_preferred_width(5), 1);
}

// Spaces, tabs and line ends alone make a choice blank. The list never ends up empty, so the box
// can be answered.
TEST(BoxChoices, BlankChoicesAreDroppedAndNoneLeavesOk) {
  EXPECT_EQ(usable_box_choices({"", " \t\r\n", "Go"}), std::vector<std::string>{"Go"});
  EXPECT_EQ(usable_box_choices({" ", ""}), std::vector<std::string>{"Ok"});
  EXPECT_EQ(usable_box_choices({}), std::vector<std::string>{"Ok"});
}

// --- layout ------------------------------------------------------------------

TEST(BoxLayout, TwoLineMissingInputReport) {
  const BoxLayout box =
      layout_box(break_box_message(prepare_box_message(kOpenError + ";" + kDosLine), 80),
                 kChoices, 25, 80);
  // The width counts the text alone. A blank and a frame column on each side make 40 columns, and
  // centring them on 80 gives columns 20 to 59.
  EXPECT_EQ(box.width, 36);
  // Two message lines, two frame rows, an empty row and the choice row make 6 rows. The 19 rows
  // left over are halved and rounded down, so the top is row 9.
  EXPECT_EQ(box.top, 9);
  EXPECT_EQ(box.bottom, 14);
  EXPECT_EQ(box.left, 20);
  EXPECT_EQ(box.right, 59);
  // The second line is 23 columns shorter than the text width. The odd column goes to the left,
  // which gives 12 there and puts the line at 22 + 12 = 34.
  EXPECT_EQ(box.line_cols, (std::vector<int>{22, 34}));
  EXPECT_EQ(box.choice_row, 13);
  ASSERT_EQ(box.choices.size(), 3u);
  // Each choice is drawn with a blank on both sides, and two blanks separate neighbours: 6 + 2 + 7
  // + 2 + 9 = 26 columns. Centred in the 38 columns inside the frame, they start at 21 + 6 = 27.
  EXPECT_EQ(box.choices[0].start_col, 27);
  EXPECT_EQ(box.choices[0].text_col, 28);
  // The end is the column after the last letter: Quit covers columns 28 to 31.
  EXPECT_EQ(box.choices[0].text_end, 32);
  EXPECT_EQ(box.choices[1].text_col, 36);
  EXPECT_EQ(box.choices[1].text_end, 41);
  EXPECT_EQ(box.choices[2].text_col, 45);
  EXPECT_EQ(box.choices[2].text_end, 52);
}

TEST(BoxLayout, OneLineMessageIsWidened) {
  const BoxLayout box = layout_box({std::string(28, 'm')}, kChoices, 25, 80);
  // A single line gets 4 more columns, so 28 becomes 32 and the text starts two columns further
  // in, at 26 instead of 24.
  EXPECT_EQ(box.width, 32);
  EXPECT_EQ(box.top, 10);
  EXPECT_EQ(box.bottom, 14);
  EXPECT_EQ(box.left, 22);
  EXPECT_EQ(box.right, 57);
  EXPECT_EQ(box.line_cols, std::vector<int>{26});
}

TEST(BoxLayout, TooManyLinesAreCutToTheScreenHeight) {
  const BoxLayout box = layout_box(std::vector<std::string>(12, "line"), {"Ok"}, 10, 40);
  // The frame, the empty row and the choice row need 4 of the 10 rows, which leaves 6 for the
  // message.
  EXPECT_EQ(box.line_count, 6);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.bottom, 9);
  // Lines are counted from 1 here, so 6 is the last one that shows.
  EXPECT_TRUE(box.line_shows(6));
  EXPECT_FALSE(box.line_shows(7));
}

// --- drawing -----------------------------------------------------------------

// Shows the box, checks it through `look` while it waits, then answers Esc.
class BoxOnScreen : public ::testing::Test {
 protected:
  ScriptedConsole s;
  void SetUp() override {
    s.console.clear_screen();
    s.console.write("under the box");
    // The dots cover rows 8 to 15 and columns 15 to 64, which is more than the box takes on each
    // side. Drawing outside the box or failing to put cells back becomes visible.
    for (int row = 8; row < 16; ++row) {
      s.console.set_cursor(row, 15);
      s.console.write(std::string(50, '.'));
    }
    // A position away from the box, so that the tests can tell whether the cursor is put back.
    s.console.set_cursor(3, 7);
  }
  // Reads what the display shows, not the console's own grid. The column range excludes its end.
  std::string shown_text(int row, int from, int to) const {
    std::string text;
    for (int col = from; col < to; ++col) text.push_back(static_cast<char>(s.script.shown[row * 80 + col].ch));
    return text;
  }
  std::uint8_t shown_attr(int row, int col) const { return s.script.shown[row * 80 + col].attr; }
};

TEST_F(BoxOnScreen, TwoLineReportDrawsFrameLinesAndChoicesInOneUpdate) {
  // This is a copy, so the drawing of the box cannot change it.
  const auto before = s.console.grid();
  s.script.keys({27});
  // The setup has already caused updates, so only the difference counts.
  const int presents = s.script.presents;
  EXPECT_EQ(s.console.message_box(kOpenError + ";" + kDosLine, kChoices), 0);
  // One update shows the complete box, one puts the screen back.
  EXPECT_EQ(s.script.presents, presents + 2);
  EXPECT_EQ(s.console.grid(), before);
  EXPECT_EQ(s.console.cursor_row(), 3);
  EXPECT_EQ(s.console.cursor_col(), 7);
  EXPECT_TRUE(s.script.shown_visible);
}

TEST_F(BoxOnScreen, TwoLineReportLayoutOnScreen) {
  s.script.keys({13});
  EXPECT_EQ(s.console.message_box(kOpenError + ";" + kDosLine, kChoices), 1);
  // The screen is already restored when the box returns. The picture taken at the key read is what
  // shows the box itself.
  const std::vector<Cell> seen = s.script.shown_at_read;
  // The helpers read the shown display, so the picture is put there for them.
  s.script.shown = seen;
  // The cursor is hidden while the box waits for a key.
  EXPECT_FALSE(s.script.visible_at_read);

  auto ch = [&](int row, int col) { return seen[row * 80 + col].ch; };
  // The frame uses code page 437 bytes: 0xDA, 0xBF, 0xC0 and 0xD9 are the corners, 0xC4 the
  // horizontal line and 0xB3 the vertical one.
  EXPECT_EQ(ch(9, 20), 0xDA);
  EXPECT_EQ(ch(9, 21), 0xC4);
  EXPECT_EQ(ch(9, 58), 0xC4);
  EXPECT_EQ(ch(9, 59), 0xBF);
  EXPECT_EQ(ch(10, 20), 0xB3);
  EXPECT_EQ(ch(13, 59), 0xB3);
  EXPECT_EQ(ch(14, 20), 0xC0);
  EXPECT_EQ(ch(14, 40), 0xC4);
  EXPECT_EQ(ch(14, 59), 0xD9);
  EXPECT_EQ(ch(8, 20), '.');   // outside the box untouched
  EXPECT_EQ(ch(10, 60), '.');
  EXPECT_EQ(ch(10, 19), '.');

  EXPECT_EQ(shown_text(10, 21, 59), " " + kOpenError + " ");
  // The 13 blanks on the left are the blank beside the frame and the 12 columns of centring; the
  // right side has 11 and that blank.
  EXPECT_EQ(shown_text(11, 21, 59), std::string(13, ' ') + kDosLine + std::string(12, ' '));
  EXPECT_EQ(shown_text(12, 21, 59), std::string(38, ' '));
  // The literals add up to the 38 columns inside the frame: 6 blanks, the 26 columns of the
  // choices and 6 blanks.
  EXPECT_EQ(shown_text(13, 21, 59),
            "      " " Quit " "  " " Retry " "  " " Default " "      ");
  for (int row = 9; row <= 14; ++row) {
    for (int col = 20; col <= 59; ++col) {
      // The selection colour covers the blanks around the word too, columns 27 to 32, while the
      // frame and all other cells of the box keep the box colour.
      const bool selected = row == 13 && col >= 27 && col <= 32;
      EXPECT_EQ(shown_attr(row, col), selected ? 0x1F : 0x4F) << row << "," << col;
    }
  }
}

TEST_F(BoxOnScreen, OneLineMessageStartsAtColumn26) {
  s.script.keys({27});
  s.console.message_box(std::string(28, 'M'), kChoices);
  const std::vector<Cell> seen = s.script.shown_at_read;
  s.script.shown = seen;
  EXPECT_EQ(seen[10 * 80 + 22].ch, 0xDA);
  EXPECT_EQ(seen[14 * 80 + 57].ch, 0xD9);
  // Three blanks on each side are the one beside the frame and two from the widening: 3 + 28 + 3 =
  // 34 columns.
  EXPECT_EQ(shown_text(11, 23, 57), "   " + std::string(28, 'M') + "   ");
  EXPECT_EQ(seen[9 * 80 + 22].ch, '.');
}

TEST_F(BoxOnScreen, TheSelectionFollowsTheArrows) {
  std::vector<std::vector<Cell>> seen(1);
  s.script.keys({key::kRight, 13});
  EXPECT_EQ(s.console.message_box(kOpenError + ";" + kDosLine, kChoices), 2);
  // The last read is the one that took Enter, so this picture shows the box after the arrow has
  // moved the selection.
  seen[0] = s.script.shown_at_read;
  // The old choice must go back to the box colour, or two choices would look selected.
  EXPECT_EQ(seen[0][13 * 80 + 27].attr, 0x4F);
  EXPECT_EQ(seen[0][13 * 80 + 35].attr, 0x1F);  // " Retry " from column 35 to 41
  EXPECT_EQ(seen[0][13 * 80 + 41].attr, 0x1F);
  // Column 42 is one of the two blanks between choices and never takes the selection colour.
  EXPECT_EQ(seen[0][13 * 80 + 42].attr, 0x4F);
}

// Taken back after a stop (the scripted display is wiped then), the display
// gets the waiting box whole before the next key is read, and the box goes
// on taking its keys.
TEST_F(BoxOnScreen, ARepaintRequestShowsTheWaitingBoxWholeAndItKeepsWaiting) {
  const auto before = s.console.grid();
  s.script.keys({key::kRight});
  // The request sits between two keys, so it reaches the box while it is waiting with Retry
  // selected.
  s.script.repaint_request();
  s.script.keys({key::kRight, 13});
  EXPECT_EQ(s.console.message_box(kOpenError + ";" + kDosLine, kChoices), 3);
  EXPECT_EQ(s.script.repaint_requests, 1);
  const auto& reads = s.script.shown_at_reads;
  // One picture is taken for each key: two arrows and Enter. The repaint request does not count as
  // a read.
  ASSERT_EQ(reads.size(), 3u);
  // Read 1 saw Quit selected, read 2 (right after the request) Retry, over
  // the whole screen: the box and what stands around it.
  std::vector<Cell> expected = reads[0];
  for (int col = 27; col <= 32; ++col) expected[13 * 80 + col].attr = colour::kBox;
  for (int col = 35; col <= 41; ++col) expected[13 * 80 + col].attr = colour::kSelection;
  EXPECT_EQ(reads[1], expected);
  // This cell is outside the box, so it shows that the background was repainted as well.
  EXPECT_EQ(reads[1][8 * 80 + 15].ch, '.');
  EXPECT_EQ(s.console.grid(), before);
  EXPECT_EQ(s.script.shown, before);
}

// --- keys ------------------------------------------------------------------

struct BoxKeyCase {
  const char* name;
  std::vector<ScriptedEvent> events;
  // 0 is the answer for Esc, and choices count from 1.
  int result;
};

class BoxKeys : public ::testing::TestWithParam<BoxKeyCase> {};

TEST_P(BoxKeys, Answer) {
  ScriptedConsole s;
  // The events are queued before the box opens, and the box takes them in order until one of them
  // answers.
  for (const auto& event : GetParam().events) s.script.events.push_back(event);
  EXPECT_EQ(s.console.message_box(kOpenError + ";" + kDosLine, kChoices), GetParam().result);
}

using E = std::vector<ScriptedEvent>;
ScriptedEvent k(int code) { return {code}; }
// Rows and columns count from 0, as in the layout.
ScriptedEvent click(int row, int col) { return {key::kMouseLeftDown, row, col}; }

// The choices are on row 13. Only the letters take a click: Retry from column 36 to 40 and Default
// from 45 to 51. The blanks at 32 and 35 are coloured with their choices but do not answer. Right,
// Tab, Right goes 1, 2, 3 and round to 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, BoxKeys,
    ::testing::Values(
        BoxKeyCase{"esc", E{k(27)}, 0},
        BoxKeyCase{"enter_without_moving", E{k(13)}, 1},
        BoxKeyCase{"space", E{k(key::kRight), k(' ')}, 2},
        BoxKeyCase{"lower_r", E{k('r')}, 2},
        BoxKeyCase{"upper_r", E{k('R')}, 2},
        BoxKeyCase{"d", E{k('d')}, 3},
        BoxKeyCase{"no_match_ignored", E{k('x'), k(key::kUp), k(-3), k(13)}, 1},
        BoxKeyCase{"left_from_first_is_last", E{k(key::kLeft), k(13)}, 3},
        BoxKeyCase{"shift_tab_from_first_is_last", E{k(key::kShiftTab), k(13)}, 3},
        BoxKeyCase{"right_from_last_is_first", E{k(key::kRight), k(key::kTab), k(key::kRight), k(13)}, 1},
        BoxKeyCase{"click_on_text", E{click(13, 36)}, 2},
        BoxKeyCase{"click_on_last_letter", E{click(13, 51)}, 3},
        BoxKeyCase{"click_on_blank_ignored", E{click(13, 35), click(13, 32), click(12, 36), k(27)}, 0},
        BoxKeyCase{"ctrl_c_is_no_letter", E{k(3), k(13)}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBox, NoUsableChoiceOffersOk) {
  ScriptedConsole s;
  s.script.keys({'o'});
  // The lower-case letter picks the "Ok" that was put in, and its answer is 1 as for a first
  // choice.
  EXPECT_EQ(s.console.message_box("Hello", {" ", ""}), 1);
  // One line of 5 widened to 9; B = 6; W = 9; columns 33 to 45.
  const std::vector<Cell> seen = s.script.shown_at_read;
  std::string row;
  for (int col = 33; col <= 45; ++col) row.push_back(static_cast<char>(seen[13 * 80 + col].ch));
  // " Ok " takes 4 of the 11 inner columns, and the odd column left over goes to the right: 3
  // blanks before it and 4 after it.
  EXPECT_EQ(row, "\xb3" "    Ok     " "\xb3");
}

TEST(MessageBox, ClosedInputAnswersTheCurrentChoiceWithoutCancelling) {
  ScriptedConsole s;
  s.script.closes_when_empty = true;
  int cancels = 0;
  s.console.set_cancel_handler([&] { ++cancels; });
  EXPECT_EQ(s.console.message_box(kOpenError, kChoices), 1);
  s.script.keys({key::kRight});
  // The arrow still counts before the input ends, so the answer is the second choice and not the
  // default one.
  EXPECT_EQ(s.console.message_box(kOpenError, kChoices), 2);
  // Unlike a plain waiting read, the box does not turn closed input into a cancel request.
  EXPECT_EQ(cancels, 0);
}

TEST(MessageBox, AnEndingProgramStillPutsTheScreenBack) {
  ScriptedConsole s;
  s.console.clear_screen();
  s.console.write("abc");
  const auto before = s.console.grid();
  // The cancel report is written on the screen the box found, at its cursor.
  std::vector<Cell> seen_by_report;
  int report_col = -1;
  // The throw stands for a program that ends inside the handler. The box must have put the screen
  // and the cursor back before it calls the handler, and what the handler sees on the display
  // proves that order.
  s.console.set_cancel_handler([&] {
    seen_by_report = s.script.shown;
    report_col = s.script.shown_col;
    throw 42;
  });
  s.script.keys({key::kAltC});
  EXPECT_THROW(s.console.message_box(kOpenError, kChoices), int);
  EXPECT_EQ(seen_by_report, before);
  EXPECT_EQ(report_col, 3);
  // The exception passes through the box, and neither the grid nor the display may keep any part
  // of it.
  EXPECT_EQ(s.console.grid(), before);
  EXPECT_EQ(s.script.shown, before);
}

// --- line form ---------------------------------------------------------------

struct LineFormCase {
  const char* name;
  int rows, columns;
  // Selects the line form even on a screen that is large enough for the box.
  bool transcript;
};

class LineForm : public ::testing::TestWithParam<LineFormCase> {};

TEST_P(LineForm, WritesTheQuestionAndAnswersByLetter) {
  const LineFormCase& c = GetParam();
  ScriptedConsole s(c.rows, c.columns);
  s.script.transcript_mode = c.transcript;
  s.console.clear_screen();
  // Enter, space and the arrow do not answer here, because the line form has no selected choice.
  // The box would have returned 1 at the first key.
  s.script.keys({13, ' ', key::kRight, 'x', 'r'});
  EXPECT_EQ(s.console.message_box(kOpenError + ";" + kDosLine, kChoices), 2);
  if (c.transcript) {
    // The ignored keys leave no trace in the transcript, and the answer is followed by a line end.
    EXPECT_EQ(s.script.transcript_bytes,
              kOpenError + "\r\n" + kDosLine + " (Quit, Retry, Default) r\r\n");
  } else {
    // On a real screen the cursor stays right after the answer.
    const int end = static_cast<int>((kDosLine + " (Quit, Retry, Default) r").size());
    // The text is 13 + 25 = 38 columns long. It ends at column 38 on a screen of 80 columns and
    // wraps to column 2 on one of 4.
    EXPECT_EQ(s.console.cursor_col(), end % c.columns);
  }
  EXPECT_TRUE(s.script.shown_visible);
}

INSTANTIATE_TEST_SUITE_P(Screens, LineForm,
                         ::testing::Values(LineFormCase{"four_rows", 4, 80, false},
                                           LineFormCase{"four_columns", 25, 4, false},
                                           LineFormCase{"transcript", 25, 80, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Left with Esc, the box is asked again (as the error handler does): in the
// transcript the second question stands on its own line, and so does what
// follows an answer that the end of the input gave.
TEST(LineForm, TranscriptEndsEveryAnsweredQuestionWithALineEnd) {
  ScriptedConsole s(25, 80);
  s.script.transcript_mode = true;
  // Esc is the only key, so the first question is left with it and the second one meets the end of
  // the input.
  s.script.closes_when_empty = true;
  s.script.keys({27});
  const std::string question = "m (Quit, Retry, Default) ";
  EXPECT_EQ(s.console.message_box("m", kChoices), 0);
  EXPECT_EQ(s.console.message_box("m", kChoices), 1);
  s.console.plain_output("next");
  // No letter is echoed for Esc or for the end of the input, but the line end is still written, so
  // "next" starts on a line of its own.
  EXPECT_EQ(s.script.transcript_bytes, question + "\r\n" + question + "\r\nnext");
}

TEST(LineForm, EscIsZeroAndAQuitRequestOrClosedInputIsOne) {
  {
    // A screen of 3 by 3 has no room for the box, so the line form is used without the transcript
    // mode.
    ScriptedConsole s(3, 3);
    s.script.keys({27});
    EXPECT_EQ(s.console.message_box("m", kChoices), 0);
  }
  {
    ScriptedConsole s(3, 3);
    // No handler is set, so Alt+C stays pending as a quit request. It gives the first choice, not
    // the 0 of Esc.
    s.script.keys({key::kAltC});
    EXPECT_EQ(s.console.message_box("m", kChoices), 1);
  }
  {
    ScriptedConsole s(3, 3);
    // With no key to come, the question must still return instead of waiting without end.
    s.script.closes_when_empty = true;
    EXPECT_EQ(s.console.message_box("m", kChoices), 1);
  }
}

}  // namespace
}  // namespace wrdfrq
