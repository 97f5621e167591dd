// Importing fixed-width text into a table and exporting a table as text.
#include "text/text_transfer.h"

#include <filesystem>

#include "files/fault_file_system.h"
#include "tables/store_fixture.h"
#include "text/text_table.h"

namespace wrdfrq::testing {
namespace {

using std::string;
using Lines = std::vector<string>;

class TextTest : public StoreTest {
 protected:
  // Imports `content` into a new table of the fields given; the records'
  // bytes (without the deletion flag).
  Lines import(const string& content, std::vector<Field> fields) {
    put("in.txt", content);
    create_table("target", std::move(fields));
    EXPECT_TRUE(import_text("in.txt"));
    Lines records;
    WorkArea& area = *work_areas().current();
    for (area.go_top(); !area.eof(); area.skip(1)) {
      const std::string_view image = area.record_image();
      EXPECT_EQ(image[0], ' ');
      records.emplace_back(image.substr(1));
    }
    close_area();
    return records;
  }
};

struct ImportCase {
  const char* title;
  string content;
  Lines records;  // into one character field of width 4
};

class ImportCases : public TextTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportCases, GiveOneRecordPerLine) {
  EXPECT_EQ(import(GetParam().content, {character("a", 4)}), GetParam().records);
  EXPECT_TRUE(handler_.records.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Text, ImportCases,
    ::testing::Values(
        ImportCase{"empty file", "", {}},
        ImportCase{"only end mark", "\x1A", {}},
        ImportCase{"two lines without final end", "a\r\nb", {"a   ", "b   "}},
        ImportCase{"two lines with final end", "a\r\nb\r\n", {"a   ", "b   "}},
        ImportCase{"two final ends", "a\r\nb\r\n\r\n", {"a   ", "b   ", "    "}},
        ImportCase{"empty line between", "a\r\n\r\nb", {"a   ", "    ", "b   "}},
        ImportCase{"line feeds alone", "ab\ncd\n", {"ab  ", "cd  "}},
        ImportCase{"mixed line ends", "ab\r\ncd\nef", {"ab  ", "cd  ", "ef  "}},
        ImportCase{"empty lines with line feeds", "\n\na", {"    ", "    ", "a   "}},
        ImportCase{"carriage return alone is data", "a\rb\r\nc\r", {"a\rb ", "c\r  "}},
        ImportCase{"control bytes are data", string("\0\t\x1A\x01\r\n", 6), {string("\0\t\x1A\x01", 4)}},
        ImportCase{"end mark after last line", "ab\r\n\x1A", {"ab  "}},
        ImportCase{"end mark after unended line", "ab\x1A", {"ab  "}},
        ImportCase{"end mark inside is data", "\x1A\x1A", {"\x1A   "}},
        ImportCase{"long line cut", "abcdefgh\r\nxy", {"abcd", "xy  "}},
        ImportCase{"long line with line feed", "abcdefgh\nxy", {"abcd", "xy  "}},
        ImportCase{"line exactly the record", "abcd\r\nxy", {"abcd", "xy  "}},
        ImportCase{"carriage return after the record", "abcd\rz\r\n", {"abcd"}},
        ImportCase{"carriage return then line feed late", "abc\r\r\n", {"abc\r"}},
        // A UTF-8 byte-order mark is skipped only where it opens the file.
        ImportCase{"byte order mark skipped", "\xEF\xBB\xBF" "ab\r\ncd", {"ab  ", "cd  "}},
        ImportCase{"byte order mark alone", "\xEF\xBB\xBF", {}},
        ImportCase{"byte order mark and end mark", "\xEF\xBB\xBF\x1A", {}},
        ImportCase{"byte order mark then empty line", "\xEF\xBB\xBF\r\na", {"    ", "a   "}},
        ImportCase{"second byte order mark is data", "\xEF\xBB\xBF\xEF\xBB\xBF" "a", {"\xEF\xBB\xBF" "a"}},
        ImportCase{"byte order mark on a later line is data", "a\r\n\xEF\xBB\xBF" "b", {"a   ", "\xEF\xBB\xBF" "b"}},
        ImportCase{"part of a byte order mark is data", "\xEF\xBB" "a", {"\xEF\xBB" "a "}},
        ImportCase{"marks of other encodings are data", "\xFF\xFE" "a", {"\xFF\xFE" "a "}}),
    [](const auto& info) {
      string name = info.param.title;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

TEST_F(TextTest, LongInputLineFillsTheBaseNameTableAndTheRestIsDropped) {
  string line;
  for (int i = 0; i < 4000; ++i) line += static_cast<char>('a' + i % 26);
  const Lines records = import(line + "\r\nnext\r\n", {character("line", 3839), character("nr", 6)});
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], line.substr(0, 3845));
  EXPECT_EQ(records[1], "next" + string(3841, ' '));
}

// Each line is laid into the record over what the line before it left
// there: whatever the order of the lengths (around the line table's 3589,
// the line field's 3839 and the record's 3845), the line ends and where the
// read chunks fall, every record holds its own line, cut and padded.
TEST_F(TextTest, LinesOfEveryLengthAroundTheBaseNameRecordReplaceTheLineBefore) {
  constexpr std::size_t kRecord = 3845;
  const std::size_t lengths[] = {0, 1, 80, 3588, 3589, 3590, 3838, 3839, 3840, 3844, 3845, 3846, 3847, 5000, 9000};
  struct Piece {
    string data;
    string end;
  };
  std::vector<Piece> pieces;
  int serial = 0;
  auto line_of = [&serial](std::size_t length) {
    string line;
    for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('a' + (i * 7 + serial) % 26);
    ++serial;
    return line;
  };
  const string ends[] = {"\r\n", "\n"};
  // Longest first, shortest first, and long and short in turn, over and
  // again until the text spans more than one read chunk.
  while (pieces.size() < 60 || serial * 3000 < static_cast<int>(TextTable::kChunkBytes) * 2) {
    for (std::size_t i = 0; i < std::size(lengths); ++i)
      pieces.push_back({line_of(lengths[std::size(lengths) - 1 - i]), ends[i % 2]});
    for (std::size_t i = 0; i < std::size(lengths); ++i) pieces.push_back({line_of(lengths[i]), ends[(i + 1) % 2]});
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
      pieces.push_back({line_of(lengths[i] % 2 ? 9000 : 3), "\r\n"});
      pieces.push_back({line_of(lengths[i]), "\r\n"});
    }
  }
  // A carriage return that is data, right where the record ends; one that
  // is part of the line end just past it and in a short line after a long
  // one; then a last line without a line end, and the end mark.
  pieces.push_back({string(kRecord - 1, 'c') + "\r", "\r\n"});
  pieces.push_back({string(kRecord, 'd') + "\r", "\n"});
  pieces.push_back({"e\r", "\n"});
  pieces.push_back({line_of(3700), ""});
  string content;
  Lines expected;
  for (const Piece& piece : pieces) {
    string line = piece.data + piece.end;
    content += line;
    // CR LF is one line end; a line feed alone ends a line too.
    if (line.ends_with("\r\n")) line.resize(line.size() - 2);
    else if (line.ends_with("\n")) line.pop_back();
    const string record = line.substr(0, kRecord);
    expected.push_back(record + string(kRecord - record.size(), ' '));
  }
  const Lines records = import(content + "\x1A", {character("line", 3839), character("nr", 6)});
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i], expected[i]) << "line " << i + 1;
}

