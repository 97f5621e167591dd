// The stop-word stage in process: "stopword.txt" loaded into the stop-word
// table, each listed word deleted from the frequency table as the whole
// 50-byte key (so "the" never takes "then"), then every word that reads as
// a number above zero; the table packed and its word index built over what
// is left.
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
using Counted = std::vector<std::pair<std::string, std::int64_t>>;  // in word order

// What the counting stage leaves: the frequency table in word order, and
// the stop-word table the import created (empty, or holding `stop_records`).
class StopWordStage : public testing::IndexedStoreTest {
 protected:
  void tables(const Counted& counted, const std::vector<std::string>& stop_records = {}) {
    create_table("wrdfrq", {testing::numeric("NR", 6), testing::character("BLANK", 3),
                            testing::character("WORD", 50)});
    for (const auto& [word, count] : counted)
      append_rows({{testing::number(count), testing::text(""), testing::text(word)}});
    close_all_areas();
    create_table("stopword", {testing::character("STOPWORD", 40)});
    for (const std::string& stop : stop_records) append_rows({{testing::text(stop)}});
    close_all_areas();
  }
};

std::string frequency_record(const std::string& word, std::int64_t count) {
  return " " + e2e::right_aligned(count, 6) + "   " + e2e::pad(word, 50);
}

std::string stop_list(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct StopCase {
  const char* name;
  Counted counted;
  std::vector<std::string> stop_lines;
  Counted kept;
};

TEST_F(StopWordStage, ListedWordsAndPositiveNumbersGoTheRestIsPackedAndIndexed) {
  const std::string forty(40, 'x');
  const std::vector<StopCase> cases = {
      {"a stop word takes only the equal word",
       {{"cat", 3}, {"the", 5}, {"then", 2}}, {"the"}, {{"cat", 3}, {"then", 2}}},
      {"letter case counts", {{"The", 1}, {"the", 4}}, {"the"}, {{"The", 1}}},
      {"a blank line deletes nothing, a stop word not counted neither",
       {{"cat", 1}, {"dog", 2}}, {"", "cow", "dog"}, {{"cat", 1}}},
      {"words reading as numbers above zero go, others stay",
       {{"+4", 1}, {"-3", 1}, {"0", 2}, {"007", 1}, {"1.5", 1}, {"12abc", 1}, {"abc", 6}},
       {},
       {{"-3", 1}, {"0", 2}, {"abc", 6}}},
      {"a stop line is cut to the 40 bytes of its field",
       {{forty, 1}, {forty + "yy", 2}}, {forty + "yy"}, {{forty + "yy", 2}}},
      {"every word listed", {{"a", 1}, {"b", 2}}, {"b", "a"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tables(c.counted, {"left over"});
    put("stopword.txt", stop_list(c.stop_lines));
    remove_stop_words();

    std::vector<std::string> records, keys;
    for (const auto& [word, count] : c.kept) {
      records.push_back(frequency_record(word, count));
      keys.push_back(e2e::pad(word, 50));
    }
    EXPECT_TRUE(e2e::table_is("wrdfrq.dbf", RunModel::kFrequencyFields, records));
    EXPECT_EQ(e2e::index_entries("word.ntx", e2e::kWordIndex), e2e::index_over(keys));
    // The table holds the list just loaded, not what it held before.
    std::vector<std::string> stop_records;
    for (const std::string& line : c.stop_lines) stop_records.push_back(" " + e2e::pad(line, 40));
    EXPECT_TRUE(e2e::table_is("stopword.dbf", RunModel::kStopFields, stop_records));
  }
}

TEST_F(StopWordStage, WithoutTheListFileTheTableAsItStandsIsUsed) {
  // "stopword.txt" removed after the run began: the words the import loaded.
  tables({{"cat", 1}, {"dog", 2}, {"eel", 3}}, {"dog"});
  remove_stop_words();
  EXPECT_TRUE(e2e::table_is("wrdfrq.dbf", RunModel::kFrequencyFields,
                            {frequency_record("cat", 1), frequency_record("eel", 3)}));
  EXPECT_TRUE(e2e::table_is("stopword.dbf", RunModel::kStopFields, {" " + e2e::pad("dog", 40)}));
}

}  // namespace
}  // namespace wrdfrq
