/*
 * Finds one encoding that fits the words of a list and turns single words into HTML under it. The
 * choice tries strict UTF-8, then GB18030 through iconv, and falls back to bytes. The display
 * walks a word from left to right and hands decoded text and undecodable bytes to one builder,
 * which does the escaping. A byte that does not decode is shown by itself and decoding resumes
 * after it, so it does not hide the rest.
 */
#include "report/word_display.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace wrdfrq::report {

namespace {

// Length of the UTF-8 sequence starting at `pos`: 0 when it is invalid,
// -1 when it is a valid start cut by the end of the bytes.
int utf8_sequence_length(std::string_view bytes, std::size_t pos) {
  // Plain char may be signed; bytes from 0x80 up would then compare as negative numbers.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) return 1;
  int length;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  // C0 and C1 could only start overlong forms of ASCII, so leads begin at C2; a continuation byte
  // in this place ends in the 0 below.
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
    return 0;
  }
  for (int k = 1; k < length; ++k) {
    // Bytes are checked in order, so a wrong byte found before the end gives 0: E4 B8 at the end
    // gives -1, but E4 41 gives 0.
    if (pos + k >= bytes.size()) return -1;
    unsigned char next = byte(pos + k);
    if (k == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) return 0;
  }
  return length;
}

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

void append_escaped_byte(std::string& html, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  html += "\\x";
  html += kHex[c >> 4];
  html += kHex[c & 15];
}

// Collects runs of \xNN escapes into one span each.
class HtmlWordBuilder {
 public:
  void text(std::string_view utf8) {
    close_span();
    html_ += escape_html(utf8);
  }
  void byte(unsigned char c) {
    // The span stays open for further bytes until text() or finish() closes it, so E4 and B8 in a
    // row share one.
    if (!in_span_) html_ += "<span class=\"byte\">";
    in_span_ = true;
    append_escaped_byte(html_, c);
  }
  // ASCII: text, control bytes escaped.
  void ascii(unsigned char c) {
    if (is_control(c))
      byte(c);
    else
      text(std::string_view(reinterpret_cast<const char*>(&c), 1));
  }
  std::string finish() {
    close_span();
    return std::move(html_);
  }

 private:
  void close_span() {
    if (in_span_) html_ += "</span>";
    in_span_ = false;
  }
  std::string html_;
  bool in_span_ = false;
};

class Gb18030Decoder {
 public:
  Gb18030Decoder() : cd_(::iconv_open("UTF-8", "GB18030")) {}
  ~Gb18030Decoder() {
    if (available()) ::iconv_close(cd_);
  }
  // The handle has one owner; a copy would close it a second time.
  Gb18030Decoder(const Gb18030Decoder&) = delete;
  Gb18030Decoder& operator=(const Gb18030Decoder&) = delete;
  // iconv_open reports failure as -1, not null; decode() needs a handle that passed this test.
  bool available() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  enum class Stop { done, cut, invalid };
  // Decodes as much as it can; `used` tells how many bytes were taken.
  Stop decode(std::string_view bytes, std::string& utf8, std::size_t& used) {
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char out_buffer[4 * kWordColumns + 16];  // a word's bytes, each at most 4 in UTF-8
    char* out = out_buffer;
    std::size_t out_left = sizeof out_buffer;
    std::size_t result = ::iconv(cd_, &in, &in_left, &out, &out_left);
    int error = errno;
    utf8.assign(out_buffer, static_cast<std::size_t>(out - out_buffer));
    // iconv moves past what it converted, so after a stop this is the offset of the first byte not
    // taken.
    used = bytes.size() - in_left;
    if (result != static_cast<std::size_t>(-1)) return Stop::done;
    // EINVAL is iconv's sign for an incomplete sequence at the end of the input.
    return error == EINVAL ? Stop::cut : Stop::invalid;
  }

 private:
  iconv_t cd_;
};

}  // namespace

bool is_valid_utf8(std::string_view bytes, bool allow_cut_end) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    int length = utf8_sequence_length(bytes, pos);
    // -1 comes only at the end of the bytes, so nothing after it is left unchecked.
    if (length == -1) return allow_cut_end;
    if (length == 0) return false;
    pos += static_cast<std::size_t>(length);
  }
  return true;
}