TEST_F(TextTest, StopWordLineLongerThanTheFieldKeepsItsFirst40Bytes) {
  const string word(45, 'w');
  EXPECT_EQ(import(word + "\r\nthe\r\n", {character("stopword", 40)}),
            (Lines{string(40, 'w'), "the" + string(37, ' ')}));
}

TEST_F(TextTest, LineEndsSplitAcrossTheReadChunkAreFound) {
  const std::size_t chunk = TextTable::kChunkBytes;
  struct Case {
    string content;
    Lines records;
  };
  const Case cases[] = {
      // CR last of the first chunk, LF first of the next.
      {string(chunk - 1, 'x') + "\r\nyz", {"xxxx", "yz  "}},
      // A line feed alone as the first byte of the next chunk.
      {string(chunk, 'x') + "\nyz", {"xxxx", "yz  "}},
      // A short line whose line end straddles the chunk boundary.
      {string(chunk - 4, 'x') + "\r\nab\r\ncd", {"xxxx", "ab  ", "cd  "}},
      // The end mark alone past the boundary.
      {string(chunk - 2, 'x') + "\r\n\x1A", {"xxxx"}},
  };
  for (const Case& c : cases) EXPECT_EQ(import(c.content, {character("a", 4)}), c.records);
}

TEST_F(TextTest, ManyLinesStreamIn) {
  string content;
  const int count = 200000;
  for (int i = 0; i < count; ++i) content += std::to_string(i) + "\n";
  put("in.txt", content);
  create_table("target", {character("a", 6)});
  ASSERT_TRUE(import_text("in"));  // default extension .txt
  EXPECT_EQ(record_count(), static_cast<std::uint32_t>(count));
  go_to(123457);
  EXPECT_EQ(as_text(field("a")), "123456");
}

