// Key wait and line input.
#include <gtest/gtest.h>

#include "console/scripted_backend.h"

namespace wrdfrq {
namespace {

using testing::ScriptedConsole;

// The length of 28 also gives the column where the echo is expected.
constexpr std::string_view kPrompt = "Press any key to continue...";

struct KeyWaitCase {
  const char* name;
  int code;
  // Keys that are not characters give one zero byte, so the result has length 1 in all these rows.
  std::string result;
  std::string echoed;  // what stands after the prompt
};

class KeyWaitCases : public ::testing::TestWithParam<KeyWaitCase> {};

TEST_P(KeyWaitCases, EchoesCharactersOnly) {
  const KeyWaitCase& c = GetParam();
  ScriptedConsole s;
  s.console.clear_screen();
  // The text puts the cursor in the middle of row 0, and the prompt must then start at the left of
  // row 1.
  s.console.write("x");
  s.script.keys({c.code});
  EXPECT_EQ(s.console.key_wait(), c.result);
  EXPECT_EQ(s.row_text(1, 0, kPrompt.size()), kPrompt);
  // Two cells are read and the expected echo is padded with blanks to the same length, so a stray
  // second character would show up.
  const std::string after = s.row_text(1, kPrompt.size(), kPrompt.size() + 2);
  EXPECT_EQ(after, c.echoed + std::string(2 - c.echoed.size(), ' '));
  // Only the cursor tells an echoed space from no echo at all, since the cells look the same:
  // column 29 after a space, 28 after an arrow key.
  EXPECT_EQ(s.console.cursor_col(), static_cast<int>(kPrompt.size() + c.echoed.size()));
}

// Character codes run up to the upper bytes, such as 0x82. Negative codes and codes above 255,
// such as 286 for an Alt letter, are not echoed.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyWaitCases,
    ::testing::Values(KeyWaitCase{"letter", 'y', "y", "y"},
                      KeyWaitCase{"space", ' ', " ", " "},
                      KeyWaitCase{"upper_byte", 0x82, "\x82", "\x82"},
                      KeyWaitCase{"enter", key::kEnter, std::string(1, '\0'), ""},
                      KeyWaitCase{"arrow", key::kUp, std::string(1, '\0'), ""},
                      KeyWaitCase{"function_key", -4, std::string(1, '\0'), ""},
                      KeyWaitCase{"alt_letter", 286, std::string(1, '\0'), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyWait, UsesTheGivenPromptAndIgnoresMouseEvents) {
  ScriptedConsole s;
  s.console.clear_screen();
  // The click comes before the key, so a wait that took it as an answer would not return "q".
  s.script.click(0, 0);
  s.script.keys({'q'});
  EXPECT_EQ(s.console.key_wait("Go?"), "q");
  EXPECT_EQ(s.row_text(1, 0, 4), "Go?q");
}

struct LineInputCase {
  const char* name;
  std::vector<int> keys;
  // No value means that the input was left with Esc. That differs from an empty string, which is
  // Enter on an empty line.
  std::optional<std::string> result;
};

class LineInputCases : public ::testing::TestWithParam<LineInputCase> {};

TEST_P(LineInputCases, EditsAsTyped) {
  const LineInputCase& c = GetParam();
  ScriptedConsole s;
  s.console.clear_screen();
  for (int code : c.keys) s.script.keys({code});
  const auto result = s.console.line_input("Name: ");
  EXPECT_EQ(result, c.result);
  // After leaving with Esc there is no text to compare with the screen, so the echo is checked
  // only for entered lines.
  if (result) {
    // The echo matches the buffer: prompt, text, and nothing after it.
    EXPECT_EQ(s.row_text(1, 0, 6 + result->size()), "Name: " + *result);
    // This catches an erase that shortens the buffer but leaves the letter on the screen. For a,
    // b, backspace, c the text is "ac", so the blank and the cursor stand at column 8.
    EXPECT_EQ(s.console.cell(1, 6 + result->size()).ch, ' ');
    EXPECT_EQ(s.console.cursor_col(), static_cast<int>(6 + result->size()));
  }
}

using K = std::vector<int>;
// Two Esc leave only when they directly follow each other: a key between them, even an ignored one
// such as Tab, starts the count again. Code 127 is an ordinary character here, because erasing
// goes by code 8 or the left arrow.
INSTANTIATE_TEST_SUITE_P(
    Editing, LineInputCases,
    ::testing::Values(
        LineInputCase{"typed", K{'a', 'b', 'c', 13}, "abc"},
        LineInputCase{"enter_on_empty_line", K{13}, ""},
        LineInputCase{"backspace", K{'a', 'b', 8, 'c', 13}, "ac"},
        LineInputCase{"left_arrow_erases", K{'a', 'b', key::kLeft, 13}, "a"},
        LineInputCase{"backspace_on_empty_line", K{8, 8, 'z', 13}, "z"},
        LineInputCase{"single_esc_changes_nothing", K{'a', 27, 'b', 13}, "ab"},
        LineInputCase{"esc_letter_esc_stays", K{27, 'x', 27, 13}, "x"},
        LineInputCase{"two_esc_leave", K{'a', 27, 27}, std::nullopt},
        LineInputCase{"ignored_keys_between_esc", K{27, key::kTab, 27, 13}, ""},
        LineInputCase{"non_characters_ignored",
                      K{key::kTab, key::kUp, key::kRight, key::kHome, key::kEnd, key::kDelete,
                        -1, key::kF1, key::kCtrlEnter, 286, 'q', 13},
                      "q"},
        LineInputCase{"ctrl_backspace_is_a_character", K{127, 13}, "\x7f"},
        LineInputCase{"blanks_kept", K{' ', ' ', ' ', 13}, "   "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineInput, TakesAtMost255Characters) {
  ScriptedConsole s;
  s.console.clear_screen();
  // One key more than fits. The last one, 'v', must be dropped without replacing the 'u' before
  // it.
  for (int i = 0; i < 256; ++i) s.script.keys({'a' + i % 26});
  s.script.keys({13});
  const auto result = s.console.line_input("P");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->size(), 255u);
  // "P" and 255 characters fill 256 cells: row 1 to column 15 of row 4.
  EXPECT_EQ(s.console.cursor_row(), 4);
  // 256 cells are three full rows of 80 and 16 cells of row 4, which leaves the cursor at column
  // 16.
  EXPECT_EQ(s.console.cursor_col(), 16);
  EXPECT_EQ(s.console.cell(4, 15).ch, static_cast<std::uint8_t>('a' + 254 % 26));
}

TEST(LineInput, EchoWrapsAndBackspaceReachesTheRowAbove) {
  ScriptedConsole s;
  s.console.clear_screen();
  s.script.text(std::string(78, 'w'));  // prompt "P:" and 78 characters fill row 1
  // The 'z' lands at the start of row 2. The first backspace erases it, and the second has to go
  // back over the row end to erase the last 'w' at column 79 of row 1.
  s.script.keys({'z', 8, 8, 13});
  const auto result = s.console.line_input("P:");
  EXPECT_EQ(*result, std::string(77, 'w'));
  EXPECT_EQ(s.console.cursor_row(), 1);
  EXPECT_EQ(s.console.cursor_col(), 79);
  EXPECT_EQ(s.console.cell(1, 79).ch, ' ');
  EXPECT_EQ(s.console.cell(2, 0).ch, ' ');
}

TEST(LineInput, APendingQuitRequestReturnsTheTextSoFar) {
  ScriptedConsole s;
  // The letter after Alt+C must not get into the text. The result still has a value, unlike after
  // two Esc.
  s.script.keys({'a', 'b', key::kAltC, 'c'});
  EXPECT_EQ(s.console.line_input("P"), std::optional<std::string>("ab"));
}

TEST(LineInput, ClosedInputEndsWithTheCancelRequest) {
  ScriptedConsole s;
  s.script.closes_when_empty = true;
  int cancels = 0;
  s.console.set_cancel_handler([&] { ++cancels; });
  s.script.text("ab");
  EXPECT_EQ(s.console.line_input("P"), std::optional<std::string>("ab"));
  // The waiting read raises the request once, and the line input must end on it instead of reading
  // on.
  EXPECT_EQ(cancels, 1);
}

}  // namespace
}  // namespace wrdfrq
