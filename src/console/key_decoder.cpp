/*
 * Bytes collect in one pending buffer, and next() takes whole keys off its front. parse_one looks
 * at the first byte and hands Esc to parse_escape, which passes ESC [ on to parse_csi, and gives
 * high bytes to parse_utf8 when the input is UTF-8. A parser answers NeedMore and leaves the
 * buffer untouched while a sequence is incomplete, or Done once its bytes are used up. Done
 * without a key means the bytes were dropped, and next() goes on with what follows. Callers feed
 * bytes first, then call next() until it returns nothing.
 */
#include "console/key_decoder.h"

#include <array>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"

namespace wrdfrq {

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kDel = 0x7F;
constexpr unsigned char kCr = '\r';
constexpr unsigned char kLf = '\n';
constexpr std::size_t kLongestSequence = 32;  // beyond this an ESC [ is no sequence
// The cap is applied after every digit, which also keeps the multiplication by ten far inside int
// however many digits arrive.
constexpr int kLargestParameter = 100000;     // a longer number is no key anyway
constexpr int kAltBase = 256;                 // Alt codes: 256 plus the key's scan code
constexpr int kMouseReportBias = 32;          // X10 reports add 32 to every byte
constexpr int kMouseButtonBits = 3 | 64;      // button number and wheel
constexpr int kMouseMotionBit = 32;
constexpr int kX10Release = 3;

// PC keyboard scan codes of the letters A..Z and the digits 0..9.
constexpr std::array<int, 26> kLetterScanCodes = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                  36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                  31, 20, 22, 47, 17, 45, 21, 44};
constexpr std::array<int, 10> kDigitScanCodes = {129, 120, 121, 122, 123,
                                                 124, 125, 126, 127, 128};

// Empty fields count as 0, so there is at least one entry and n[0] can be read without a check: ""
// gives {0}, "1;5" gives {1, 5} and ";5" gives {0, 5}.
std::vector<int> numbers_of(std::string_view params) {
  std::vector<int> numbers{0};
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), kLargestParameter);
    } else if (c == ';') {
      numbers.push_back(0);
    }
  }
  return numbers;
}

// ESC [ n ~ sequences (n is the terminal's number for the key).
int tilde_key(int n) {
  switch (n) {
    case 1: case 7: return key::kHome;
    case 4: case 8: return key::kEnd;
    case 2: return key::kInsert;
    case 3: return key::kDelete;
    case 5: return key::kPageUp;
    case 6: return key::kPageDown;
    case 11: return key::kF1;
    case 12: return key::kF2;
    case 13: return key::kF3;
    case 14: return key::kF4;
    case 15: return key::kF5;
    case 17: return key::kF6;
    case 18: return key::kF7;
    case 19: return key::kF8;
    case 20: return key::kF9;
    case 21: return key::kF10;
    case 23: return key::kF11;
    case 24: return key::kF12;
    default: return key::kNone;
  }
}

// Final bytes shared by ESC [ and ESC O forms.
int final_key(char final_byte) {
  switch (final_byte) {
    case 'A': return key::kUp;
    case 'B': return key::kDown;
    case 'C': return key::kRight;
    case 'D': return key::kLeft;
    case 'H': return key::kHome;
    case 'F': return key::kEnd;
    case 'P': return key::kF1;
    case 'Q': return key::kF2;
    case 'R': return key::kF3;
    case 'S': return key::kF4;
    default: return key::kNone;
  }
}

}  // namespace