TEST_F(TextTest, MissingTextIsAnOpenErrorAndNothingIsImported) {
  create_table("target", {character("a", 4)});
  EXPECT_FALSE(import_text("TEXT.txt"));
  EXPECT_EQ(record_count(), 0u);
  ASSERT_EQ(handler_.records.size(), 1u);
  const ErrorRecord& error = handler_.records[0];
  EXPECT_EQ(error.subsystem, "SDF");
  EXPECT_EQ(error.generic_code, 21);
  EXPECT_EQ(error.sub_code, 1001);
  EXPECT_EQ(error.os_code, 2);
  EXPECT_EQ(error.file_name, "TEXT.txt");
  EXPECT_TRUE(error.can_retry && error.can_default);
}

TEST_F(TextTest, RetryAfterTheTextAppearsImportsIt) {
  create_table("target", {character("a", 4)});
  handler_.answer = [this](ErrorRecord&) {
    put("late.txt", "ok\r\n");
    return Answer::Retry;
  };
  EXPECT_TRUE(import_text("late.txt"));
  EXPECT_EQ(record_count(), 1u);
  EXPECT_EQ(handler_.records.size(), 1u);
}

// A text that is there but may not be read is an "Open error" with the
// host's code, so that its box shows; a table refused the same way keeps
// reading as one in use (32), which the default handler passes over.
struct RefusedOpenCase {
  const char* title;
  bool directory;  // else the host refuses the open with "access denied"
  bool text;       // else the same name is opened as a table
  int os_code;
};

class RefusedOpens : public TextTest, public ::testing::WithParamInterface<RefusedOpenCase> {};

TEST_P(RefusedOpens, TextsShowTheHostsCodeTablesReadAsInUse) {
  const RefusedOpenCase& c = GetParam();
  const string file = c.text ? "TEXT.txt" : "TEXT.dbf";
  FaultFileSystem faults(file_system());
  FileSystem* previous = set_file_system(&faults);
  if (c.directory) {
    ASSERT_TRUE(std::filesystem::create_directory(directory_ / file));
  } else {
    put(file, "ab\r\n");
    faults.refuse_open(file, os_code::kAccessDenied);
  }
  if (c.text) {
    create_table("target", {character("a", 4)});
    EXPECT_FALSE(import_text(file));
    EXPECT_EQ(record_count(), 0u);
  } else {
    EXPECT_FALSE(use_table("TEXT"));
    EXPECT_EQ(work_areas().current(), nullptr);
  }
  set_file_system(previous);
  ASSERT_EQ(handler_.records.size(), 1u);
  const ErrorRecord& error = handler_.records[0];
  EXPECT_EQ(error.subsystem, c.text ? "SDF" : "DBFNTX");
  EXPECT_EQ(error.generic_code, 21);
  EXPECT_EQ(error.sub_code, 1001);
  EXPECT_EQ(error.file_name, file);
  EXPECT_EQ(error.os_code, c.os_code);
  EXPECT_TRUE(error.can_retry && error.can_default);
}

INSTANTIATE_TEST_SUITE_P(Host, RefusedOpens,
                         ::testing::Values(RefusedOpenCase{"text_is_a_directory", true, true, 5},
                                           RefusedOpenCase{"text_not_readable", false, true, 5},
                                           RefusedOpenCase{"table_is_a_directory", true, false, 32},
                                           RefusedOpenCase{"table_not_readable", false, false, 32}),
                         [](const auto& info) { return string(info.param.title); });

TEST_F(TextTest, ImportTableRefusesWrites) {
  put("in.txt", "ab\r\n");
  auto text_table = TextTable::open_for_import("in", {character("a", 4)});
  ASSERT_NE(text_table, nullptr);
  handler_.answer = [](ErrorRecord&) { return Answer::Default; };
  text_table->append_blank();
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].subsystem, "SDF");
  EXPECT_EQ(handler_.records[0].generic_code, 39);
  EXPECT_EQ(handler_.records[0].sub_code, 1025);
  text_table->close();
}

