// The dialogue of a run: the two screens of explanation, the key wait, the
// prompt for the base name, and the third screen that says the program is
// working.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace wrdfrq {

inline constexpr std::array<std::string_view, 12> kFirstScreen{
    "",
    "This programme writes a word frequency list to the file wrdfrq.txt ",
    "Words are counted between spaces. The Chinese text thus has to be \"separated.\"",
    "",
    "Input is an ASCII text-file with lines of not more than 1000 characters! ",
    "The user is prompted for the filename. Default is TEXT.TXT. ",
    "The file-extension .TXT is obligatory. ",
    "",
    "If a file STOPWORD.TXT is provided (as ASCII text), these words will not be included.",
    "",
    "wrdfrq: word frequency lists, new edition of 2026",
    "",
};

inline constexpr std::array<std::string_view, 20> kSecondScreen{
    "N.B.",
    "",
    "The programme deletes files-- which may have been created during earlier",
    "runs of it!-- with the names:",
    "TEXT.TXT",
    "WORDS.DBF",
    "WRDFRQ.DBF",
    "RECORDS.DBF",
    "WORD.NDX or WORDS.NTX",
    "TEMP?.DBF",
    "and files with the name which you answer on the next prompting with file-",
    "extension .DBF",
    "",
    "Make sure that you have renamed or backed up files with these names. ",
    "Else, leave the programme with twice ESC",
    "",
    "Type filename without extension ",
    "or press ENTER for TEXT.TXT (default) ",
    "",
    "",
};

inline constexpr std::string_view kPrompt = "Type filename without extension :  ";
inline constexpr std::string_view kWorkingLine = "The program is working. ";

// First screen and key wait, second screen and the prompt, asked again
// after each refused answer. The base name, or nullopt when the user left
// with two Esc keys.
std::optional<std::string> ask_base_name(Console& console);

// Clear screen, two empty lines, the working line, one more empty line.
void show_working_screen(Console& console);

}  // namespace wrdfrq
