/*
 * Converts a word typed in UTF-8 into the bytes it would have in a list of a given encoding, so
 * that the two can be compared byte by byte. The result is then cut to the width of a list's word
 * column, as the listed words are.
 */
#include "report/lists/typed_words.h"

#include <iconv.h>

#include "report/lists/frequency_list.h"

namespace wrdfrq::report {

namespace {

// Takes small letters as well as capitals, as a user may type either.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool to_gb18030(const std::string& utf8, std::string& out) {
  iconv_t cd = ::iconv_open("GB18030", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // A GB18030 character takes at most 4 bytes and a UTF-8 one at least 1, so four times the input
  // is enough.
  std::string buffer(utf8.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* at = buffer.data();
  std::size_t out_left = buffer.size();
  const bool done = ::iconv(cd, &in, &in_left, &at, &out_left) != static_cast<std::size_t>(-1);
  ::iconv_close(cd);
  // Returns only after the converter is closed; `out` is left untouched on failure.
  if (!done) return false;
  out.assign(buffer.data(), buffer.size() - out_left);
  return true;
}

}  // namespace

bool word_in_list_encoding(const std::string& typed, WordEncoding encoding, std::string& bytes) {
  bytes.clear();
  switch (encoding) {
    case WordEncoding::utf8:
      bytes = typed;
      break;
    case WordEncoding::gb18030:
      if (!to_gb18030(typed, bytes)) return false;
      break;
    case WordEncoding::escaped_bytes:
      for (std::size_t i = 0; i < typed.size(); ++i) {
        // All four characters must be there and well formed, or the backslash is kept as typed.
        // "\xE4" becomes 14 * 16 + 4 = 228.
        if (typed[i] == '\\' && i + 3 < typed.size() && typed[i + 1] == 'x' && hex_digit(typed[i + 2]) >= 0 &&
            hex_digit(typed[i + 3]) >= 0) {
          bytes += static_cast<char>(hex_digit(typed[i + 2]) * 16 + hex_digit(typed[i + 3]));
          i += 3;
        } else {
          bytes += typed[i];
        }
      }
      break;
  }
  // May cut inside a character, as a full column in a list may: 17 characters of 3 bytes make 51
  // bytes, and at a limit of 50 the last keeps two of its three.
  if (bytes.size() > kWordColumns) bytes.resize(kWordColumns);
  return true;
}

}  // namespace wrdfrq::report