// --- Export ------------------------------------------------------------------

class ExportTest : public TextTest {
 protected:
  void make_frequency_table(const std::vector<std::pair<int, string>>& rows) {
    create_table("wrdfrq", {numeric("nr", 6), character("blank", 3), character("word", 50)});
    for (const auto& [count, word] : rows) {
      append_blank();
      assign("nr", number(count));
      assign("word", text(word));
    }
  }
};

TEST_F(ExportTest, FrequencyRecordBecomesA61ByteLine) {
  make_frequency_table({{12, "abc"}});
  ASSERT_TRUE(export_text("wrdfrq.txt"));
  EXPECT_TRUE(at_end());
  const string line = "    12   abc" + string(47, ' ') + "\r\n";
  ASSERT_EQ(line.size(), 61u);
  EXPECT_EQ(bytes("wrdfrq.txt"), line + "\x1A");
}

TEST_F(ExportTest, RecordsBecomeLinesWithOneEndMarkAndDeletedOnesAreLeftOut) {
  make_frequency_table({{3, "b"}, {2, "gone"}, {1, "a"}});
  go_to(2);
  delete_record();
  put("wrdfrq.txt", string(10000, 'o'));  // replaced, never appended to
  ASSERT_TRUE(export_text("wrdfrq"));
  const string expected = "     3   b" + string(49, ' ') + "\r\n" + "     1   a" + string(49, ' ') + "\r\n\x1A";
  EXPECT_EQ(bytes("wrdfrq.txt"), expected);
}

TEST_F(ExportTest, NoRecordsGiveAnEmptyFile) {
  make_frequency_table({});
  put("wrdfrq.txt", "old");
  ASSERT_TRUE(export_text("wrdfrq.txt"));
  EXPECT_EQ(bytes("wrdfrq.txt"), "");
}

TEST_F(ExportTest, OnlyDeletedRecordsGiveAnEmptyFile) {
  make_frequency_table({{1, "x"}});
  delete_record();
  ASSERT_TRUE(export_text("wrdfrq.txt"));
  EXPECT_EQ(bytes("wrdfrq.txt"), "");
}

TEST_F(ExportTest, ManyRecordsRoundTripThroughImport) {
  create_table("words", {character("word", 10)});
  const int count = 150000;
  for (int i = 0; i < count; ++i) {
    append_blank();
    assign("word", text("w" + std::to_string(i)));
  }
  ASSERT_TRUE(export_text("out.txt"));
  EXPECT_EQ(bytes("out.txt").size(), count * 12u + 1u);
  close_area();
  create_table("back", {character("word", 10)});
  ASSERT_TRUE(import_text("out.txt"));
  EXPECT_EQ(record_count(), static_cast<std::uint32_t>(count));
  go_to(count);
  EXPECT_EQ(as_text(field("word")), "w149999   ");
}

TEST_F(ExportTest, CreateAndWriteErrors) {
  make_frequency_table({{1, "x"}, {2, "y"}});
  FaultFileSystem faults(file_system());
  FileSystem* previous = set_file_system(&faults);
  faults.refuse_create("wrdfrq.txt", os_code::kAccessDenied, 1);
  EXPECT_FALSE(export_text("wrdfrq.txt"));
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].subsystem, "SDF");
  EXPECT_EQ(handler_.records[0].generic_code, 20);
  EXPECT_EQ(handler_.records[0].sub_code, 1004);
  EXPECT_EQ(handler_.records[0].os_code, 5);
  EXPECT_TRUE(handler_.records[0].can_retry && handler_.records[0].can_default);

  handler_.records.clear();
  handler_.trace_ends = false;
  faults.fill_file_after("wrdfrq.txt", 70);
  EXPECT_THROW(export_text("wrdfrq.txt"), ProgramEnd);
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].subsystem, "SDF");
  EXPECT_EQ(handler_.records[0].generic_code, 24);
  EXPECT_EQ(handler_.records[0].sub_code, 1011);
  EXPECT_EQ(handler_.records[0].file_name, "wrdfrq.txt");
  EXPECT_FALSE(handler_.records[0].can_retry || handler_.records[0].can_default);
  set_file_system(previous);
}

}  // namespace
}  // namespace wrdfrq::testing
