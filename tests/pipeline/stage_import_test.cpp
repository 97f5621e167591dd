// The import stage in process: the line table it leaves (every line whose
// part that fits the line field is not all blank, with its input line
// number), byte for byte, and the line-number index, the very file a build
// that reads the base-name table writes. Without a blank line neither the
// line table nor the base-name table is read through once more.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "e2e/pipeline_files.h"
#include "files/fault_file_system.h"
#include "files/forwarding_file_system.h"
#include "files/read_counter.h"
#include "index/index_commands.h"
#include "index/indexed_store_fixture.h"
#include "pipeline/line_number.h"
#include "pipeline/stages.h"
#include "tables/commands.h"
#include "values/value.h"

namespace wrdfrq {
namespace {

constexpr std::size_t kLineWidth = 3589;
const std::vector<e2e::Field> kLineFields{{"LINE", 'C', 3589}, {"NR", 'C', 6}};
const std::vector<e2e::Field> kBaseFields{{"LINE", 'C', 3839}, {"NR", 'C', 6}};

std::string crlf_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The line table's records: each line cut to the line field, numbered as in
// the input, the all-blank ones left out.
std::vector<std::string> kept_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> records;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = e2e::pad(lines[i], kLineWidth);
    if (e2e::rtrim(line).empty()) continue;
    records.push_back(" " + line + e2e::right_aligned(static_cast<std::int64_t>(i + 1), 4) + "  ");
  }
  return records;
}

// The base-name table's records: each line in the line field, cut to it,
// and its number in NR.
std::vector<std::string> base_records(const std::vector<std::string>& lines) {
  std::vector<std::string> records;
  for (std::size_t i = 0; i < lines.size(); ++i)
    records.push_back(" " + e2e::pad(lines[i], 3839) + e2e::right_aligned(static_cast<std::int64_t>(i + 1), 4) + "  ");
  return records;
}

std::vector<std::string> lines_with_blanks_at(std::size_t count, const std::vector<std::size_t>& blank_at) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) lines.push_back("line " + std::to_string(i % 13) + " of text");
  for (std::size_t at : blank_at) lines[at] = at % 2 ? "" : "   ";
  return lines;
}

class ImportStage : public testing::IndexedStoreTest {
 protected:
  testing::ReadCounter reads_;
};

struct ImportCase {
  const char* name;
  std::vector<std::string> lines;
  // The blank lines are dropped as noted while copying: the line table is
  // read once, by the pack, not searched before it.
  bool dropped_as_noted;
};

