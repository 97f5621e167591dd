// The ranking stage in process: the empty words and those that begin with a
// control byte dropped, the rest ordered by descending count with equal
// counts in word order (the index on -nr over the packed table), copied to
// "temp.dbf" in that order and back into "wrdfrq.dbf", and exported as the
// list "wrdfrq.txt": the count in 6 places, 3 blanks, the word in 50, CR LF,
// and byte 26 after the last line.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "e2e/pipeline_files.h"
#include "files/read_counter.h"
#include "index/indexed_store_fixture.h"
#include "pipeline/stages.h"
#include "pipeline/stopping_poll.h"
#include "tables/commands.h"
#include "tables/work_area.h"

namespace wrdfrq {
namespace {

using e2e::RunModel;
using Counted = std::vector<std::pair<std::string, std::int64_t>>;

class RankStage : public testing::IndexedStoreTest {
 protected:
  // The frequency table as the stop-word stage leaves it, in word order.
  void frequency_table(const Counted& counted) {
    create_table("wrdfrq", {testing::numeric("NR", 6), testing::character("BLANK", 3),
                            testing::character("WORD", 50)});
    for (const auto& [word, count] : counted)
      append_rows({{testing::number(count), testing::text(""), testing::text(word)}});
    close_all_areas();
  }
};

struct RankCase {
  const char* name;
  Counted counted;  // in word order
  Counted ranked;   // by hand
};

TEST_F(RankStage, DescendingCountsEqualCountsInWordOrderDroppedWordsLeftOut) {
  const std::vector<RankCase> cases = {
      {"equal counts keep word order",
       {{"ant", 2}, {"bee", 5}, {"cat", 2}, {"dog", 7}, {"eel", 2}},
       {{"dog", 7}, {"bee", 5}, {"ant", 2}, {"cat", 2}, {"eel", 2}}},
      {"empty and control-byte words dropped, a word after a blank kept",
       {{"", 9}, {"\x01x", 8}, {"\x1f", 7}, {" lead", 1}, {"word", 3}},
       {{"word", 3}, {" lead", 1}}},
      {"a control byte after a blank kept; bytes from 33 up kept, 127 and 128 and up too",
       {{" \x01", 2}, {"!", 4}, {"\x7f", 3}, {"\x80", 6}, {"\xe4\xb8\xad", 5}},
       {{"\x80", 6}, {"\xe4\xb8\xad", 5}, {"!", 4}, {"\x7f", 3}, {" \x01", 2}}},
      {"counts of several digits", {{"a", 10}, {"b", 9}, {"c", 100000}}, {{"c", 100000}, {"a", 10}, {"b", 9}}},
      {"nothing left to list", {{"", 4}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frequency_table(c.counted);
    rank_and_export();

    std::vector<std::string> records;
    std::string list;
    for (const auto& [word, count] : c.ranked) {
      records.push_back(" " + e2e::right_aligned(count, 6) + "   " + e2e::pad(word, 50));
      list += records.back().substr(1) + "\r\n";
    }
    if (!list.empty()) list += '\x1a';
    EXPECT_TRUE(e2e::table_is("wrdfrq.dbf", RunModel::kFrequencyFields, records));
    EXPECT_TRUE(e2e::table_is("temp.dbf", RunModel::kFrequencyFields, records));
    EXPECT_TRUE(e2e::same_bytes(e2e::read_file("wrdfrq.txt"), list));

    // The index on -nr over the packed table, before the copies.
    std::vector<std::string> keys;
    for (const auto& [word, count] : c.counted) {
      const std::string trimmed(e2e::rtrim(word));
      if (trimmed.empty() || static_cast<unsigned char>(trimmed[0]) < 32) continue;
      keys.push_back(e2e::negated_count_key(count));
    }
    EXPECT_EQ(e2e::index_entries("freq.ntx", e2e::kFreqIndex), e2e::index_over(keys));
  }
}

// Words in word order whose counts scatter them over the ranked order, so
// that the copy through freq.ntx jumps about the table.
Counted scattered_counts(int words) {
  Counted counted;
  for (int i = 0; i < words; ++i) {
    std::string word = "w" + std::to_string(100000 + i);
    counted.push_back({word, (i * 7919) % 97 + 1});
  }
  return counted;
}

// The copy through freq.ntx with the frequency table held whole leaves every
// file as the copy that reads record by record, in whole rankings and in
// rankings stopped part of the way (before the copies, in the copy through
// freq.ntx, in the copy back and in the export); and it reads the table's records
// once where the other reads them many times over.
TEST_F(RankStage, TheTableHeldWholeLeavesTheFilesOfTheCopyRecordByRecord) {
  const Counted counted = scattered_counts(6000);
  for (int stop : {0, 1, 20, 45, 50, 60, 70, 80, 100}) {  // 0: not stopped
    SCOPED_TRACE(stop);
    std::map<std::string, std::string> files[2];
    std::uint64_t table_read[2] = {0, 0};
    bool stopped[2] = {false, false};
    for (int whole = 0; whole < 2; ++whole) {
      testing::remove_all_files();
      ntx::remembered_builds().forget_all();
      frequency_table(counted);
      WorkArea::allow_shortcuts(whole == 1);
      {
        testing::ReadCounter reads;
        testing::StoppingPoll poll(stop);
        try {
          rank_and_export();
        } catch (const testing::Stopped&) {
          stopped[whole] = true;
        }
        close_all_areas();
        table_read[whole] = reads.bytes_read("wrdfrq.dbf");
      }
      WorkArea::allow_shortcuts(true);
      files[whole] = testing::all_files();
    }
    EXPECT_EQ(stopped[0], stop != 0);
    EXPECT_EQ(stopped[1], stopped[0]);
    EXPECT_TRUE(files[0].count("wrdfrq.dbf"));
    EXPECT_TRUE(files[0] == files[1]) << "the files differ";
    // Stopped in the copy through freq.ntx: "temp.dbf" part filled.
    if (stop == 60) {
      EXPECT_LT(files[1]["temp.dbf"].size(), files[1]["wrdfrq.dbf"].size());
    }
    if (stop == 0) {
      // The test's pass, the pack's, the index build's, the copy's and the
      // export's of the new table: five readings of the records at most.
      const std::uint64_t size = files[1].at("wrdfrq.dbf").size();
      EXPECT_LE(table_read[1], 5 * size + 4096);
      EXPECT_GT(table_read[0], 2 * table_read[1]);
    }
  }
}

}  // namespace
}  // namespace wrdfrq
