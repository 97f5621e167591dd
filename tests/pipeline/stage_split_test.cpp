// The splitting stage in process, after the import: the words table it
// leaves, byte for byte as the independent model of a run has it, and the
// word index, the very file a build that reads the words table writes. The
// index is laid from the words taken as they were appended, so the words
// table is not read back; where the taking cannot stand for the table the
// build reads it, as the counting stage's second build of the index takes
// the file the splitting left.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "e2e/pipeline_files.h"
#include "files/fault_file_system.h"
#include "files/host_files.h"
#include "files/read_counter.h"
#include "index/index_commands.h"
#include "index/indexed_store_fixture.h"
#include "index/ntx_index.h"
#include "pipeline/stages.h"
#include "pipeline/stopping_poll.h"
#include "tables/work_area.h"
#include "tables/commands.h"
#include "values/call_chain.h"

namespace wrdfrq {
namespace {

using e2e::RunModel;

constexpr std::size_t kLineWidth = 3589;
// Reading back the words table in a build reads it all; its header and a
// little more is what opening and appending take.
constexpr std::uint64_t kNotReadBack = 16 * 1024;

std::string crlf_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Lines of ordinary words, one blank between them, `count` of them.
std::vector<std::string> plain_lines(std::size_t count) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) {
    std::string line;
    for (std::size_t w = 0; w < 5 + i % 17; ++w) line += (w ? " w" : "w") + std::to_string((i * 7 + w * 13) % 211);
    lines.push_back(line);
  }
  return lines;
}

class SplitStage : public testing::IndexedStoreTest {
 protected:
  void TearDown() override {
    StoreTest::TearDown();
    ntx::set_sort_limits({});
  }

  // Imports the lines and splits them; the bytes of words.dbf read while
  // splitting.
  std::uint64_t import_and_split(const std::vector<std::string>& lines) {
    put("TEXT.txt", crlf_text(lines));
    import_lines("TEXT");
    const std::uint64_t before = reads_.bytes_read("words.dbf");
    split_words();
    const std::uint64_t read = reads_.bytes_read("words.dbf") - before;
    close_all_areas();
    return read;
  }

  // The words table and its index as the model has them, and the index
  // file equal to one built by reading the table.
  void expect_words_as_modelled(const std::vector<std::string>& lines) {
    const RunModel model(lines, std::nullopt);
    const std::string words = bytes("words.dbf");
    EXPECT_TRUE(e2e::same_bytes(words, e2e::expected_table(RunModel::kWordsFields, model.words_records, words)));
    EXPECT_EQ(e2e::index_entries("word.ntx", e2e::kWordIndex), model.word_index);
    EXPECT_FALSE(has("records.dbf"));
    ASSERT_TRUE(use_table("words"));
    ASSERT_TRUE(create_index("read", "word"));
    EXPECT_TRUE(bytes("word.ntx") == bytes("read.ntx")) << "the index files differ";
    close_all_areas();
  }

  testing::ReadCounter reads_;
};

struct SplitCase {
  const char* name;
  std::vector<std::string> lines;
};

