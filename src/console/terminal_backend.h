// The console on a POSIX host. Standard input gives the keys: a terminal is
// put into raw mode (no signals from keys, so Ctrl+C arrives as key 3), a
// pipe or file is read as it is, with a line feed or CR LF taken as Enter.
// Standard output shows the screen: a terminal gets the grid drawn with
// ANSI/ECMA-48 sequences, anything else gets a plain transcript of what the
// program writes on an 80 x 25 screen model (the message box then uses its
// line form). The signals it answers: terminal_signals.h.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"
#include "console/screen_renderer.h"

namespace wrdfrq {

// Unrecoverable failure number when the console cannot be obtained.
inline constexpr int kConsoleFailureCode = 10001;

// Opens the console on standard input and output. On failure returns null and
// fills *failure_code with kConsoleFailureCode and *failure_text with "Can't
// allocate console", "Can't allocate console (output)" or "Can't allocate
// console (input)"; the caller reports it and exits. Nothing is written.
// Each of descriptors 0, 1 and 2 found closed is first opened on /dev/null
// (a report then goes nowhere rather than into the next file opened); 0 and
// 1 closed still fail as above.
std::unique_ptr<ConsoleBackend> open_console_backend(int* failure_code, std::string* failure_text);

// Whether the terminal takes UTF-8: the first of LC_ALL, LC_CTYPE and LANG
// that is set decides; with none set, UTF-8 is assumed.
bool environment_uses_utf8();

// How the terminal is to show code page 437: its glyphs in UTF-8 on a UTF-8
// terminal; otherwise the frame through the line-drawing set, except under
// TERM=dumb, which gets the bytes as they are.
GlyphSet environment_glyph_set(bool utf8);

}  // namespace wrdfrq
