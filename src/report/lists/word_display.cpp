/*
 * Decides how a list's bytes are to be read and turns its words into text for display, HTML or
 * comparison. choose_encoding tests the whole list, and a WordDecoder made for the answer splits
 * each word into units, either characters or bytes that did not decode. show then writes the units
 * as text or escapes to a sink, so the plain and HTML forms share one set of rules. A decoder
 * reuses its buffers and its iconv converter from word to word, so a result of decode lasts only
 * until the next call on that decoder.
 */
#include "report/lists/word_display.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "unicode/character_rules.h"

namespace wrdfrq::report {

namespace {

// Length of the UTF-8 sequence starting at `pos`: 0 when it is invalid,
// -1 when it is a valid start cut by the end of the bytes.
int utf8_sequence_length(std::string_view bytes, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) return 1;
  int length;
  // Only the second byte's range depends on the lead byte; later bytes may be anything from 0x80
  // to 0xBF.
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    // A continuation byte on its own, or a lead byte that valid UTF-8 does not use (C0, C1, F5 and
    // above).
    return 0;
  }
  for (int k = 1; k < length; ++k) {
    // Checked byte by byte, so a wrong byte before the end counts as invalid and not as cut: E4 B8
    // at the end gives -1, E4 41 gives 0.
    if (pos + k >= bytes.size()) return -1;
    unsigned char next = byte(pos + k);
    if (k == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) return 0;
  }
  return length;
}

// The code point of a valid sequence of `length` bytes.
char32_t utf8_code_point(std::string_view bytes, std::size_t pos, int length) {
  // For E4 BD A0: 4 << 12, 0x3D << 6 and 0x20 combine to U+4F60.
  auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[pos + i])); };
  switch (length) {
    case 1: return byte(0);
    case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default: return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
  }
}

void decode_utf8(std::string_view bytes, std::vector<WordUnit>& units) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    int length = utf8_sequence_length(bytes, pos);
    if (length > 0) {
      units.push_back({utf8_code_point(bytes, pos, length), false});
      pos += static_cast<std::size_t>(length);
    } else {
      // Invalid and cut sequences alike give up one byte only, and decoding resumes at the next:
      // E4 41 becomes the byte E4 and the letter A.
      units.push_back({static_cast<unsigned char>(bytes[pos++]), true});
    }
  }
}

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// `cut` is an incomplete character at the end of the input; any other failure is `invalid`.
enum class Stop { done, cut, invalid };

// Converts as much as it can; `used` tells how many bytes were taken.
Stop gb18030_to_utf8(iconv_t converter, std::string_view bytes, std::string& utf8, std::size_t& used) {
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  utf8.resize(4 * bytes.size() + 16);  // at most 4 bytes of UTF-8 per byte taken
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* out = utf8.data();
  std::size_t out_left = utf8.size();
  std::size_t result = ::iconv(converter, &in, &in_left, &out, &out_left);
  // Saved at once, before another call can change errno.
  int error = errno;
  // What was converted before a stop is kept, and callers rely on it.
  utf8.resize(utf8.size() - out_left);
  used = bytes.size() - in_left;
  if (result != static_cast<std::size_t>(-1)) return Stop::done;
  return error == EINVAL ? Stop::cut : Stop::invalid;
}

class Gb18030Converter {
 public:
  Gb18030Converter() : cd_(::iconv_open("UTF-8", "GB18030")) {}
  ~Gb18030Converter() {
    if (cd_ != kNoConverter) ::iconv_close(cd_);
  }
  // Not copyable, as two owners would close the same converter twice.
  Gb18030Converter(const Gb18030Converter&) = delete;
  Gb18030Converter& operator=(const Gb18030Converter&) = delete;
  bool available() const { return cd_ != kNoConverter; }
  // Call only when available() is true. The output is replaced on each call.
  Stop convert(std::string_view bytes) {
    std::size_t used = 0;
    return gb18030_to_utf8(cd_, bytes, utf8_, used);
  }
  // The UTF-8 of the last conversion.
  const std::string& output() const { return utf8_; }

 private:
  iconv_t cd_;
  std::string utf8_;
};

// A private-use code point in UTF-8: U+E000 to U+F8FF (EE xx xx, EF 80-A3
// xx), or planes 15 and 16 (F3 B0-BF xx xx, F4 80-8F xx xx).
bool holds_private_use(std::string_view utf8) {
  // Expects valid UTF-8. Testing every position is enough, since continuation bytes end at 0xBF
  // and cannot be mistaken for these lead bytes. EF A3 BF is U+F8FF, the last of its range.
  for (std::size_t at = 0; at + 1 < utf8.size(); ++at) {
    const auto lead = static_cast<unsigned char>(utf8[at]), next = static_cast<unsigned char>(utf8[at + 1]);
    if (lead == 0xEE || (lead == 0xEF && next <= 0xA3) || (lead == 0xF3 && next >= 0xB0) || lead == 0xF4) return true;
  }
  return false;
}