TEST_F(ImportStage, LineTableHoldsTheLinesThatAreNotAllBlankAndTheIndexIsAsBuiltByReading) {
  // Large enough (2 MB and more) that the line table is read from its file,
  // not from the writes still waiting in memory.
  constexpr std::size_t kLines = 600;
  std::vector<std::string> beyond = lines_with_blanks_at(kLines, {});
  beyond.insert(beyond.begin() + 50, {std::string(3600, ' '), std::string(3595, ' ') + "tail",
                                      std::string(85, ' ') + "after", "\tstarts with a tab"});
  // Long and short lines in turn, around the widths of the line field, the
  // base-name table's line field and its record, and beyond.
  std::vector<std::string> widths = lines_with_blanks_at(kLines, {});
  const std::size_t lengths[] = {3588, 3589, 3590, 3838, 3839, 3840, 3844, 3845, 3846, 5000};
  for (std::size_t i = 0; i < std::size(lengths); ++i)
    widths[100 + 2 * i] = std::string(lengths[i] - 1, static_cast<char>('a' + i)) + "z";
  std::vector<std::size_t> every_other;
  for (std::size_t i = 0; i < kLines; i += 2) every_other.push_back(i);
  std::vector<std::size_t> every_one(kLines);
  for (std::size_t i = 0; i < kLines; ++i) every_one[i] = i;
  const std::vector<ImportCase> cases = {
      {"blank lines at the start", lines_with_blanks_at(kLines, {0, 1, 2}), true},
      {"blank lines in the middle", lines_with_blanks_at(kLines, {17, 18, 330}), true},
      {"blank lines at the end", lines_with_blanks_at(kLines, {kLines - 2, kLines - 1}), true},
      {"blank beyond the line field, not in its first 80 bytes", beyond, true},
      {"lines around the record widths", widths, true},
      {"more than 10000 lines", lines_with_blanks_at(10040, {0, 5000, 9999, 10000, 10039}), true},
      {"every other line blank", lines_with_blanks_at(kLines, every_other), false},
      {"every line blank", lines_with_blanks_at(kLines, every_one), false},
      {"an empty text", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put("TEXT.txt", crlf_text(c.lines));
    const std::uint64_t read_before = reads_.bytes_read("records.dbf");
    import_lines("TEXT");
    ASSERT_EQ(record_count(), kept_lines(c.lines).size());
    close_all_areas();
    const std::uint64_t read = reads_.bytes_read("records.dbf") - read_before;
    const std::uint64_t appended = std::uint64_t{3596} * c.lines.size();
    if (c.dropped_as_noted) {
      EXPECT_LT(read, appended + appended / 2 + 64 * 1024);
    } else {
      EXPECT_GE(read, 2 * appended);
    }
    const std::string line_table = bytes("records.dbf");
    EXPECT_TRUE(e2e::same_bytes(line_table, e2e::expected_table(kLineFields, kept_lines(c.lines), line_table)));

    const std::string base_table = bytes("TEXT.dbf");
    EXPECT_TRUE(e2e::same_bytes(base_table, e2e::expected_table(kBaseFields, base_records(c.lines), base_table)));

    ASSERT_TRUE(use_table("TEXT"));
    ASSERT_TRUE(create_index("read", "nr"));
    EXPECT_TRUE(bytes("nr.ntx") == bytes("read.ntx")) << "the index files differ";
    close_all_areas();
  }
}

TEST_F(ImportStage, WithoutBlankLinesNoTableIsReadThroughAgain) {
  const std::vector<std::string> lines = lines_with_blanks_at(400, {});
  put("TEXT.txt", crlf_text(lines));
  import_lines("TEXT");
  close_all_areas();
  const std::uint64_t base_size = bytes("TEXT.dbf").size();
  const std::uint64_t line_table_size = bytes("records.dbf").size();
  ASSERT_GT(line_table_size, 1000000u);
  // The base-name table is read once, by the copy into the line table; the
  // line table hardly at all.
  EXPECT_LT(reads_.bytes_read("TEXT.dbf"), base_size + base_size / 4);
  EXPECT_LT(reads_.bytes_read("records.dbf"), 64u * 1024);
}

// A file system that knows no stamp of the input text: nothing can then be
// taken as unchanged.
class TextStampUnknown final : public ForwardingFileSystem {
 public:
  TextStampUnknown() : ForwardingFileSystem(file_system()), previous_(set_file_system(this)) {}
  ~TextStampUnknown() override { set_file_system(previous_); }
  std::optional<FileStamp> stamp(const std::string& name) override {
    if (name == "TEXT.txt") return std::nullopt;
    return inner().stamp(name);
  }

 private:
  FileSystem* previous_;
};

// The line table is filled from the text read again where the text stands
// for the base-name table it filled, else from that table: when the text's
// stamp is unknown, and when the text does not open a second time. Every
// file the import leaves is the same byte for byte whichever way, also when
// the disk fills while the line table is filled; only what is read differs.
TEST_F(ImportStage, TheLinesReadAgainFromTheTextAreTheBaseNameTablesLines) {
  std::string text = std::string("\xEF\xBB\xBF") + "first line after a byte order mark\r\n";
  const std::size_t lengths[] = {3588, 3589, 3590, 3595, 3596, 3838, 3839, 3840, 3845, 3846, 5000};
  for (std::size_t i = 0; i < 300; ++i) {
    if (i % 29 == 3) {
      text += "   \r\n";  // blank
    } else if (i % 31 == 5) {
      text += "a line ended by a line feed alone\n";
    } else if (i < std::size(lengths)) {
      text += std::string(lengths[i] - 1, static_cast<char>('a' + i)) + "\rz\r\n";
    } else {
      text += "line " + std::to_string(i) + " of words\r\n";
    }
  }
  text += "the last line, without a line end";
  text += '\x1A';
  enum class Route { kText, kStampUnknown, kTextNotOpened };
  struct Run {
    std::vector<std::string> files;
    std::uint64_t table_read = 0, text_read = 0;
    bool ended = false;
  };
  const std::vector<std::string> left = {"TEXT.dbf", "records.dbf", "nr.ntx", "words.dbf", "temp2.dbf"};
  auto import_by = [&](Route route, bool disk_fills) {
    put("TEXT.txt", text);
    Run run;
    {
      testing::ReadCounter reads;
      std::optional<TextStampUnknown> unknown;
      if (route == Route::kStampUnknown) unknown.emplace();
      FaultFileSystem faults(file_system());
      FileSystem* previous = set_file_system(&faults);
      if (route == Route::kTextNotOpened) faults.fail_call(FaultFileSystem::Call::kOpen, 2, os_code::kNotFound, "TEXT.txt");
      if (disk_fills) faults.fill_file_after("records.dbf", 600 * 1024);
      handler_.trace_ends = !disk_fills;  // the write error ends the run
      try {
        import_lines("TEXT");
      } catch (const ProgramEnd&) {
        run.ended = true;
      }
      close_all_areas();
      set_file_system(previous);
      run.table_read = reads.bytes_read("TEXT.dbf");
      run.text_read = reads.bytes_read("TEXT.txt");
    }
    for (const std::string& name : left) run.files.push_back(bytes(name));
    return run;
  };
  for (bool disk_fills : {false, true}) {
    SCOPED_TRACE(disk_fills ? "the disk fills while the line table is filled" : "a whole import");
    const Run by_text = import_by(Route::kText, disk_fills);
    EXPECT_EQ(by_text.ended, disk_fills);
    if (!disk_fills) {
      EXPECT_GT(by_text.files[1].size(), 1000000u);  // the line table
    }
    EXPECT_LT(by_text.table_read, 4096u);  // its header, as the table is opened
    EXPECT_GE(by_text.text_read, text.size() + (disk_fills ? 0 : text.size() - 1));
    for (Route other : {Route::kStampUnknown, Route::kTextNotOpened}) {
      SCOPED_TRACE(other == Route::kStampUnknown ? "stamp unknown" : "the text not opened again");
      const Run by_table = import_by(other, disk_fills);
      EXPECT_EQ(by_table.ended, disk_fills);
      EXPECT_GT(by_table.table_read, disk_fills ? 600u * 1024 : by_text.files[0].size() / 2);
      for (std::size_t f = 0; f < left.size(); ++f)
        EXPECT_TRUE(by_table.files[f] == by_text.files[f]) << left[f] << " differs";
    }
  }
}

// The line number is laid without the general number formatting; it must
// give what that formatting gives at width 4, asterisks included.
TEST(LineNumberText, IsTheNumberFormattedInFourPlaces) {
  std::vector<std::int64_t> numbers = {-1000, -999, -1, 0, 99999, 100000, std::int64_t{1} << 31,
                                       std::numeric_limits<std::int64_t>::max()};
  for (std::int64_t n = 1; n <= 10050; ++n) numbers.push_back(n);
  std::array<char, kLineNumberWidth> out;
  for (std::int64_t n : numbers) {
    SCOPED_TRACE(n);
    EXPECT_EQ(line_number_text(n, out), number_to_text(Number::whole_number(n), kLineNumberWidth).text);
  }
}

}  // namespace
}  // namespace wrdfrq
