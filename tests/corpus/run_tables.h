// Tables shaped as a run leaves them, written straight with the tables
// layer's codec: the words table and a base-name table for given lines,
// each line cut as the split cuts it. Tests then spoil them on purpose.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tables/table_file_format.h"
#include "values/word_cutting.h"

namespace wrdfrq::corpus::testing {

struct CharacterField {
  std::string name;
  int width;
};

// A table file of character fields holding `records` (each the fields'
// bytes, blank-filled, without the deletion flag).
inline std::string table_bytes(const std::vector<CharacterField>& shape, const std::vector<std::string>& records) {
  std::vector<Field> fields;
  for (const CharacterField& f : shape) fields.push_back({f.name, FieldType::Character, f.width, 0, 0});
  const std::uint32_t record_length = lay_out_fields(fields);
  const std::uint32_t header_length = table_format::header_length_for(fields.size());
  HeaderImage header{};
  encode_header(header, {2027, 1, 3}, static_cast<std::uint32_t>(records.size()), header_length, record_length);
  std::string bytes(header.begin(), header.end());
  for (const Field& field : fields) {
    DescriptorImage slot = encode_descriptor(field);
    bytes.append(slot.begin(), slot.end());
  }
  bytes += table_format::kHeaderTerminator;
  bytes += table_format::kHeaderFiller;
  for (const std::string& record : records) {
    std::string image = " " + record;
    image.resize(record_length, ' ');
    bytes += image;
  }
  bytes += table_format::kEndOfFileMark;
  return bytes;
}

inline std::string pad(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

inline std::string line_number(std::size_t line) {
  if (line > 9999) return "****  ";
  char text[8];
  std::snprintf(text, sizeof text, "%4zu  ", line);
  return text;
}

// The base-name table and the words table of a run over `lines`.
struct RunTables {
  std::string base, words;
};
inline RunTables run_tables(const std::vector<std::string>& lines) {
  std::vector<std::string> base, words;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string number = line_number(i + 1);
    base.push_back(pad(lines[i], 3839) + number);
    cut_words(std::string_view(lines[i]).substr(0, 3589),
              [&](std::string_view word) { words.push_back(number + "   " + pad(std::string(word), 50)); });
  }
  return {table_bytes({{"LINE", 3839}, {"NR", 6}}, base),
          table_bytes({{"NR", 6}, {"BLANK", 3}, {"WORD", 50}}, words)};
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace wrdfrq::corpus::testing
