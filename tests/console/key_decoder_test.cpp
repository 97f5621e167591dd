// Byte sequences from terminals and pipes to key codes.
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/key_decoder.h"

namespace wrdfrq {
namespace {

// The flag comes last and defaults to false, so a row names it only when it decodes piped input.
struct DecodeCase {
  const char* name;
  // A std::string can hold a zero byte. The ctrl_at row passes the length 2 explicitly, because a
  // plain literal would end at its leading zero and lose the 'a'.
  std::string bytes;
  std::vector<int> codes;
  bool piped = false;
};

// All keys the bytes give; a partial sequence at the end is resolved as it
// stands (the quiet time after the last byte has passed).
std::vector<int> decode(const std::string& bytes, bool piped, bool utf8 = true) {
  // Both options are bool and go in by position, UTF-8 first, so swapping them would still
  // compile.
  KeyDecoder decoder({utf8, piped});
  decoder.feed(bytes);
  // Two loops fill this. The first stops when next() has no complete key to give. The second
  // passes true, which resolves what is left: ESC and '[' alone come out as 27 and '['.
  std::vector<int> codes;
  while (auto key = decoder.next()) codes.push_back(key->code);
  while (auto key = decoder.next(true)) codes.push_back(key->code);
  return codes;
}

class DecodeCases : public ::testing::TestWithParam<DecodeCase> {};

// Whole lists are compared, so a key too many fails as well as a missing one. Rows for ignored
// sequences often end in a letter to show that decoding resumes right after the sequence.
TEST_P(DecodeCases, Codes) {
  EXPECT_EQ(decode(GetParam().bytes, GetParam().piped), GetParam().codes);
}

using C = std::vector<int>;
// Literals such as "\x1b" "c" are split because a hex escape takes in all hex digits that follow
// it, and c would become part of the number.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeCases,
    ::testing::Values(
        DecodeCase{"letters", "aZ9 ~", C{'a', 'Z', '9', ' ', '~'}},
        DecodeCase{"enter", "\r", C{13}},
        DecodeCase{"ctrl_j_is_ctrl_enter", "\n", C{10}},
        DecodeCase{"backspace_del", "\x7f", C{8}},
        DecodeCase{"ctrl_h", "\x08", C{8}},
        DecodeCase{"tab", "\t", C{9}},
        DecodeCase{"ctrl_letters", "\x01\x03\x13\x1a", C{1, 3, 19, 26}},
        DecodeCase{"ctrl_at_gives_nothing", std::string("\0a", 2), C{'a'}},
        DecodeCase{"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", C{5, 24, 4, 19}},
        DecodeCase{"application_arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", C{5, 24, 4, 19}},
        DecodeCase{"modified_arrow", "\x1b[1;5C", C{4}},
        DecodeCase{"home_end", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
                   C{1, 6, 1, 6, 1, 6, 1, 6}},
        DecodeCase{"ins_del_pgup_pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", C{22, 7, 18, 3}},
        DecodeCase{"f1_to_f4", "\x1bOP\x1bOQ\x1bOR\x1bOS", C{28, -1, -2, -3}},
        DecodeCase{"f1_to_f4_vt", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", C{28, -1, -2, -3}},
        DecodeCase{"f5_to_f12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
                   C{-4, -5, -6, -7, -8, -9, -40, -41}},
        DecodeCase{"linux_f1_f5", "\x1b[[A\x1b[[E", C{28, -4}},
        DecodeCase{"shifted_f1", "\x1b[1;2P", C{28}},
        DecodeCase{"shift_tab", "\x1b[Z", C{271}},
        DecodeCase{"alt_c", "\x1b" "c", C{302}},
        DecodeCase{"alt_upper_c", "\x1b" "C", C{302}},
        DecodeCase{"alt_letters", "\x1b" "a\x1bq\x1bz", C{286, 272, 300}},
        DecodeCase{"alt_digits", "\x1b" "1\x1b" "0", C{376, 385}},
        DecodeCase{"lone_esc", "\x1b", C{27}},
        DecodeCase{"two_esc", "\x1b\x1b", C{27, 27}},
        DecodeCase{"esc_then_punctuation", "\x1b.", C{27, '.'}},
        DecodeCase{"unfinished_csi_resolves", "\x1b[", C{27, '['}},
        DecodeCase{"unknown_csi_ignored", "\x1b[?1;2cX", C{'X'}},
        DecodeCase{"cursor_report_ignored", "\x1b[12;40Rx", C{'x'}},
        DecodeCase{"sgr_left_press", "\x1b[<0;37;14M", C{1002}},
        DecodeCase{"sgr_release_motion_wheel_ignored",
                   "\x1b[<0;37;14m\x1b[<32;1;1M\x1b[<64;1;1M\x1b[<2;1;1M", C{}},
        DecodeCase{"x10_left_press", "\x1b[M !!", C{1002}},
        DecodeCase{"x10_release_ignored", "\x1b[M#!!", C{}},
        DecodeCase{"utf8_in_cp437", "\xc3\xa9\xe2\x94\x80\xc3\x9f", C{0x82, 0xC4, 0xE1}},
        DecodeCase{"utf8_latin1_not_in_cp437", "\xc3\x83", C{0xC3}},
        DecodeCase{"utf8_chinese_is_question_mark", "\xe4\xb8\xad", C{'?'}},
        DecodeCase{"invalid_utf8_bytes_stand_alone", "\xff\xc3" "a", C{0xFF, 0xC3, 'a'}},
        DecodeCase{"piped_line_feed_is_enter", "a\nb", C{'a', 13, 'b'}, true},
        DecodeCase{"piped_cr_lf_is_one_enter", "a\r\nb\r\r", C{'a', 13, 'b', 13, 13}, true},
        DecodeCase{"piped_blank_lines", "\n\n", C{13, 13}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoder, RawBytesWhenTheTerminalIsNotUtf8) {
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(decode("\x82\xc4", false, /*utf8=*/false), (C{0x82, 0xC4}));
}

TEST(KeyDecoder, WaitsForTheRestOfASplitSequence) {
  KeyDecoder decoder;
  decoder.feed("\x1b[");
  // Without the argument true, next() holds an unfinished sequence back instead of giving ESC and
  // '[' as keys.
  EXPECT_FALSE(decoder.next());
  EXPECT_TRUE(decoder.has_partial());
  decoder.feed("2");
  EXPECT_FALSE(decoder.next());
  // These bytes finish ESC [ 2 4 ~, which gives -41, and begin a three-byte UTF-8 character that
  // must stay pending until its last byte arrives.
  decoder.feed("4~\xe4\xb8");
  EXPECT_EQ(decoder.next()->code, -41);
  EXPECT_FALSE(decoder.next());
  decoder.feed("\xad");
  EXPECT_EQ(decoder.next()->code, '?');
  EXPECT_FALSE(decoder.has_partial());
}

TEST(KeyDecoder, CrAndLfSplitAcrossReadsInPipedInput) {
  KeyDecoder decoder({true, true});
  decoder.feed("\r");
  EXPECT_EQ(decoder.next()->code, 13);
  // The carriage return has already been given as Enter, so the decoder must remember it across
  // feeds to swallow this line feed.
  decoder.feed("\n");
  EXPECT_FALSE(decoder.next());
}

TEST(KeyDecoder, MouseEventsCarryTheirScreenPosition) {
  KeyDecoder decoder;
  // Both forms count from 1 with the column first, while the key holds positions from 0. SGR 37;14
  // becomes column 36, row 13. The older form adds 32 to each number: '0' is 48, so the column is
  // 48 - 33 = 15, and '*' is 42, so the row is 9.
  decoder.feed("\x1b[<0;37;14M\x1b[M 0*");
  const auto sgr = decoder.next();
  ASSERT_TRUE(sgr);
  EXPECT_EQ(sgr->row, 13);
  EXPECT_EQ(sgr->col, 36);
  const auto x10 = decoder.next();
  ASSERT_TRUE(x10);
  EXPECT_EQ(x10->row, 9);
  EXPECT_EQ(x10->col, 15);
}

}  // namespace
}  // namespace wrdfrq
