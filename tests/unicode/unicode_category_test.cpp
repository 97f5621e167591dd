#include "unicode/character_rules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "missing_package.h"

namespace wrdfrq {
namespace {

using G = GeneralCategory;

const char* category_name(G category) {
  static const char* const names[] = {"Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl",
                                      "No", "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc",
                                      "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"};
  return names[static_cast<int>(category)];
}

std::string hex(char32_t cp) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

struct Case {
  char32_t cp;
  G category;
  bool non_word;
  bool shown_as_code;
};

// Every category once, the characters a word list meets at its edges, both
// ends of ranges the data gives as First/Last with the code point after
// them, and the code points the data leaves out.
const std::vector<Case> kCases = {
    // ASCII
    {U'A', G::Lu, false, false},      {U'z', G::Ll, false, false},     {U'0', G::Nd, false, false},
    {U'!', G::Po, true, false},       {U'-', G::Pd, true, false},      {U'(', G::Ps, true, false},
    {U')', G::Pe, true, false},       {U'_', G::Pc, true, false},      {U'$', G::Sc, true, false},
    {U'+', G::Sm, true, false},       {U'^', G::Sk, true, false},      {U' ', G::Zs, true, false},
    {U'\t', G::Cc, true, true},       {0x00, G::Cc, true, true},       {0x7F, G::Cc, true, true},
    // the other categories
    {0x01C5, G::Lt, false, false},    {0x02B0, G::Lm, false, false},   {0x0301, G::Mn, false, false},
    {0x0903, G::Mc, false, false},    {0x20DD, G::Me, false, false},   {0x2160, G::Nl, false, false},
    {0x00B2, G::No, false, false},    {0x00AB, G::Pi, true, false},    {0x00BB, G::Pf, true, false},
    {0x00A9, G::So, true, false},     {0x1F600, G::So, true, false},
    // invisible or spacing characters
    {0x0085, G::Cc, true, true},      {0x00A0, G::Zs, true, true},     {0x00AD, G::Cf, true, true},
    {0x200B, G::Cf, true, true},      {0x202A, G::Cf, true, true},     {0x202B, G::Cf, true, true},
    {0x202C, G::Cf, true, true},      {0x202D, G::Cf, true, true},     {0x202E, G::Cf, true, true},
    {0x2066, G::Cf, true, true},      {0x2067, G::Cf, true, true},     {0x2068, G::Cf, true, true},
    {0x2069, G::Cf, true, true},      {0x2028, G::Zl, true, true},     {0x2029, G::Zp, true, true},
    {0x3000, G::Zs, true, true},      {0xFEFF, G::Cf, true, true},     {0x1680, G::Zs, true, true},
    {0xE0001, G::Cf, true, true},
    // marks that follow a letter
    {0xFE0F, G::Mn, false, false},    {0xE0100, G::Mn, false, false},
    // Chinese punctuation
    {0x3002, G::Po, true, false},     {0xFF0C, G::Po, true, false},    {0x300C, G::Ps, true, false},
    // CJK ideographs, First/Last ranges and their neighbours
    {0x3400, G::Lo, false, false},    {0x4DBF, G::Lo, false, false},   {0x4DC0, G::So, true, false},
    {0x4E00, G::Lo, false, false},    {0x4E2D, G::Lo, false, false},   {0x9FFF, G::Lo, false, false},
    {0x20000, G::Lo, false, false},   {0x2A6DF, G::Lo, false, false},  {0x2A6E0, G::Cn, false, false},
    {0x2B739, G::Lo, false, false},   {0x2EBE0, G::Lo, false, false},  {0x30000, G::Lo, false, false},
    {0x3134A, G::Lo, false, false},   {0x3134B, G::Cn, false, false},  {0x31350, G::Lo, false, false},
    {0x323AF, G::Lo, false, false},   {0x323B0, G::Cn, false, false},
    {0xAC00, G::Lo, false, false},    {0xD7A3, G::Lo, false, false},   {0xD7A4, G::Cn, false, false},
    {0x17000, G::Lo, false, false},   {0x187F7, G::Lo, false, false},  {0x187F8, G::Cn, false, false},
    // surrogates
    {0xD800, G::Cs, false, false},    {0xDB7F, G::Cs, false, false},   {0xDB80, G::Cs, false, false},
    {0xDC00, G::Cs, false, false},    {0xDFFF, G::Cs, false, false},
    // private use
    {0xE000, G::Co, false, false},    {0xF8FF, G::Co, false, false},   {0xF900, G::Lo, false, false},
    {0xF0000, G::Co, false, false},   {0xFFFFD, G::Co, false, false},  {0xFFFFE, G::Cn, false, false},
    {0x100000, G::Co, false, false},  {0x10FFFD, G::Co, false, false},
    // unassigned and beyond the code space
    {0x0378, G::Cn, false, false},    {0xFFFF, G::Cn, false, false},   {0xE0000, G::Cn, false, false},
    {0x10FFFE, G::Cn, false, false},  {0x10FFFF, G::Cn, false, false}, {0x110000, G::Cn, false, false},
    {0xFFFFFFFF, G::Cn, false, false},
};

TEST(UnicodeCategory, TableOfCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(hex(c.cp));
    EXPECT_STREQ(category_name(general_category(c.cp)), category_name(c.category));
    EXPECT_EQ(is_non_word(c.cp), c.non_word);
    EXPECT_EQ(is_shown_as_code(c.cp), c.shown_as_code);
  }
}

// Both ends of the ranges and the code points beside them, and the
// characters of mixed blocks: ideographic marks among punctuation, halfwidth
// katakana among fullwidth Latin.
TEST(UnicodeCategory, CjkCharacters) {
  const std::vector<std::pair<char32_t, bool>> cases = {
      {0x2E7F, false}, {0x2E80, true},  {0x2FDF, true},   {0x2FE0, false},  {0x3004, false},
      {0x3005, true},  {0x3006, false}, {0x3007, true},   {0x3002, false},  {0x3021, true},
      {0x3040, true},  {0x3042, true},  {0x30FF, true},   {0x312F, true},   {0x3130, false},
      {0x3400, true},  {0x4DBF, true},  {0x4DC0, false},  {0x4E00, true},   {0x9FFF, true},
      {0xA000, false}, {0xAC00, true},  {0xD7AF, true},   {0xD7B0, false},  {0xF900, true},
      {0xFAFF, true},  {0xFF21, false}, {0xFF0C, false},  {0xFF66, true},   {0xFF70, false},
      {0xFF9D, true},  {0xFF9E, false}, {0x1B000, true},  {0x20000, true},  {0x2A6E0, false},
      {0x2B739, true}, {0x2FA1F, true}, {0x30000, true},  {0x323AF, true},  {0x323B0, false},
      {U'A', false},   {0x00, false},   {0x10FFFF, false}, {0x110000, false}, {0xFFFFFFFF, false},
  };
  for (const auto& [cp, cjk] : cases) EXPECT_EQ(is_cjk_character(cp), cjk) << hex(cp);
}

TEST(UnicodeCategory, NamesTheUnicodeVersion) {
  // Three numbers joined by dots, such as 15.0.0.
  const std::string version = kUnicodeVersion;
  int numbers = 0;
  bool digit_before = false;
  bool well_formed = !version.empty();
  for (char c : version) {
    if (c >= '0' && c <= '9') {
      if (!digit_before) ++numbers;
      digit_before = true;
    } else if (c == '.' && digit_before) {
      digit_before = false;
    } else {
      well_formed = false;
    }
  }
  EXPECT_TRUE(well_formed && digit_before && numbers == 3) << version;
}

// Opens the installed data file `name` when the installed data is the
// version the table names; else skips the test (fails it under CI when the
// data is missing): the caller returns when the test is no longer running.
void open_installed_data(const char* name, std::ifstream& data) {
  const std::filesystem::path dir = "/usr/share/unicode";
  data.open(dir / name);
  std::ifstream readme(dir / "ReadMe.txt");
  if (!data || !readme) WRDFRQ_SKIP_WITHOUT_PACKAGE("unicode-data", "no Unicode data in " << dir);
  std::stringstream readme_text;
  readme_text << readme.rdbuf();
  if (readme_text.str().find("Version " + std::string(kUnicodeVersion) + " of") == std::string::npos)
    GTEST_SKIP() << "the installed Unicode data is not version " << kUnicodeVersion;
}
bool test_stopped() { return ::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure(); }

// Each code point against the data file itself, read here independently of
// the generator, when the installed data is the version the table names.
TEST(UnicodeCategory, EveryCodePointAgreesWithTheInstalledData) {
  std::ifstream data;
  open_installed_data("UnicodeData.txt", data);
  if (test_stopped()) return;

  std::vector<std::string> expected(kMaxCodePoint + 1, "Cn");
  std::string line;
  char32_t range_first = 0;
  std::size_t lines = 0;
  while (std::getline(data, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, ';');) fields.push_back(field);
    ASSERT_GE(fields.size(), 3u) << line;
    const auto cp = static_cast<char32_t>(std::stoul(fields[0], nullptr, 16));
    const std::string& name = fields[1];
    ++lines;
    if (name.ends_with(", First>")) {
      range_first = cp;
    } else if (name.ends_with(", Last>")) {
      for (char32_t each = range_first; each <= cp; ++each) expected[each] = fields[2];
    } else {
      expected[cp] = fields[2];
    }
  }
  ASSERT_GT(lines, 30000u);

