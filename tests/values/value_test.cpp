/*
 * Pins down exact results for ordering texts, ordering and negating numbers, turning numbers into
 * fixed-width text and back, and trimming trailing blanks. A Number is either whole, held as a
 * 64-bit integer, or fractional, and it carries a display width and a count of decimals. Reading a
 * text picks the kind and negation can change it, while formatting falls back on the carried width
 * and decimals when the caller gives none. The larger groups of cases sit in tables run by one
 * loop, with the input or a label in the failure message. The tests share no state, so their order
 * does not matter.
 */
#include "values/value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "values/error.h"

namespace wrdfrq {
namespace {

using namespace std::string_literals;

// --- Text comparison -------------------------------------------------------------

struct CompareCase {
  const char* what;
  // Held as std::string rather than a C string so that a case with a NUL inside keeps its full
  // length.
  std::string left;
  std::string right;
  // Compared for equality, so the result must be exactly -1, 0 or 1, not merely have the right
  // sign.
  int expected;
};

// The comparison is not symmetric. Bytes are compared up to the shorter length and the first
// difference decides; if there is none, a left text shorter than the right is less, and otherwise
// the two are equal. So "abc" against "" gives 0 while "" against "TEXT" gives -1, and swapping
// the arguments can change the answer.
TEST(CompareText, InexactRule) {
  const std::string word50(50, 'w');
  const std::vector<CompareCase> cases = {
      {"empty equals empty", "", "", 0},
      {"default-name test: empty answer", "", "", 0},
      {"default-name test: any answer makes it false", "", "TEXT", -1},
      {"default-name test: a single blank is not empty", "", " ", -1},
      {"empty right equals every left", "abc", "", 0},
      {"50-byte word equals its copy", word50, word50, 0},
      {"right prefix of left is equal", word50, word50.substr(0, 20), 0},
      {"shorter left is less", word50.substr(0, 20), word50, -1},
      {"differing byte decides", "abd", "abc", 1},
      {"differing byte before the length rule", "ab", "ac", -1},
      {"bytes are unsigned", "\x80", "\x7f", 1},
      {"byte 255 above everything", "\xff", "zzz", 1},
      {"NUL is an ordinary byte", "a\0b"s, "a\0a"s, 1},
      {"no letter case folding", "a", "A", 1},
      {"no blank trimming", "a ", "a", 0},
      {"no blank trimming, other way", "a", "a ", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_text(c.left, c.right), c.expected) << c.what;
  }
}

TEST(CompareText, BlankTestsOfTheStages) {
  const std::string blank1 = std::string(1, ' ');
  // The blank-word test: a word trimmed to the empty text, or starting with
  // a control byte, is < " "; a word starting above 32 is not.
  EXPECT_TRUE(text_less(trim_trailing_blanks("    "), blank1));
  // The first byte decides against a one-byte right side: a tab is 9, below the blank's 32. 0xA8
  // further down counts as 168, so it is not less, which would turn around if bytes were compared
  // as signed.
  EXPECT_TRUE(text_less("\tword", blank1));
  EXPECT_TRUE(text_less("\x1f", blank1));
  EXPECT_FALSE(text_less("!", blank1));
  EXPECT_FALSE(text_less("\xa8", blank1));

  // First 10 bytes of a line > 10 blanks.
  const std::string blank10 = std::string(10, ' ');
  struct LineCase {
    std::string first10;
    bool greater;
  };
  const std::vector<LineCase> lines = {
      {"          ", false},
      {"   word   ", true},
      {"  \tword   ", false},
      {"  \x01word   ", false},
      {"\xb0         ", true},
  };
  // The first byte that is not a blank settles each row. In "   word   " it is 'w', 119 against
  // 32, so the line is greater; in "  \tword   " it is the tab, 9 against 32, so the line is less
  // even though letters follow.
  for (const auto& l : lines) EXPECT_EQ(compare_text(l.first10, blank10) > 0, l.greater) << l.first10;

  // First 80 bytes of a line = 80 blanks only when all are blanks.
  const std::string blank80 = std::string(80, ' ');
  std::string line(80, ' ');
  EXPECT_TRUE(text_equal(line, blank80));
  // Changing only the last byte shows that the comparison runs through all 80 positions.
  line[79] = 'x';
  EXPECT_FALSE(text_equal(line, blank80));
}

// --- Number comparison and negation -------------------------------------------------

TEST(Numbers, CompareIgnoresWidthAndKind) {
  EXPECT_EQ(compare_number(Number::whole_number(5, 6), Number::whole_number(5, 20)), 0);
  EXPECT_EQ(compare_number(Number::whole_number(1), Number::fractional(0.5, 10, 1)), 1);
  EXPECT_EQ(compare_number(Number::fractional(0.0, 10, 1), Number::whole_number(0)), 0);
  EXPECT_EQ(compare_number(Number::whole_number(-5), Number::whole_number(0)), -1);
  // Whole numbers compare exactly even where doubles cannot tell them apart.
  const std::int64_t big = (std::int64_t{1} << 60) + 1;
  // Neighbouring doubles are 256 apart just above 2^60, so both values would convert to the same
  // double and compare as 0.
  EXPECT_EQ(compare_number(Number::whole_number(big), Number::whole_number(big - 1)), 1);
  // Mixed kinds use extended precision: 2^60+1 is above the double 2^60.
  EXPECT_EQ(compare_number(Number::whole_number(big), Number::fractional(static_cast<double>(big - 1), 20, 0)), 1);
}

TEST(Numbers, ComputedDisplayWidth) {
  struct Case {
    std::int64_t a, b;
    int width;
  };
  const std::vector<Case> cases = {
      {1, 1, 10},
      {9999999998, 1, 10},
      {9999999999, 1, 20},
      {-999999998, -1, 10},
      {-999999999, -1, 20},
  };
  for (const auto& c : cases) {
    // The sum is formed in 64-bit arithmetic here, and its width comes from reading its text back.
    // The width stays 10 while the digits and any minus sign fit in 10 bytes: 9999999999 and
    // -999999999 still do, but 10000000000 and -1000000000 need 11 and get 20.
    const Number sum = text_to_number(std::to_string(c.a + c.b));
    EXPECT_TRUE(sum.whole);
    EXPECT_EQ(sum.integer, c.a + c.b);
    EXPECT_EQ(sum.width, c.width) << c.a << "+" << c.b;
    EXPECT_EQ(sum.decimals, 0);
  }
  EXPECT_EQ(computed_width(9999999999.0), 10);
  // The sign takes one of the 10 bytes, so the negative limit has nine digits where the positive
  // one has ten.
  EXPECT_EQ(computed_width(-999999999.0), 10);
  EXPECT_EQ(computed_width(-1000000000.0), 20);
}

TEST(Numbers, NegateACountFromAWidth6Field) {
  const Number count = Number::whole_number(6, 6);
  const Number negated = negate(count);
  EXPECT_TRUE(negated.whole);
  EXPECT_EQ(negated.integer, -6);
  // The operand's width of 6 is not carried over; the result gets 10, which shows later when it is
  // formatted without an explicit width.
  EXPECT_EQ(negated.width, 10);
  EXPECT_EQ(negated.decimals, 0);
}

TEST(Numbers, NegatingTheLowestWholeNumberBecomesFractional) {
  const auto max = std::numeric_limits<std::int64_t>::max();
  const auto min = std::numeric_limits<std::int64_t>::min();
  // The lowest value is -2^63, and +2^63 is one more than a 64-bit integer can hold, so the result
  // has to change kind. As a power of two it is exact in a double.
  const Number negated = negate(Number::whole_number(min));
  EXPECT_FALSE(negated.whole);
  EXPECT_DOUBLE_EQ(negated.fraction, 9223372036854775808.0);
  EXPECT_EQ(negated.decimals, 0);

  // The highest value is 2^63-1, whose negative still fits, so only the lowest value leaves the
  // whole kind.
  EXPECT_TRUE(negate(Number::whole_number(max)).whole);
}

TEST(Numbers, NegatingAFractionKeepsItsDecimals) {
  const Number negated = negate(Number::fractional(2.5, 6, 3));
  EXPECT_DOUBLE_EQ(negated.fraction, -2.5);
  EXPECT_EQ(negated.decimals, 3);
  EXPECT_EQ(negated.width, 10);
}

// --- Number to text -----------------------------------------------------------------

struct FormatCase {
  Number number;
  int width;
  int decimals;
  const char* text;
  // False goes with a text of asterisks filling the whole width, so a number that is too long
  // never shows as cut-off digits.
  bool fits;
};

TEST(NumberToText, CoreForm) {
  const auto w = [](std::int64_t v) { return Number::whole_number(v); };
  // The 10 and 2 carried here play no part in the table, because each row passes its own width and
  // decimals.
  const auto f = [](double v) { return Number::fractional(v, 10, 2); };
  const std::vector<FormatCase> cases = {
      // Width 4: the line numbers.
      {w(12345), 4, 0, "****", false},
      {w(-9999), 4, 0, "****", false},
      {w(9999), 4, 0, "9999", true},
      {w(10000), 4, 0, "****", false},
      {w(-999), 4, 0, "-999", true},
      {w(7), 4, 0, "   7", true},
      {w(1), 4, 0, "   1", true},
      {w(0), 4, 0, "   0", true},
      // Width 6: the counts.
      {w(999999), 6, 0, "999999", true},
      {w(1000000), 6, 0, "******", false},
      {w(42), 6, 0, "    42", true},
      {w(-6), 6, 0, "    -6", true},
      {w(-99999), 6, 0, "-99999", true},
      {w(-100000), 6, 0, "******", false},
      // Extremes and decimals on whole numbers.
      {w(std::numeric_limits<std::int64_t>::min()), 20, 0, "-9223372036854775808", true},
      {w(std::numeric_limits<std::int64_t>::min()), 19, 0, "*******************", false},
      {w(5), 6, 2, "  5.00", true},
      {w(-5), 6, 2, " -5.00", true},
      {w(1000), 6, 2, "******", false},
      {w(1), 1, 0, "1", true},
      {w(-1), 1, 0, "*", false},
      // Fractional numbers: half away from zero at the last decimal shown.
      {f(2.5), 4, 0, "   3", true},
      {f(-2.5), 4, 0, "  -3", true},
      {f(0.125), 6, 2, "  0.13", true},
      {f(-0.125), 6, 2, " -0.13", true},
      {f(1.005), 6, 2, "  1.00", true},  // 1.005 is stored a little below the half
      {f(3.5), 6, 1, "   3.5", true},
      {f(0.5), 4, 0, "   1", true},
      {f(0.4), 4, 0, "   0", true},
      {f(-0.004), 6, 2, "  0.00", true},
      {f(99.96), 5, 1, "100.0", true},
      {f(999.96), 5, 1, "*****", false},
      {f(0.0625), 8, 3, "   0.063", true},
      // At most 16 significant digits, further digits '0'.
      {f(1234567890.123456789), 20, 8, " 1234567890.12345700", true},
      {f(12345678901234567890.0), 22, 0, "  12345678901234570000", true},
      {f(1e300), 20, 0, "********************", false},
  };
  for (const auto& c : cases) {
    // Rounding comes before the fit check: 99.96 with one decimal becomes "100.0" and just fills
    // width 5, while 999.96 becomes "1000.0", needs 6 bytes and gives asterisks. The explicit
    // width covers sign, point and decimals, so 1000 with two decimals needs 7 bytes and overflows
    // width 6. A value that rounds to zero loses its minus sign, as -0.004 does.
    const FormattedNumber out = number_to_text(c.number, c.width, c.decimals);
    EXPECT_EQ(out.text, c.text) << (c.number.whole ? std::to_string(c.number.integer) : std::to_string(c.number.fraction))
                                << " width " << c.width << " decimals " << c.decimals;
    EXPECT_EQ(out.fits, c.fits) << c.text;
  }
}

TEST(NumberToText, DefaultWidthForms) {
  // Width only: decimals 0; 0 or less means 10.
  EXPECT_EQ(number_to_text(Number::whole_number(7), 0).text, "         7");
  EXPECT_EQ(number_to_text(Number::whole_number(7), -3).text, "         7");
  // The number carries one decimal, but giving a width alone sets the decimals to 0, so 2.5 is
  // rounded to 3 rather than shown as "2.5".
  EXPECT_EQ(number_to_text(Number::fractional(2.5, 10, 1), 3).text, "  3");
  // No width: the number's own width and decimals.
  EXPECT_EQ(number_to_text(Number::whole_number(42, 6)).text, "    42");
  // Ten bytes come out, not six, because negation replaced the width of 6 with 10.
  EXPECT_EQ(number_to_text(negate(Number::whole_number(6, 6))).text, "        -6");
  // The result has 7 bytes: the carried width of 4, the point and 2 decimals. An explicit width,
  // by contrast, includes the point and decimals.
  EXPECT_EQ(number_to_text(Number::fractional(3.25, 4, 2)).text, "   3.25");
  // A carried width of 500 yields just 90 bytes of text.
  EXPECT_EQ(number_to_text(Number::whole_number(1, 500)).text.size(), 90u);
}

TEST(NumberToText, WriteNumberFillsExactlyWidthBytes) {
  char buffer[8];
  // The filler makes any byte written past the requested width visible, a terminating NUL
  // included. That is also why the buffer is read back with an explicit length of 8.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_TRUE(write_number(buffer, 6, 0, Number::whole_number(12)));
  EXPECT_EQ(std::string(buffer, 8), "    12##");
  EXPECT_FALSE(write_number(buffer, 2, 0, Number::whole_number(123)));
  // The second call overwrites only its own 2 bytes with asterisks; the "  12" after them is left
  // from the first call.
  EXPECT_EQ(std::string(buffer, 8), "**  12##");
}

// --- Text to number --------------------------------------------------------------------

TEST(TextToNumber, EveryExample) {
  struct Case {
    std::string text;
    bool whole;
    double value;
  };
  const std::vector<Case> cases = {
      {" 12", true, 12},
      {"12abc", true, 12},
      {"3.5", false, 3.5},
      {".5", false, 0.5},
      {"-7", true, -7},
      {"+7", true, 7},
      {"- 7", true, 0},
      {"1,000", true, 1},
      {"1e5", true, 1},
      {"0x1A", true, 0},
      {"abc", true, 0},
      {"", true, 0},
      {"\t\r\n 7", true, 7},
      {"1.2.3", false, 1.2},
      {"5.", false, 5},
      {".", false, 0},
      {"-.25", false, -0.25},
      {"--5", true, 0},
      {"0.1", false, 0.1},
      {"123.456", false, 123.456},
      {"\x0b" "5", true, 0},  // a vertical tab is not skipped
  };
  // Reading skips leading blanks, tabs, CR and LF, takes at most one sign and then digits, and
  // stops without an error at the first byte that does not belong. The sign must touch the number,
  // so "- 7" gives 0. A point makes the number fractional even with no digits after it, which is
  // why the kind is checked apart from the value: "5." and "5" differ only in kind.
  for (const auto& c : cases) {
    const Number n = text_to_number(c.text);
    EXPECT_EQ(n.whole, c.whole) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(n.as_double(), c.value) << '"' << c.text << '"';
  }
}

TEST(TextToNumber, SixtyFourBitAccumulationThenFractional) {
  const Number max = text_to_number("9223372036854775807");
  // An assertion rather than an expectation, because the integer checked next has meaning only for
  // a whole number.
  ASSERT_TRUE(max.whole);
  EXPECT_EQ(max.integer, std::numeric_limits<std::int64_t>::max());
  // The digits here amount to one more than the largest positive value, yet the text must still
  // read as whole; the same digits without the sign turn fractional below.
  const Number min = text_to_number("-9223372036854775808");
  ASSERT_TRUE(min.whole);
  EXPECT_EQ(min.integer, std::numeric_limits<std::int64_t>::min());
  const Number beyond = text_to_number("9223372036854775808");
  EXPECT_FALSE(beyond.whole);
  EXPECT_DOUBLE_EQ(beyond.fraction, 9223372036854775808.0);
  // 10^400 is beyond the range of a double, so the check asks only for a very large value and does
  // not fix which one.
  const Number huge = text_to_number("1" + std::string(400, '0'));
  EXPECT_FALSE(huge.whole);
  EXPECT_GT(huge.fraction, 1e300);
  // 10^-401 is smaller than any positive double, so a result of exactly 0 passes as well.
  const Number tiny = text_to_number("0." + std::string(400, '0') + "1");
  EXPECT_FALSE(tiny.whole);
  EXPECT_GE(tiny.fraction, 0.0);
  EXPECT_LT(tiny.fraction, 1e-300);
}

TEST(TextToNumber, NumericWordTest) {
  // A word counts as numeric when its value is above zero, so "3rd" passes as 3, while "0" and
  // "-5" fail together with words that read as 0, such as "x12".
  const Number zero = Number::whole_number(0);
  for (const char* word : {"12", "3rd", "0.5", "+1", "\t7"}) {
    EXPECT_GT(compare_number(text_to_number(word), zero), 0) << word;
  }
  for (const char* word : {"0", "-5", "abc", "x12", "- 5", "0.0", "-0.5"}) {
    EXPECT_LE(compare_number(text_to_number(word), zero), 0) << word;
  }
}

// --- Texts -------------------------------------------------------------------------------

TEST(Texts, TrailingBlankTrim) {
  struct Case {
    // Only the blank, byte 32, is trimmed: a tab or NUL at the end stops the trim, and blanks
    // before it stay.
    std::string text;
    std::string trimmed;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"   ", ""},
      {std::string(100, ' '), ""},
      {"word", "word"},
      {"word   ", "word"},
      {"  word  ", "  word"},
      {"word\t ", "word\t"},
      {"word \t", "word \t"},
      {"a" + std::string(37, ' '), "a"},
      {"a\0 "s, "a\0"s},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_trailing_blanks(c.text), c.trimmed) << '"' << c.text << '"';
  // Long padded fields are passed over in blocks: a byte other than a blank
  // at every distance from the end, in a field of a line's width.
  for (std::size_t kept : {0, 1, 7, 8, 127, 128, 129, 1023, 1024, 1025, 1200, 2049, 3588, 3589}) {
    std::string line(3589, ' ');
    // The last byte kept is at index kept - 1, so kept = 128 puts the 'x' at index 127 and 128
    // bytes must remain. With kept = 0 the index would wrap around, so the line stays all blanks
    // and must trim to nothing.
    if (kept > 0) line[kept - 1] = 'x';
    EXPECT_EQ(trim_trailing_blanks(line).size(), kept);
  }
}

}  // namespace
}  // namespace wrdfrq