bool is_valid_gb18030(std::string_view bytes, bool allow_cut_end) {
  Gb18030Decoder decoder;
  if (!decoder.available()) return false;
  std::string ignored;
  std::size_t used = 0;
  switch (decoder.decode(bytes, ignored, used)) {
    case Gb18030Decoder::Stop::done: return true;
    case Gb18030Decoder::Stop::cut: return allow_cut_end;
    case Gb18030Decoder::Stop::invalid: return false;
  }
  return false;
}

WordEncoding choose_encoding(const FrequencyList& list) {
  // Stops at the first word that fails. A list without words passes the first test and so counts
  // as UTF-8.
  auto all_words = [&](auto&& valid) {
    for (const auto* entries : {&list.entries(), &list.wide_count_entries()})
      for (const ListEntry& entry : *entries)
        if (!valid(list.word(entry), entry.word_length == kWordColumns)) return false;
    return true;
  };
  // UTF-8 goes first because its rules are the stricter: D6 D0 fails here, as D0 is no
  // continuation byte, yet is one character in GB18030.
  if (all_words([](std::string_view word, bool cut) { return is_valid_utf8(word, cut); }))
    return WordEncoding::utf8;
  Gb18030Decoder decoder;
  if (decoder.available() && all_words([&](std::string_view word, bool cut) {
        std::string ignored;
        std::size_t used = 0;
        auto stop = decoder.decode(word, ignored, used);
        return stop == Gb18030Decoder::Stop::done || (cut && stop == Gb18030Decoder::Stop::cut);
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
  // Going byte by byte cannot split a character: the bytes of a multibyte UTF-8 sequence are all
  // 0x80 or above and match no case.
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

std::string word_html(std::string_view word, WordEncoding encoding) {
  HtmlWordBuilder html;
  auto byte_at = [&](std::size_t i) { return static_cast<unsigned char>(word[i]); };
  switch (encoding) {
    case WordEncoding::utf8:
      for (std::size_t pos = 0; pos < word.size();) {
        int length = utf8_sequence_length(word, pos);
        if (length == 1) {
          html.ascii(byte_at(pos++));
        } else if (length > 1) {
          html.text(word.substr(pos, static_cast<std::size_t>(length)));
          pos += static_cast<std::size_t>(length);
        } else {
          // Invalid and cut sequences alike give up one byte, and the next is tried as a lead: in
          // 41 E4 B8, E4 gives -1, then B8 gives 0.
          html.byte(byte_at(pos++));
        }
      }
      break;
    case WordEncoding::gb18030: {
      Gb18030Decoder decoder;
      std::size_t pos = 0;
      while (pos < word.size()) {
        std::string utf8;
        std::size_t used = 0;
        // Without a converter `used` stays 0 and each byte of the word goes out through the escape
        // below.
        auto stop = decoder.available() ? decoder.decode(word.substr(pos), utf8, used)
                                        : Gb18030Decoder::Stop::invalid;
        // Decoded text keeps its ASCII bytes, control bytes among them.
        for (std::size_t i = 0; i < utf8.size();) {
          int length = utf8_sequence_length(utf8, i);
          if (length == 1)
            html.ascii(static_cast<unsigned char>(utf8[i]));
          else
            html.text(std::string_view(utf8).substr(i, static_cast<std::size_t>(length)));
          i += static_cast<std::size_t>(length > 0 ? length : 1);
        }
        pos += used;
        if (stop == Gb18030Decoder::Stop::done) break;
        // A stop other than done leaves at least one byte, so `pos` is in range; stepping over it
        // moves the loop on even when `used` is 0.
        html.byte(byte_at(pos++));  // the byte that did not decode
      }
      break;
    }
    case WordEncoding::escaped_bytes:
      for (std::size_t pos = 0; pos < word.size(); ++pos) {
        unsigned char c = byte_at(pos);
        if (c < 0x80)
          html.ascii(c);
        else
          html.byte(c);
      }
      break;
  }
  return html.finish();
}

}  // namespace wrdfrq::report