  int mismatches = 0;
  for (char32_t cp = 0; cp <= kMaxCodePoint; ++cp) {
    if (expected[cp] != category_name(general_category(cp)) && ++mismatches <= 10)
      ADD_FAILURE() << hex(cp) << ": table " << category_name(general_category(cp)) << ", data " << expected[cp];
  }
  EXPECT_EQ(mismatches, 0);
}

// The cells of a character in a terminal, as glibc's wcwidth gives them
// in a UTF-8 locale (which tmux places its cells by); a control, for which
// it gives -1, none.
TEST(TerminalCells, TableOfCases) {
  const std::pair<char32_t, int> cases[] = {
      {U'a', 1},     {0x00E9, 1},   // é precomposed
      {0x0301, 0},   {0x20DD, 0},   // a combining acute (Mn), an enclosing circle (Me)
      {0x4E2D, 2},   {0xFF0C, 2},   // 中, a fullwidth comma
      {0x3002, 2},   {0x300A, 2},   // 。, 《
      {0x201C, 1},   {0x2026, 1},   // “ and …: ambiguous, one cell
      {0x3099, 0},   {0x304B, 2},   // the combining dakuten (Mn, though wide), か
      {0x1F600, 2},  {0x2614, 2},   // an emoji, an umbrella with rain drops
      {0x20000, 2},  {0x2FFFD, 2},  // plane 2, assigned and not
      {0xAC00, 2},   {0xFF61, 1},   // a Hangul syllable, a halfwidth full stop
      {0x200B, 0},   {0x00AD, 1},   // a zero width space; the soft hyphen, which terminals show
      {U'\t', 0},
  };
  for (const auto& [cp, cells] : cases) EXPECT_EQ(terminal_cells(cp), cells) << hex(cp);
}

