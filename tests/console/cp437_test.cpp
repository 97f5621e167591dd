// Code page 437 glyphs and typed characters.
#include <gtest/gtest.h>

#include "console/cp437.h"

namespace wrdfrq {
namespace {

// append_utf8 adds to the string it is given, so each call starts from an empty one.
std::string utf8(char32_t cp) {
  std::string out;
  append_utf8(out, cp);
  return out;
}

TEST(Cp437, GlyphsOfTheBoxFrameAndOthers) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0xDA, "┌"}, {0xC4, "─"}, {0xBF, "┐"}, {0xB3, "│"}, {0xD9, "┘"}, {0xC0, "└"},
      {0x01, "☺"}, {0x1B, "←"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"}, {0xE1, "ß"},
      {0xE6, "µ"}, {0xFA, "·"}, {0xFE, "■"}, {0xFF, "\u00A0"}, {'A', "A"}, {0x00, " "}};
  for (const auto& [byte, glyph] : cases) {
    // The byte is kept as an int so that a failure prints its number and not a raw character.
    EXPECT_EQ(utf8(cp437_glyph(static_cast<std::uint8_t>(byte))), glyph) << byte;
  }
}

TEST(Cp437, EveryUpperByteTypedComesBackAsItself) {
  // An int counter is needed: an 8-bit one would wrap from 0xFF to 0 and the loop would not end.
  // The round trip also requires that no two upper bytes share a glyph.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    EXPECT_EQ(cp437_key_code(cp437_glyph(static_cast<std::uint8_t>(byte))), byte);
  }
}

TEST(Cp437, CharactersTheCodePageLacks) {
  EXPECT_EQ(cp437_key_code(U'Ã'), 0xC3);   // below 256: its own code
  EXPECT_EQ(cp437_key_code(U'中'), '?');
  EXPECT_EQ(cp437_key_code(U'€'), '?');
  EXPECT_EQ(cp437_key_code(U'x'), 'x');
}

// One character for each encoded length, from one byte to four.
TEST(Utf8, EncodesEveryLength) {
  EXPECT_EQ(utf8(U'a'), "a");
  EXPECT_EQ(utf8(U'é'), "\xc3\xa9");
  EXPECT_EQ(utf8(U'─'), "\xe2\x94\x80");
  EXPECT_EQ(utf8(U'\U0001F600'), "\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace wrdfrq
