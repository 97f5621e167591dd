// Words are bytes. The page shows them as UTF-8 when the whole list is valid
// UTF-8, else decoded from GB18030 when the whole list decodes, else as
// escaped bytes; always escaped for HTML.
#pragma once

#include <string>
#include <string_view>

#include "report/frequency_list.h"

namespace wrdfrq::report {

enum class WordEncoding { utf8, gb18030, escaped_bytes };

// A word that fills its 50 columns may have been cut inside a character; an
// incomplete character at its end does not count against an encoding.
WordEncoding choose_encoding(const FrequencyList& list);
const char* encoding_name(WordEncoding encoding);

bool is_valid_utf8(std::string_view bytes, bool allow_cut_end);
bool is_valid_gb18030(std::string_view bytes, bool allow_cut_end);

// UTF-8 text made safe for HTML content and attribute values.
std::string escape_html(std::string_view utf8);

// The word as HTML: decoded text, escaped; bytes that are not text (control
// bytes, a cut character, undecodable bytes) as \xNN in a span of class
// "byte" so that they stand apart from the text.
std::string word_html(std::string_view word, WordEncoding encoding);

}  // namespace wrdfrq::report