// Both letter cases share a code: 'a' and 'A' each become 256 + 30 = 286.
int alt_key_code(unsigned char c) {
  if (c >= 'a' && c <= 'z') return kAltBase + kLetterScanCodes[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kAltBase + kLetterScanCodes[c - 'A'];
  if (c >= '0' && c <= '9') return kAltBase + kDigitScanCodes[c - '0'];
  return key::kNone;
}

KeyDecoder::KeyDecoder(KeyDecoderOptions options) : options_(options) {}

void KeyDecoder::feed(std::string_view bytes) { pending_.append(bytes); }

std::optional<KeyEvent> KeyDecoder::next(bool resolve_partial) {
  // A sequence can be consumed without yielding a key, such as a mouse release. Returning at that
  // point would look like an empty buffer while later keys still wait.
  while (!pending_.empty()) {
    std::optional<KeyEvent> key;
    if (parse_one(resolve_partial, key) == Parse::NeedMore) return std::nullopt;
    if (key && key->code != key::kNone) return key;
  }
  return std::nullopt;
}

KeyDecoder::Parse KeyDecoder::parse_one(bool resolve_partial, std::optional<KeyEvent>& key) {
  const auto byte = static_cast<unsigned char>(pending_[0]);
  // Saved before the flag is cleared below, because the LF branch must know whether the byte just
  // before was CR: CR LF gives one Enter, LF LF gives two. The flag is a member, so the pair may
  // be split between two feeds.
  const bool after_cr = after_carriage_return_;
  if (byte == kEsc) {
    const Parse parse = parse_escape(resolve_partial, key);
    if (parse == Parse::Done) after_carriage_return_ = false;
    return parse;
  }
  if (byte >= 0x80 && options_.utf8) {
    const Parse parse = parse_utf8(resolve_partial, key);
    if (parse == Parse::Done) after_carriage_return_ = false;
    return parse;
  }
  pending_.erase(0, 1);
  after_carriage_return_ = false;
  if (options_.line_feed_is_enter) {
    if (byte == kCr) {
      after_carriage_return_ = true;
      key = KeyEvent{key::kEnter};
      return Parse::Done;
    }
    if (byte == kLf) {
      if (!after_cr) key = KeyEvent{key::kEnter};
      return Parse::Done;
    }
  }
  // Terminals send DEL for the Backspace key.
  if (byte == kDel) {
    key = KeyEvent{key::kBackspace};
  } else {
    key = KeyEvent{byte};
  }
  return Parse::Done;
}

KeyDecoder::Parse KeyDecoder::parse_escape(bool resolve_partial, std::optional<KeyEvent>& key) {
  auto take = [&](std::size_t used, int code) {
    pending_.erase(0, used);
    key = KeyEvent{code};
    return Parse::Done;
  };
  if (pending_.size() < 2) {
    return resolve_partial ? take(1, key::kEsc) : Parse::NeedMore;
  }
  const auto second = static_cast<unsigned char>(pending_[1]);
  if (second == '[') {
    std::size_t used = 0;
    const Parse parse = parse_csi(2, key, used);
    if (parse == Parse::NeedMore) {
      // Only the Esc is removed; the '[' and whatever follows it stay and are read as ordinary
      // keys.
      return resolve_partial ? take(1, key::kEsc) : Parse::NeedMore;
    }
    // The erase waits until parse_csi has returned, since that method reads through a view of
    // pending_ that an erase would invalidate.
    pending_.erase(0, used);
    return Parse::Done;
  }
  if (second == 'O') {
    if (pending_.size() < 3) {
      // A cut-off ESC O is the same two bytes as Alt+O, so it resolves to 256 + 24 = 280 and not
      // to Esc.
      return resolve_partial ? take(2, alt_key_code('O')) : Parse::NeedMore;
    }
    const char third = pending_[2];
    return take(3, third == 'M' ? key::kEnter : final_key(third));
  }
  if (const int alt = alt_key_code(second); alt != key::kNone) return take(2, alt);
  // Esc followed by anything else: the Esc key; the next byte stands alone.
  return take(1, key::kEsc);
}

// `start` is the index just past ESC [. Each Done path sets `used` to the number of bytes to
// remove, counted from the Esc itself.
KeyDecoder::Parse KeyDecoder::parse_csi(std::size_t start, std::optional<KeyEvent>& key,
                                        std::size_t& used) {
  const std::string_view bytes(pending_);
  // X10 mouse report: ESC [ M and three bytes.
  if (bytes.size() > start && bytes[start] == 'M') {
    // 'M' lies in the final byte range, so the general scan below would end here and leave the
    // three data bytes to be read as typed keys.
    if (bytes.size() < start + 4) return Parse::NeedMore;
    // Positions count from 1 on the wire and from 0 here: the bytes 32, 43, 37 give button 0,
    // column 10, row 4.
    const int button = static_cast<unsigned char>(bytes[start + 1]) - kMouseReportBias;
    const int col = static_cast<unsigned char>(bytes[start + 2]) - kMouseReportBias - 1;
    const int row = static_cast<unsigned char>(bytes[start + 3]) - kMouseReportBias - 1;
    used = start + 4;
    if ((button & kMouseMotionBit) == 0 && (button & kMouseButtonBits) == 0 &&
        button != kX10Release) {
      key = KeyEvent{key::kMouseLeftDown, row, col};
    }
    return Parse::Done;
  }
  // Linux console F1..F5: ESC [ [ A..E.
  if (bytes.size() > start && bytes[start] == '[') {
    if (bytes.size() < start + 2) return Parse::NeedMore;
    static constexpr std::array<int, 5> kLinuxF = {key::kF1, key::kF2, key::kF3, key::kF4, key::kF5};
    const char c = bytes[start + 1];
    used = start + 2;
    if (c >= 'A' && c <= 'E') key = KeyEvent{kLinuxF[c - 'A']};
    return Parse::Done;
  }
  std::size_t i = start;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x40 && c <= 0x7E) break;              // final byte
    // Giving up uses the Esc alone, so the bytes after it are read again as keys. The length limit
    // keeps an endless run of parameter bytes from holding back input.
    if (c < 0x20 || c > 0x3F || i - start > kLongestSequence) {  // no sequence after all
      used = 1;
      key = KeyEvent{key::kEsc};
      return Parse::Done;
    }
    ++i;
  }
  if (i == bytes.size()) return Parse::NeedMore;
  const char final_byte = bytes[i];
  const std::string_view params = bytes.substr(start, i - start);
  used = i + 1;

  if (!params.empty() && params[0] == '<') {  // SGR mouse report
    const std::vector<int> n = numbers_of(params.substr(1));
    // A release ends in 'm' and so yields no key. "<0;12;5" with 'M' gives row 4, column 11.
    if (final_byte == 'M' && n.size() == 3 && (n[0] & kMouseMotionBit) == 0 &&
        (n[0] & kMouseButtonBits) == 0) {
      key = KeyEvent{key::kMouseLeftDown, n[2] - 1, n[1] - 1};
    }
    return Parse::Done;
  }
  // This must come before the switch, as such a sequence may end in a letter that would otherwise
  // pass for a key.
  if (!params.empty() && (params[0] < '0' || params[0] > '9')) return Parse::Done;  // private
  const std::vector<int> n = numbers_of(params);
  switch (final_byte) {
    case '~':
      key = KeyEvent{tilde_key(n[0])};
      break;
    case 'Z':
      key = KeyEvent{key::kShiftTab};
      break;
    case 'R':
      // ESC [ row ; col R is a cursor position report, not F3.
      if (params.empty()) key = KeyEvent{final_key('R')};
      break;
    default:
      // Parameters are ignored here, so ESC [ 1 ; 5 A is plain Up.
      key = KeyEvent{final_key(final_byte)};
      break;
  }
  return Parse::Done;
}

KeyDecoder::Parse KeyDecoder::parse_utf8(bool resolve_partial, std::optional<KeyEvent>& key) {
  const auto lead = static_cast<unsigned char>(pending_[0]);
  std::size_t length = 0;
  char32_t code_point = 0;
  // Bytes that cannot begin valid UTF-8 (0x80 to 0xC1, 0xF5 and up) match no range, leave length
  // at 0 and are taken singly.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
  }
  // Only the lead byte is dropped, so the byte that broke the sequence is parsed afresh and may
  // itself be an Esc or a new lead.
  auto single_byte = [&] {
    pending_.erase(0, 1);
    key = KeyEvent{lead};
    return Parse::Done;
  };
  if (length == 0) return single_byte();
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= pending_.size()) return resolve_partial ? single_byte() : Parse::NeedMore;
    const auto c = static_cast<unsigned char>(pending_[i]);
    if ((c & 0xC0) != 0x80) return single_byte();
    // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0xC0 | 0x29 = 0xE9.
    code_point = (code_point << 6) | (c & 0x3F);
  }
  pending_.erase(0, length);
  key = KeyEvent{cp437_key_code(code_point)};
  return Parse::Done;
}

}  // namespace wrdfrq
