// Word lists written the way wrdfrq writes them, for the report's tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "report/lists/frequency_list.h"

namespace wrdfrq::report::testing {

// One line: the count field as given (6 characters), three blanks, the word
// filled to 50 columns, CR LF.
inline std::string list_line_with_field(std::string_view count_field, std::string_view word) {
  std::string line(count_field);
  line += "   ";
  line += word;
  if (word.size() < 50) line.append(50 - word.size(), ' ');
  return line + "\r\n";
}

inline std::string list_line(std::uint32_t count, std::string_view word) {
  std::string digits = std::to_string(count);
  return list_line_with_field(std::string(6 - digits.size(), ' ') + digits, word);
}

// A whole list with its end-of-file mark.
inline std::string list_file(std::initializer_list<std::pair<std::uint32_t, std::string_view>> words) {
  std::string file;
  for (const auto& [count, word] : words) file += list_line(count, word);
  return file.empty() ? file : file + '\x1a';
}

inline std::vector<char> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A list parsed from the text of a list file; a parse that fails fails the
// test.
inline FrequencyList parsed_list(const std::string& file) {
  ListReading reading = parse_frequency_list(bytes_of(file));
  EXPECT_TRUE(reading.ok()) << reading.error.detail;
  return std::move(reading.list);
}

}  // namespace wrdfrq::report::testing
