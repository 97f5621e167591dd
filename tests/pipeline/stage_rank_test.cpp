// The ranking stage in process: the empty words and those that begin with a
// control byte dropped, the rest ordered by descending count with equal
// counts in word order (the index on -nr over the packed table), copied to
// "temp.dbf" in that order and back into "wrdfrq.dbf", and exported as the
// list "wrdfrq.txt": the count in 6 places, 3 blanks, the word in 50, CR LF,
// and byte 26 after the last line.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/pipeline_files.h"
#include "index/indexed_store_fixture.h"
#include "pipeline/stages.h"
#include "tables/commands.h"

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

}  // namespace
}  // namespace wrdfrq