TEST_F(SplitStage, WordsAndWordIndexAsModelledLaidWithoutReadingTheWordsBack) {
  const std::string sixty(60, 'x');
  std::string no_blank(kLineWidth + 20, 'q');
  no_blank[70] = '\t';
  const std::vector<SplitCase> cases = {
      {"one blank between words", {"ab cd", "ef"}},
      {"two blanks: an empty word", {"ab  cd"}},
      {"3 leading blanks", {"   ab cd"}},
      {"9 leading blanks", {std::string(9, ' ') + "ab cd"}},
      {"10 leading blanks", {std::string(10, ' ') + "ab cd"}},
      {"12 leading blanks", {std::string(12, ' ') + "ab", "cd"}},
      {"a gap of 10 blanks", {"ab" + std::string(10, ' ') + "cd"}},
      {"a gap of 11 blanks", {"ab" + std::string(11, ' ') + "cd ef"}},
      {"a tab after a blank", {"ab \tcd ef"}},
      {"a tab inside a word", {"a\tb c"}},
      {"a word of 60 characters", {sixty + " " + sixty.substr(0, 50) + " z"}},
      {"a line without any blank", {no_blank, "after it"}},
      {"a word ending at the line field's end", {std::string(kLineWidth - 3, 'k') + " lastword"}},
      {"blank lines and lines of blanks", {"ab", "", "   ", "cd"}},
      {"an empty text", {}},
      {"more than 10000 lines", plain_lines(10030)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(import_and_split(c.lines), kNotReadBack) << "the words were read back";
    EXPECT_TRUE(handler_.records.empty());
    expect_words_as_modelled(c.lines);
  }
}

// The lines blanked by writing only their words' bytes leave every file as
// the whole field assigned does, in a whole split and in splits stopped at
// a poll part of the way (the line table then left with the lines so far
// blanked).
TEST_F(SplitStage, LinesBlankedOverTheirWordsLeaveTheFilesOfTheWholeBlanking) {
  const std::vector<std::string> lines = plain_lines(1000);
  for (int stop : {0, 3, 30}) {  // 0: not stopped
    SCOPED_TRACE(stop);
    std::map<std::string, std::string> files[2];
    for (int shortcut = 0; shortcut < 2; ++shortcut) {
      testing::remove_all_files();
      put("TEXT.txt", crlf_text(lines));
      import_lines("TEXT");
      EXPECT_EQ(testing::run_stopped_at(stop, shortcut == 1, [] { split_words(); }), stop != 0);
      files[shortcut] = testing::all_files();
    }
    EXPECT_EQ(files[0].count("RECORDS.DBF") + files[0].count("records.dbf"), stop == 0 ? 0u : 1u);
    EXPECT_TRUE(files[0] == files[1]) << "the files differ";
  }
}

// The host layer's storage writes started on its helper thread and blocks
// allocated before the writes past a file's end leave every file as the
// writes alone do, in an import and split and in splits stopped part of the
// way; the tables pass the 8 MB at which a storage write starts.
TEST_F(SplitStage, WritesStartedBesideAndBlocksAllocatedAheadLeaveTheFilesOfThePlainWrites) {
  const std::vector<std::string> lines = plain_lines(2600);
  for (int stop : {0, 3, 30}) {  // 0: not stopped
    SCOPED_TRACE(stop);
    std::map<std::string, std::string> files[2];
    for (int helped = 0; helped < 2; ++helped) {
      allow_storage_write_helper(helped == 1);
      allow_block_allocation_ahead(helped == 1);
      testing::remove_all_files();
      put("TEXT.txt", crlf_text(lines));
      import_lines("TEXT");
      EXPECT_EQ(testing::run_stopped_at(stop, true, [] { split_words(); }), stop != 0);
      files[helped] = testing::all_files();
    }
    allow_storage_write_helper(true);
    allow_block_allocation_ahead(true);
    EXPECT_GT(files[0]["TEXT.dbf"].size(), std::size_t{8} << 20);
    EXPECT_TRUE(files[0] == files[1]) << "the files differ";
  }
}

TEST_F(SplitStage, WordsSortedThroughTheTemporaryFileGiveTheSameIndex) {
  ntx::set_sort_limits({50, 3});  // fifty words a run, three runs merged at once
  const std::vector<std::string> lines = plain_lines(400);
  EXPECT_LT(import_and_split(lines), kNotReadBack);
  EXPECT_TRUE(handler_.records.empty());
  expect_words_as_modelled(lines);
}

// The sort's runs written a word's pairs at a time and merged without a
// heap step while one run gives a word's pairs leave every file as pair by
// pair does, in a whole split and in splits stopped part of the way; many
// runs of fifty words, merged three at a time in several passes.
TEST_F(SplitStage, WordRunsByKeyLeaveTheFilesOfRunsPairByPair) {
  const std::vector<std::string> lines = plain_lines(1000);
  // 0: not stopped; 3 and 30 while the words are taken, 57 while the
  // index is built from the runs (of 58 polls in all).
  constexpr int kInTheBuild = 57;
  for (int stop : {0, 3, 30, kInTheBuild}) {
    SCOPED_TRACE(stop);
    std::map<std::string, std::string> files[2];
    bool stopped[2] = {};
    for (int by_key = 0; by_key < 2; ++by_key) {
      ntx::SortLimits limits{50, 3};
      limits.key_runs = by_key == 1;
      ntx::set_sort_limits(limits);
      testing::remove_all_files();
      put("TEXT.txt", crlf_text(lines));
      import_lines("TEXT");
      stopped[by_key] = testing::run_stopped_at(stop, true, [] { split_words(); });
      files[by_key] = testing::all_files();
    }
    EXPECT_EQ(stopped[0], stop != 0);
    EXPECT_EQ(stopped[1], stop != 0);
    EXPECT_EQ(files[1].count("word.ntx"), stop == 0 || stop == kInTheBuild ? 1u : 0u);
    EXPECT_TRUE(files[0] == files[1]) << "the files differ";
  }
}

// The sort's temporary file cannot be made while the words are taken: the
// taking stops without a word, and the build reads the table instead.
TEST_F(SplitStage, ATemporaryFileRefusedWhileTakingLeavesTheBuildToReadTheTable) {
  ntx::set_sort_limits({50, 3});
  const std::vector<std::string> lines = plain_lines(400);
  put("TEXT.txt", crlf_text(lines));
  import_lines("TEXT");
  FaultFileSystem faults(file_system());
  FileSystem* previous = set_file_system(&faults);
  faults.refuse_temporary(os_code::kAccessDenied, 1);
  const std::uint64_t before = reads_.bytes_read("words.dbf");
  split_words();
  const std::uint64_t read = reads_.bytes_read("words.dbf") - before;
  close_all_areas();
  set_file_system(previous);
  EXPECT_TRUE(handler_.records.empty());
  EXPECT_GE(read, std::uint64_t{60} * RunModel(lines, std::nullopt).words_records.size());
  expect_words_as_modelled(lines);
}

// The counting stage builds the word index again over the unchanged words
// table: it takes the file the splitting laid, without reading the table.
TEST_F(SplitStage, TheSecondBuildOfTheWordIndexTakesTheFileTheSplittingLaid) {
  const std::vector<std::string> lines = plain_lines(300);
  import_and_split(lines);
  const std::string laid = bytes("word.ntx");
  ASSERT_TRUE(use_table("words"));
  const std::uint64_t before = reads_.bytes_read("words.dbf");
  ASSERT_TRUE(create_index("word", "word"));
  EXPECT_LT(reads_.bytes_read("words.dbf") - before, kNotReadBack);
  close_all_areas();
  EXPECT_TRUE(bytes("word.ntx") == laid);
  expect_words_as_modelled(lines);
}

// The builds remembered belong to the run: a stage reset keeps them (the
// word index is taken again as laid), the start of a run forgets them (it
// is built again).
TEST_F(SplitStage, BuildsRememberedLastThroughAStageResetButNotIntoANewRun) {
  struct Case {
    const char* name;
    void (*between)();
    bool taken_as_laid;
  };
  const std::vector<std::string> lines = plain_lines(300);
  for (const Case& c : {Case{"a stage reset", &stage_reset, true}, Case{"a new run", &start_run, false}}) {
    SCOPED_TRACE(c.name);
    import_and_split(lines);
    const std::string laid = bytes("word.ntx");
    c.between();
    FaultFileSystem faults(file_system());
    FileSystem* previous = set_file_system(&faults);
    ASSERT_TRUE(use_table("words"));
    ASSERT_TRUE(create_index("word", "word"));
    const std::vector<std::string>& calls = faults.calls();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "create word.ntx") == calls.end(), c.taken_as_laid);
    close_all_areas();
    set_file_system(previous);
    EXPECT_TRUE(bytes("word.ntx") == laid);
  }
}

