// The two fuzz entries, shared by the libFuzzer targets (fuzz/) and by the
// replay of saved inputs in the ordinary test suite (tests/reliability/).
// Each runs one input through the real store code on an in-memory file
// system and returns what it found wrong: an empty text when the code
// behaved, otherwise a description of the broken promise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wrdfrq::fuzz {

// The input is a table file left under the name of a table the program
// opens. It is opened, every record read field by field and the table
// closed. Promises: no crash; when the open succeeds, the record count is
// the number of whole records after the header, every field's bytes are
// the file's bytes, and the file is unchanged after the close.
std::string check_table_open(const std::uint8_t* data, std::size_t size);

// The input is a text file imported into a small table of two character
// fields. Promises: no crash; the records are the text's lines (ended by
// CR LF or a line feed alone), each cut or filled with blanks to the record
// length, neither a byte 26 at the very end of the file nor a UTF-8
// byte-order mark at its very start taken as data, and a final line end not
// making an empty record of its own.
std::string check_text_import(const std::uint8_t* data, std::size_t size);

}  // namespace wrdfrq::fuzz