constexpr char kHex[] = "0123456789ABCDEF";

void append_byte_escape(std::string& out, unsigned value) {
  out += "\\x";
  out += kHex[value >> 4 & 15];
  out += kHex[value & 15];
}

void append_code_point_escape(std::string& out, char32_t cp) {
  char text[16];
  // At least four digits, padded with zeros: 0xAD is written U+00AD, and larger code points take
  // five or six. unescape_shown_word in list_formats.cpp reads this form back.
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  out += text;
}

struct PlainSink {
  std::string& out;
  void text(std::string_view utf8) { out += utf8; }
  void escape(std::string_view escaped) { out += escaped; }
};

// Collects runs of escapes into one span each.
struct HtmlSink {
  std::string out;
  bool in_span = false;
  void text(std::string_view utf8) {
    close();
    out += escape_html(utf8);
  }
  // The escape goes in without HTML escaping, as it consists only of a backslash and "x" or "U+",
  // and hex digits. The span stays open until text follows or close() is called.
  void escape(std::string_view escaped) {
    if (!in_span) out += "<span class=\"escape\">";
    in_span = true;
    out += escaped;
  }
  void close() {
    if (in_span) out += "</span>";
    in_span = false;
  }
};

}  // namespace

// The answers for the Basic Multilingual Plane, where nearly every
// character of a list lies, looked up once from the category table.
bool is_shown_as_code_memo(char32_t cp) {
  // Built on the first call and shared from then on; C++ makes this initialization happen once
  // even with several threads.
  static const std::vector<bool> plane0 = [] {
    std::vector<bool> shown(0x10000);
    for (char32_t c = 0; c < 0x10000; ++c) shown[c] = is_shown_as_code(c);
    return shown;
  }();
  return cp < 0x10000 ? plane0[cp] : is_shown_as_code(cp);
}

bool is_valid_utf8(std::string_view bytes, bool allow_cut_end) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    int length = utf8_sequence_length(bytes, pos);
    // A cut sequence can only be the last thing in the word, so the answer is final here.
    if (length == -1) return allow_cut_end;
    if (length == 0) return false;
    pos += static_cast<std::size_t>(length);
  }
  return true;
}

bool is_valid_gb18030(std::string_view bytes, bool allow_cut_end) {
  Gb18030Converter converter;
  // Without a converter nothing can be confirmed, so the answer is no.
  if (!converter.available()) return false;
  switch (converter.convert(bytes)) {
    case Stop::done: return true;
    case Stop::cut: return allow_cut_end;
    case Stop::invalid: return false;
  }
  return false;
}

WordEncoding choose_encoding(const FrequencyList& list) {
  auto all_words = [&](auto&& valid) {
    // Words whose count could not be read are shown too, so they have a say in the encoding.
    for (const auto* entries : {&list.entries(), &list.wide_count_entries()})
      for (const ListEntry& entry : *entries)
        if (!valid(list.word(entry), list.cut_at(entry))) return false;
    return true;
  };
  // UTF-8 goes first because it is the stricter test: many UTF-8 texts would also decode as
  // GB18030, into the wrong characters. An empty list passes it and counts as UTF-8.
  if (all_words([](std::string_view word, bool cut) { return is_valid_utf8(word, cut); }))
    return WordEncoding::utf8;
  Gb18030Converter converter;
  // A GB18030 decoding that yields private-use characters is taken as
  // wrong: text in another encoding (Big5, most often) that GB18030 happens
  // to decode.
  if (converter.available() && all_words([&](std::string_view word, bool cut) {
        Stop stop = converter.convert(word);
        // A word cut at its end still leaves its whole characters in output(), and these are
        // tested for private use as well.
        return (stop == Stop::done || (cut && stop == Stop::cut)) && !holds_private_use(converter.output());
      }))
    return WordEncoding::gb18030;
  return WordEncoding::escaped_bytes;
}

const char* encoding_name(WordEncoding encoding) {
  switch (encoding) {
    case WordEncoding::utf8: return "UTF-8";
    case WordEncoding::gb18030: return "GB18030";
    case WordEncoding::escaped_bytes: return "bytes";
  }
  return "";
}

std::string escape_html(std::string_view utf8) {
  std::string html;
  html.reserve(utf8.size());
  // One pass over the input, so the "&" of an entity just written is not escaped again.
  for (char c : utf8) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      case '\'': html += "&#39;"; break;
      default: html += c;
    }
  }
  return html;
}

