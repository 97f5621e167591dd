// Code page 437 and Unicode: the glyph of every byte for display, the byte a
// typed character becomes, and the UTF-8 form of a code point.
#pragma once

#include <cstdint>
#include <string>

namespace wrdfrq {

// The glyph shown for a code page 437 byte (byte 0 shows as a blank).
char32_t cp437_glyph(std::uint8_t byte);

// The key code of a typed Unicode character: its code page 437 byte; a
// character code page 437 lacks gives its own code when below 256, else 63.
int cp437_key_code(char32_t code_point);

void append_utf8(std::string& out, char32_t code_point);

// The letter that draws a box-drawing byte (0xB3 to 0xDA) in the VT100
// line-drawing character set, double lines as single ones; 0 for any other
// byte.
char line_drawing_letter(std::uint8_t byte);

}  // namespace wrdfrq
