// The encoding a list is read in. Without one given: UTF-8 when every word
// is, else GB18030 when every word decodes without a private-use character,
// else Big5 when every word decodes so, else bytes. Given (--encoding,
// --ref-encoding: any name iconv knows), the list is read in it. A list in
// an encoding other than UTF-8 and GB18030 is converted to UTF-8 as it is
// read, its bytes that do not decode kept as they are (and shown as \xNN).
#pragma once

#include <optional>
#include <string>

#include "report/lists/frequency_list.h"
#include "report/lists/word_display.h"

namespace wrdfrq::report {

struct ListEncoding {
  WordEncoding shown = WordEncoding::utf8;  // how the (converted) words are decoded
  std::string name;                         // "UTF-8", "GB18030", "Big5", "bytes" or the name given
};

// Settles the list's encoding, converting the list when it must; false,
// with the reason in `error`, when iconv knows no encoding of the name
// given or a converted word grows beyond 255 bytes.
bool settle_encoding(FrequencyList& list, const std::optional<std::string>& given, ListEncoding& encoding,
                     std::string& error);

// Converts the list's words from `from` to UTF-8 (a GB18030 list that is to
// be combined with UTF-8 ones); false, with the reason, as above.
bool convert_to_utf8(FrequencyList& list, const std::string& from, std::string& error);

}  // namespace wrdfrq::report
