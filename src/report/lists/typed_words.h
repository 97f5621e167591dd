// A word as the user types it on the command line (UTF-8), in the encoding
// of a list, so that it compares as the list's words compare: their bytes.
#pragma once

#include <string>

#include "report/lists/word_display.h"

namespace wrdfrq::report {

// In a list of UTF-8 as typed; of GB18030 converted; shown as bytes, its
// \xNN escapes read back. Cut to the 50 bytes a listed word has at most.
// False when it cannot be written in the list's encoding.
bool word_in_list_encoding(const std::string& typed, WordEncoding encoding, std::string& bytes);

}  // namespace wrdfrq::report
