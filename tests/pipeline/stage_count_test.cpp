// The counting stage in process: one record per run of equal words, in word
// order, with the run's length; the frequency index kept up with every
// appended record; the phantom record (blank, like the empty word) never
// counted, whichever group comes last.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "e2e/pipeline_files.h"
#include "index/indexed_store_fixture.h"
#include "index/page_cache.h"
#include "pipeline/stages.h"
#include "pipeline/stopping_poll.h"
#include "tables/commands.h"
#include "tables/work_area.h"

namespace wrdfrq {
namespace {

using e2e::RunModel;

class CountStage : public testing::IndexedStoreTest {
 protected:
  void words_table(const std::vector<std::string>& words) {
    create_table("words", {testing::character("NR", 6), testing::character("BLANK", 3),
                           testing::character("WORD", 50)});
    for (const std::string& w : words) append_rows({{testing::text("     1"), testing::text(""), testing::text(w)}});
    close_all_areas();
  }
};

struct CountCase {
  const char* name;
  std::vector<std::string> words;
};

std::vector<std::string> many_words() {
  std::vector<std::string> words;
  for (int i = 0; i < 3000; ++i) words.push_back(i % 11 == 0 ? "" : "w" + std::to_string((i * 7919) % 173));
  return words;
}

TEST_F(CountStage, OneRecordPerRunOfEqualWordsAndTheIndexOfCounts) {
  const std::vector<CountCase> cases = {
      {"the empty word first", {"b", "a", "b", "", "a", "b"}},
      {"the empty word's group last, after words below the blank", {"\x01x", "", "", "\x01x", "\x1f"}},
      {"only empty words", {"", "", ""}},
      {"one word", {"alone"}},
      {"no words", {}},
      {"a word index of several levels", many_words()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    words_table(c.words);
    count_words();
    close_all_areas();

    std::map<std::string, std::int64_t> counted;  // by the 50 stored bytes, in byte order
    for (const std::string& w : c.words) ++counted[e2e::pad(w, 50)];
    std::vector<std::string> records;
    std::vector<std::pair<std::int64_t, std::uint32_t>> by_count;
    for (const auto& [word, count] : counted) {
      records.push_back(" " + e2e::right_aligned(count, 6) + "   " + word);
      by_count.push_back({count, static_cast<std::uint32_t>(records.size())});
    }
    EXPECT_TRUE(e2e::table_is("wrdfrq.dbf", RunModel::kFrequencyFields, records));

    // Equal counts stand in the order their records were appended.
    std::stable_sort(by_count.begin(), by_count.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<e2e::IndexEntry> expected;
    for (const auto& [count, record] : by_count) {
      std::string key = e2e::right_aligned(count, 6);
      std::replace(key.begin(), key.end(), ' ', '0');
      expected.push_back({record, key});
    }
    EXPECT_EQ(e2e::index_entries("wrdfrq.ntx", e2e::kCountIndex), expected);
  }
}

// The walk's steps taken at hand (within a page of word.ntx) leave every
// file as the steps through the index's general move do, in a whole count
// and in counts stopped at a poll part of the way.
TEST_F(CountStage, StepsAtHandLeaveTheFilesOfTheGeneralSkip) {
  for (int stop : {0, 1, 4, 9}) {  // 0: not stopped
    SCOPED_TRACE(stop);
    std::map<std::string, std::string> files[2];
    for (int at_hand = 0; at_hand < 2; ++at_hand) {
      testing::remove_all_files();
      words_table(many_words());
      EXPECT_EQ(testing::run_stopped_at(stop, at_hand == 1, [] { count_words(); }), stop != 0);
      files[at_hand] = testing::all_files();
    }
    EXPECT_TRUE(files[0].count("wrdfrq.dbf"));
    EXPECT_TRUE(files[0] == files[1]) << "the files differ";
  }
}

// The frequency index's pages held in memory until the count's end leave
// every file as pages written as soon as the cache's buffers run out do, in
// a whole count and in counts stopped at a poll part of the way.
TEST_F(CountStage, ChangedIndexPagesHeldOnLeaveTheFilesOfPagesWrittenAtOnce) {
  std::vector<std::string> words;
  for (int i = 0; i < 16000; ++i) words.push_back("w" + std::to_string((i * 7919) % 9001));
  // Stopped before the cache ran out of buffers, just after, and well after.
  for (int stop : {0, 5, 30, 50}) {  // 0: not stopped
    SCOPED_TRACE(stop);
    std::map<std::string, std::string> files[2];
    for (int held = 0; held < 2; ++held) {
      const std::size_t before = ntx::PageCache::hold_at_most(held == 1 ? ntx::PageCache::kMostHeldPages
                                                                       : ntx::PageCache::kCachePages);
      testing::remove_all_files();
      words_table(words);
      EXPECT_EQ(testing::run_stopped_at(stop, true, [] { count_words(); }), stop != 0);
      files[held] = testing::all_files();
      ntx::PageCache::hold_at_most(before);
    }
    if (stop == 0 || stop == 50) {
      EXPECT_GT(files[0]["wrdfrq.ntx"].size(), (ntx::PageCache::kCachePages + 10) * ntx::kPageSize);
    }
    EXPECT_TRUE(files[0] == files[1]) << "the files differ";
  }
}

}  // namespace
}  // namespace wrdfrq