// The reverse of utf8_code_point: U+4F60 gives E4 BD A0. The value must not exceed U+10FFFF.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Only GB18030 needs a converter. If opening it fails, decode shows that list's words as bytes.
WordDecoder::WordDecoder(WordEncoding encoding)
    : encoding_(encoding),
      gb18030_(encoding == WordEncoding::gb18030 ? ::iconv_open("UTF-8", "GB18030") : kNoConverter) {}

WordDecoder::~WordDecoder() {
  if (gb18030_ != kNoConverter) ::iconv_close(gb18030_);
}

const std::vector<WordUnit>& WordDecoder::decode(std::string_view word) {
  units_.clear();
  switch (encoding_) {
    case WordEncoding::utf8:
      decode_utf8(word, units_);
      break;
    case WordEncoding::gb18030:
      // Each round converts as far as it can, keeps that text, marks the byte it stopped at and
      // starts again behind it. One bad byte therefore does not spoil the rest of the word.
      for (std::size_t pos = 0; pos < word.size();) {
        std::size_t used = 0;
        // Without a converter `used` stays 0 and each round takes one byte, so the loop still
        // ends.
        Stop stop = gb18030_ != kNoConverter ? gb18030_to_utf8(gb18030_, word.substr(pos), converted_, used)
                                             : Stop::invalid;
        if (gb18030_ == kNoConverter) converted_.clear();
        decode_utf8(converted_, units_);
        pos += used;
        // Leaves the loop. On any other stop at least one byte was not taken, so word[pos] below
        // exists.
        if (stop == Stop::done) break;
        units_.push_back({static_cast<unsigned char>(word[pos++]), true});  // the byte that did not decode
      }
      break;
    case WordEncoding::escaped_bytes:
      for (char c : word) {
        auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x80 are taken as ASCII characters, so show still escapes the control ones
        // among them.
        units_.push_back({byte, byte >= 0x80});
      }
      break;
  }
  return units_;
}

// Walks the word's units and sends each to the sink as text or as an escape. Sink needs text() for
// UTF-8 that may hold any visible character, and escape() for finished escapes.
template <class Sink>
void WordDecoder::show(std::string_view word, Sink& sink) {
  std::string piece;
  // A listed word that really reads "U+4E00" is shown as "U\x2B4E00", so it cannot be confused
  // with the escape for a code point.
  bool after_literal_u = false;
  for (const WordUnit& unit : decode(word)) {
    piece.clear();
    const char32_t cp = unit.value;
    bool literal_u = false;
    // Must come before the code-point test, so that control characters below 0x20 and 0x7F are
    // written as bytes. Every value that gets here fits in one byte.
    if (unit.is_byte || cp < 0x20 || cp == 0x7F || cp == '\\' || (cp == '+' && after_literal_u)) {
      append_byte_escape(piece, static_cast<unsigned>(cp));
      sink.escape(piece);
    } else if (is_shown_as_code_memo(cp)) {
      append_code_point_escape(piece, cp);
      sink.escape(piece);
    } else {
      append_utf8(piece, cp);
      sink.text(piece);
      literal_u = cp == 'U';
    }
    // Set anew for each unit, so only a "+" directly after a shown "U" is affected.
    after_literal_u = literal_u;
  }
}

std::string WordDecoder::plain(std::string_view word) {
  std::string text;
  append_plain(word, text);
  return text;
}

// Adds to `out` without clearing it, so many words can be written into one buffer.
void WordDecoder::append_plain(std::string_view word, std::string& out) {
  PlainSink sink{out};
  show(word, sink);
}

std::string WordDecoder::html(std::string_view word) {
  HtmlSink sink;
  show(word, sink);
  // A word that ends in an escape leaves its span open until here.
  sink.close();
  return std::move(sink.out);
}

void WordDecoder::comparison_key(std::string_view word, std::string& key) {
  // Words of the other encodings are compared by their bytes as they stand, which for a UTF-8 list
  // are already UTF-8. Only GB18030 has to be decoded to match them.
  if (encoding_ != WordEncoding::gb18030) {
    key.assign(word);
    return;
  }
  key.clear();
  for (const WordUnit& unit : decode(word)) {
    if (unit.is_byte)
      key += static_cast<char>(unit.value);
    else
      append_utf8(key, unit.value);
  }
}

std::string word_html(std::string_view word, WordEncoding encoding) { return WordDecoder(encoding).html(word); }

std::string word_plain(std::string_view word, WordEncoding encoding) { return WordDecoder(encoding).plain(word); }

}  // namespace wrdfrq::report