// The wide ranges against EastAsianWidth.txt read here, W and F, when the
// installed data is the version the table names.
TEST(TerminalCells, WideCharactersAreThoseOfTheInstalledData) {
  std::ifstream data;
  open_installed_data("EastAsianWidth.txt", data);
  if (test_stopped()) return;
  std::vector<char> width(kMaxCodePoint + 1, 0);  // 0: not listed
  std::string line;
  while (std::getline(data, line)) {
    line = line.substr(0, line.find('#'));
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) continue;
    const std::string codes = line.substr(0, semicolon);
    const std::size_t dots = codes.find("..");
    const auto first = static_cast<char32_t>(std::stoul(codes, nullptr, 16));
    const auto last =
        dots == std::string::npos ? first : static_cast<char32_t>(std::stoul(codes.substr(dots + 2), nullptr, 16));
    const char kind = line[line.find_first_not_of(' ', semicolon + 1)];
    const bool wide = kind == 'W' || kind == 'F';
    for (char32_t cp = first; cp <= last; ++cp) width[cp] = wide ? 'W' : 'N';
  }
  int mismatches = 0;
  for (char32_t cp = 0; cp <= kMaxCodePoint; ++cp) {
    // Left out of the file: wide in planes 2 and 3 (the CJK blocks of the
    // first plane are listed whole).
    const bool expected = width[cp] == 'W' || (width[cp] == 0 && cp >= 0x20000 && cp <= 0x3FFFD &&
                                               (cp & 0xFFFF) <= 0xFFFD);
    if (is_east_asian_wide(cp) != expected && ++mismatches <= 10)
      ADD_FAILURE() << hex(cp) << ": table " << is_east_asian_wide(cp) << ", data " << expected;
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace wrdfrq
