// Words are bytes. The page shows them as UTF-8 when the whole list is valid
// UTF-8, else decoded from GB18030 when the whole list decodes, else as
// escaped bytes. What is not text, or would not be seen, is shown as an
// escape: bytes that are not text and control bytes as \xNN, the characters
// without a visible shape of their own (control and format characters,
// spaces other than the blank, line and paragraph separators) as U+XXXX. A
// literal backslash is \x5C and a "+" after a literal "U" is \x2B, so that
// every escape reads one way. The page and the exported files show a word
// alike; the page also escapes it for HTML.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>
#include <vector>

#include "report/lists/frequency_list.h"

namespace wrdfrq::report {

enum class WordEncoding { utf8, gb18030, escaped_bytes };

// A word that fills its 50 columns may have been cut inside a character; an
// incomplete character at its end does not count against an encoding. A
// GB18030 decoding that yields a private-use character does not count as
// one (report/lists/list_encoding.h then tries Big5).
WordEncoding choose_encoding(const FrequencyList& list);
const char* encoding_name(WordEncoding encoding);

bool is_valid_utf8(std::string_view bytes, bool allow_cut_end);
bool is_valid_gb18030(std::string_view bytes, bool allow_cut_end);

// A character of a decoded word, or a byte that is not text.
struct WordUnit {
  char32_t value;
  bool is_byte;  // a byte that did not decode (or any byte of 128 or more in a list of bytes)
};

// Decodes and shows the words of one list; holds the converter for GB18030.
class WordDecoder {
 public:
  explicit WordDecoder(WordEncoding encoding);
  ~WordDecoder();
  WordDecoder(const WordDecoder&) = delete;
  WordDecoder& operator=(const WordDecoder&) = delete;

  WordEncoding encoding() const { return encoding_; }
  // The word's units, in order (the vector is reused).
  const std::vector<WordUnit>& decode(std::string_view word);
  // The word as shown: text with escapes (exported files, standard output).
  std::string plain(std::string_view word);
  void append_plain(std::string_view word, std::string& out);
  // The same as HTML, escapes in spans of class "escape".
  std::string html(std::string_view word);
  // The word as text for comparing with another list's words: UTF-8, bytes
  // that did not decode as themselves.
  void comparison_key(std::string_view word, std::string& key);

 private:
  template <class Sink>
  void show(std::string_view word, Sink& sink);
  WordEncoding encoding_;
  iconv_t gb18030_;
  std::vector<WordUnit> units_;
  std::string converted_;
};

// is_shown_as_code, its answers for U+0000 to U+FFFF kept in a table.
bool is_shown_as_code_memo(char32_t code_point);

// UTF-8 text made safe for HTML content and attribute values.
std::string escape_html(std::string_view utf8);
void append_utf8(std::string& out, char32_t code_point);

// One word shown on its own (a new decoder each call).
std::string word_html(std::string_view word, WordEncoding encoding);
std::string word_plain(std::string_view word, WordEncoding encoding);

}  // namespace wrdfrq::report
