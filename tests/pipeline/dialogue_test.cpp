/*
 * Plays key scripts through the opening dialogue and compares the screens with the expected text,
 * row by row. One key list serves a whole run: its first key ends the first screen and the rest
 * goes to the filename prompt. A shared helper runs the dialogue and hands back the answer with
 * the console and its backend. The backend keeps the screen as it stood at each key, so a test
 * picks its moment by index in that list. The working screen is tested by itself, without the
 * dialogue.
 */
#include "pipeline/dialogue.h"

#include <gtest/gtest.h>

#include "console/scripted_backend.h"

namespace wrdfrq {
namespace {

using testing::KeyScriptBackend;
using testing::typed;
using testing::operator+;

constexpr int kAnyKey = ' ';

// Screen rows are compared at full width, so the text is cut or padded with blanks to kColumns:
// "ab" becomes two letters and blanks to the row's end.
std::string row_text(std::string_view text) {
  std::string row(text.substr(0, KeyScriptBackend::kColumns));
  row.resize(KeyScriptBackend::kColumns, ' ');
  return row;
}

struct DialogueRun {
  std::optional<std::string> answer;
  std::unique_ptr<Console> console;
  // Points into what console was given, so use it only while console lives.
  KeyScriptBackend* backend;
};

DialogueRun run_dialogue(std::vector<int> keys) {
  auto backend = std::make_unique<KeyScriptBackend>(std::move(keys));
  // Taken before the move below, which leaves the unique_ptr null.
  KeyScriptBackend* raw = backend.get();
  auto console = std::make_unique<Console>(std::move(backend));
  std::optional<std::string> answer = ask_base_name(*console);
  return {std::move(answer), std::move(console), raw};
}

TEST(Dialogue, FirstScreenLineForLine) {
  // typed("") is Enter alone, which is enough to let the prompt finish.
  DialogueRun run = run_dialogue(std::vector<int>{kAnyKey} + typed(""));
  const auto& screen = run.backend->screens_at_key.at(0);
  // Each line begins with a line end, so the first text line is row 2. The
  // 85-byte line wraps into row 10.
  const std::vector<std::string> expected = {
      "",
      "",
      "This programme writes a word frequency list to the file wrdfrq.txt ",
      "Words are counted between spaces. The Chinese text thus has to be \"separated.\"",
      "",
      "Input is an ASCII text-file with lines of not more than 1000 characters! ",
      "The user is prompted for the filename. Default is TEXT.TXT. ",
      "The file-extension .TXT is obligatory. ",
      "",
      "If a file STOPWORD.TXT is provided (as ASCII text), these words will not be incl",
      "uded.",
      "",
      "wrdfrq: word frequency lists, new edition of 2026",
      "",
      "Press any key to continue...",
  };
  // Goes over the whole screen, not just the expected lines, so stray text further down fails too.
  for (std::size_t r = 0; r < screen.size(); ++r)
    EXPECT_EQ(screen[r], row_text(r < expected.size() ? expected[r] : "")) << "row " << r;
  EXPECT_EQ(kFirstScreen[10].size(), 49u);
}

TEST(Dialogue, SecondScreenLineForLineWithThePrompt) {
  DialogueRun run = run_dialogue(std::vector<int>{kAnyKey} + typed("ab"));
  const auto& screen = run.backend->screens_at_key.at(1);  // at the first typed key
  // One empty row for the line end that opens the first line, then 20 lines and the prompt make
  // 22, which puts the prompt on row 21.
  std::vector<std::string> expected{""};
  for (std::string_view line : kSecondScreen) expected.emplace_back(line);
  expected.emplace_back("Type filename without extension :  ");
  ASSERT_EQ(expected.size(), 22u);
  for (std::size_t r = 0; r < screen.size(); ++r)
    EXPECT_EQ(screen[r], row_text(r < expected.size() ? expected[r] : "")) << "row " << r;
  EXPECT_EQ(run.answer, "ab");
}

struct PromptCase {
  const char* what;
  std::vector<int> keys;  // after the key that ends the first screen
  std::optional<std::string> answer;
};

// Every case runs a fresh dialogue. nullopt means the user left; an answer comes back as the base
// name, without the input's extension.
TEST(Dialogue, PromptAnswers) {
  const PromptCase cases[] = {
      {"Enter alone", typed(""), "TEXT"},
      {"three blanks", typed("   "), "   "},
      {"two Esc leave", {key::kEsc, key::kEsc}, std::nullopt},
      {"Esc, letter, Esc does not leave", {key::kEsc, 'x', key::kEsc, key::kEnter}, "x"},
      {"backspace edits", typed("abc", false) + std::vector<int>{key::kBackspace} + typed("d"),
       "abd"},
      {"input extension cut", typed("Book.TXT"), "Book"},
      {"refused twice, then accepted", typed("wrdfrq") + typed("x.dbf") + typed("mine"), "mine"},
  };
  for (const auto& c : cases) {
    DialogueRun run = run_dialogue(std::vector<int>{kAnyKey} + c.keys);
    EXPECT_EQ(run.answer, c.answer) << c.what;
    // Keys left over would mean that the prompt ended too early, even where the answer happens to
    // match.
    EXPECT_TRUE(run.backend->script_done()) << c.what;
  }
}

TEST(Dialogue, RefusalSaysWhyAndAsksAgain) {
  DialogueRun run = run_dialogue(std::vector<int>{kAnyKey} + typed("records") + typed("z"));
  // At the final Enter the refusal stands on the row after the first answer
  // and the prompt again below it, with the second answer.
  const auto& screen = run.backend->screens_at_key.back();
  EXPECT_EQ(screen[21], row_text("Type filename without extension :  records"));
  EXPECT_EQ(screen[22],
            row_text("This name is used by the programme's own files; please choose another."));
  EXPECT_EQ(screen[23], row_text("Type filename without extension :  z"));
  EXPECT_EQ(run.answer, "z");
}

// The text written first must be gone afterwards, and the cursor must stand at the start of the
// row below the message.
TEST(Dialogue, WorkingScreen) {
  auto backend = std::make_unique<KeyScriptBackend>(std::vector<int>{});
  KeyScriptBackend* raw = backend.get();
  Console console(std::move(backend));
  console.write("left over");
  show_working_screen(console);
  const auto screen = raw->screen_text();
  for (int r = 0; r < KeyScriptBackend::kRows; ++r)
    EXPECT_EQ(screen[r], row_text(r == 3 ? "The program is working. " : "")) << "row " << r;
  EXPECT_EQ(console.cursor_row(), 4);
  EXPECT_EQ(console.cursor_col(), 0);
}

}  // namespace
}  // namespace wrdfrq