// The disk fills while words are appended: the write error names the words
// table inside the append, offers nothing, and ends the run; the line being
// split had its LINE rewritten before its first word was appended, and the
// later lines are as the import left them.
TEST_F(SplitStage, AWriteErrorWhileAppendingIsRaisedInTheAppendAndEndsTheRun) {
  const std::vector<std::string> lines = plain_lines(3000);  // more than 1 MB of words
  put("TEXT.txt", crlf_text(lines));
  FaultFileSystem faults(file_system());
  FileSystem* previous = set_file_system(&faults);
  faults.fill_file_after("words.dbf", 4096);  // the import writes its first 130 bytes
  import_lines("TEXT");
  ASSERT_TRUE(handler_.records.empty());
  std::vector<std::string> chain;
  std::uint32_t line_in_progress = 0;
  handler_.trace_ends = false;
  handler_.on_error = [&](ErrorRecord&) {
    for (const CallStep& step : call_chain()) chain.push_back(step.name);
    line_in_progress = work_areas().area(1)->record_number();
  };
  EXPECT_THROW(split_words(), ProgramEnd);
  ASSERT_EQ(handler_.records.size(), 1u);
  const ErrorRecord& error = handler_.records[0];
  EXPECT_EQ(error.subsystem.value_or(""), "DBFNTX");
  EXPECT_EQ(error.generic_code, generic::kWrite);
  EXPECT_EQ(error.sub_code.value_or(0), 1011);
  EXPECT_EQ(error.file_name, "words.dbf");
  EXPECT_EQ(error.os_code, os_code::kDiskFull);
  EXPECT_FALSE(error.can_retry);
  EXPECT_FALSE(error.can_default);
  EXPECT_EQ(chain, std::vector<std::string>{"DBAPPEND"});
  close_all_areas();  // as the end of the program closes every table
  set_file_system(previous);

  ASSERT_GT(line_in_progress, 1u);
  const std::string line_table = bytes("records.dbf");
  const std::size_t header = 34 + 32 * 2;
  const std::size_t length = 1 + kLineWidth + 6;
  ASSERT_EQ(line_table.size(), header + length * lines.size() + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = line_table.substr(header + i * length + 1, kLineWidth);
    const std::string expected = i < line_in_progress ? std::string(kLineWidth, ' ') : e2e::pad(lines[i], kLineWidth);
    ASSERT_EQ(line, expected) << "line " << i + 1 << " of " << line_in_progress << " split";
  }
}

}  // namespace
}  // namespace wrdfrq
