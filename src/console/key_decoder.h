// Turns the bytes a terminal (or a pipe) sends into the console's key codes:
// xterm/VT escape sequences for the cursor and function keys, Alt+letter and
// Alt+digit as Esc-prefixed bytes, SGR and X10 mouse reports, UTF-8 typed
// characters mapped to code page 437.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/typeahead_ring.h"

namespace wrdfrq {

struct KeyDecoderOptions {
  bool utf8 = true;                // input bytes are UTF-8 (else each byte is its code)
  bool line_feed_is_enter = false; // piped input: LF and CR LF are Enter
};

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyDecoderOptions options = {});

  void feed(std::string_view bytes);

  // The next complete key. With `resolve_partial`, bytes that may still be the
  // start of a longer sequence are taken as they stand: a lone Esc is the Esc
  // key. The caller resolves after a short quiet time or at the end of input.
  std::optional<KeyEvent> next(bool resolve_partial = false);

  // Bytes are held that may still begin a sequence.
  bool has_partial() const { return !pending_.empty(); }

 private:
  enum class Parse { Done, NeedMore };
  Parse parse_one(bool resolve_partial, std::optional<KeyEvent>& key);
  Parse parse_escape(bool resolve_partial, std::optional<KeyEvent>& key);
  Parse parse_csi(std::size_t start, std::optional<KeyEvent>& key, std::size_t& used);
  Parse parse_utf8(bool resolve_partial, std::optional<KeyEvent>& key);

  KeyDecoderOptions options_;
  std::string pending_;
  bool after_carriage_return_ = false;  // piped input: a following LF is swallowed
};

// The code of Alt with a letter or a digit (a code above 255), or 0.
int alt_key_code(unsigned char letter_or_digit);

}  // namespace wrdfrq
