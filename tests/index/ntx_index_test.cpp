// The index store on real tables: create index, ordered moves, seek and the
// upkeep at write back, through the table store's work areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "files/fault_file_system.h"
#include "index/index_commands.h"
#include "index/index_file_format.h"
#include "index/indexed_store_fixture.h"
#include "index/key_expression.h"
#include "index/ntx_index.h"
#include "index/remembered_builds.h"
#include "files/read_counter.h"
#include "tables/commands.h"
#include "tables/table_file.h"
#include "tables/transfer.h"
#include "values/work_poll.h"

namespace wrdfrq {
namespace {

using testing::character;
using testing::number;
using testing::numeric;
using testing::text;

// A word as the 50-byte WORD field stores it.
std::string char_key(std::string_view word) {
  // The result has to match the key byte for byte. Blanks fill it to 50 bytes, and a word longer
  // than that would lose its tail.
  std::string stored(word);
  stored.resize(50, ' ');
  return stored;
}

// Adds table builders and file readers to the fixture. The index under test is the one controlling
// the current work area, so a test opens a table before it calls area() or visit().
class IndexStoreTest : public testing::IndexedStoreTest {
 protected:
  void TearDown() override {
    // The sort limits outlive a test, and one test here shrinks them to force many small runs.
    // Putting the defaults back keeps later builds independent of it.
    ntx::set_sort_limits({});
    StoreTest::TearDown();
  }

  // Dereferences the current area without a check, so a table must be open there.
  WorkArea& area() { return *work_areas().current(); }

  // Records visited from the top in the current order, up to the phantom record.
  std::vector<std::uint32_t> visit() {
    // The walk moves the area and leaves it on the phantom record, so a test that cares about the
    // position checks it before calling this. Going to the top also writes back a pending change,
    // index upkeep included.
    std::vector<std::uint32_t> order;
    area().go_top();
    while (!area().eof()) {
      order.push_back(area().record_number());
      area().skip(1);
    }
    return order;
  }

  ntx::IndexHeader header(const std::string& name) {
    std::string file = bytes(name);
    // A failed EXPECT does not stop the function. The resize below then pads a short file with
    // zero bytes, so the decoder still gets a whole page to read.
    EXPECT_GE(file.size(), ntx::kPageSize);
    file.resize(ntx::kPageSize);
    return ntx::decode_header(reinterpret_cast<const std::uint8_t*>(file.data()));
  }

  // NR holds the same text in every record, so an index on it has only equal keys. WORD is field 2
  // and starts at byte 10 of the record: one leading byte, then 6 for NR and 3 for BLANK.
  void words_table(const std::vector<std::string>& words) {
    create_table("words", {character("NR", 6), character("BLANK", 3), character("WORD", 50)});
    for (const auto& w : words) append_rows({{text("     1"), text(""), text(w)}});
  }

  // Record r holds the r-th count. Only NR is given a value, because the tests using this table
  // index nr or -nr.
  void counts_table(const std::vector<std::int64_t>& counts) {
    create_table("wrdfrq", {numeric("NR", 6), character("BLANK", 3), character("WORD", 50)});
    for (std::int64_t c : counts) append_rows({{number(c)}});
  }
};

// One index to create and what its header must say. numeric_nr chooses the type of the NR field,
// since the same expression can index digits held as text or a number.
struct KeyFileCase {
  const char* name;
  const char* expression;
  bool numeric_nr;
  const char* file;
  int key_length;
  int max_keys;
};

TEST_F(IndexStoreTest, CreateIndexWritesTheHeaderOfEachFile) {
  // A plain field gives a key as wide as the field, while the negated six-digit number takes ten
  // bytes. The capacity follows from the width: 62 items of 14 bytes with a two-byte slot apiece
  // take 992 of the page's 1024 bytes, and 16 items of 58 bytes take 960.
  const std::vector<KeyFileCase> cases = {
      {"nr", "nr", false, "nr.ntx", 6, 62},
      {"word", "word", false, "word.ntx", 50, 16},
      {"wrdfrq", "nr", true, "wrdfrq.ntx", 6, 62},
      {"freq", "-nr", true, "freq.ntx", 10, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    create_table(std::string("t_") + c.name,
                 {c.numeric_nr ? numeric("NR", 6) : character("NR", 6), character("WORD", 50)});
    append_rows({{c.numeric_nr ? number(5) : text("     5"), text("five")}});
    ASSERT_TRUE(create_index(c.name, c.expression));
    ntx::IndexHeader h = header(c.file);
    EXPECT_EQ(h.type_word, 6);
    EXPECT_EQ(h.version, 1);
    EXPECT_EQ(h.root, 1024u);
    EXPECT_EQ(h.key_length, c.key_length);
    // Eight bytes stand ahead of the key in an index entry, so a six-byte key makes an item of 14.
    EXPECT_EQ(h.item_size, c.key_length + 8);
    EXPECT_EQ(h.max_keys, c.max_keys);
    EXPECT_EQ(h.key_expression, c.expression);
    // One header page and one leaf that is also the root, which is why the root offset above is
    // 1024.
    EXPECT_EQ(bytes(c.file).size(), 2048u);
    close_area();
  }
}

// Keys only ascend, so descending counts come from negation: -7 sorts before -3, and -3 before -1.
// Equal counts stay in record order, giving 2, 5 for the sevens, then 1, 3, then 4.
TEST_F(IndexStoreTest, NegatedCountsOrderTheTableByDescendingCount) {
  counts_table({3, 7, 3, 1, 7});
  ASSERT_TRUE(create_index("freq", "-nr"));
  EXPECT_EQ(area().record_number(), 2u);  // created index goes top
  EXPECT_EQ(visit(), (std::vector<std::uint32_t>{2, 5, 1, 3, 4}));
  std::string file = bytes("freq.ntx");
  // The first key of the leaf: -7 in ten bytes.
  ntx::PageGeometry g = ntx::PageGeometry::for_key_length(10);
  // The page begins with a two-byte key count, and the slots follow it, low byte first. The casts
  // to unsigned char keep a byte above 127 from being sign-extended into the offset.
  std::uint16_t slot = static_cast<std::uint16_t>(static_cast<unsigned char>(file[1024 + 2]) |
                                                  (static_cast<unsigned char>(file[1024 + 3]) << 8));
  // Digits of a negative number are written downwards from the comma: 0 is ',' (44) and 7 is '%'
  // (44 - 7 = 37). A larger count thus gives smaller bytes, and a plain byte comparison puts it
  // first.
  EXPECT_EQ(file.substr(1024 + slot + 8, 10), ",,,,,,,,,%");
  EXPECT_GE(slot, g.first_slot());
}

TEST_F(IndexStoreTest, EmptyTableGivesAnEmptyIndexAndThePhantomRecord) {
  counts_table({});
  ASSERT_TRUE(create_index("wrdfrq", "nr"));
  // Even without keys the file has its header and an empty root page.
  EXPECT_EQ(bytes("wrdfrq.ntx").size(), 2048u);
  EXPECT_TRUE(area().eof());
  EXPECT_TRUE(area().bof());
  // The phantom record is numbered one past the record count, here 0 + 1. With no records at all,
  // both ends are reported at once.
  EXPECT_EQ(area().record_number(), 1u);
}

TEST_F(IndexStoreTest, CreationReplacesAnOldFileAndGoesTopFromAnyRecord) {
  // The old content is longer than the new index, so the size check below also shows that no tail
  // of it is left.
  put("word.ntx", std::string(9000, 'x'));
  std::vector<std::string> words;
  // Record r holds the word w(100 - r), so key order is exactly the reverse of record order.
  for (int i = 0; i < 50; ++i) words.push_back("w" + std::to_string(99 - i));
  words_table(words);
  area().go_to(40);
  ASSERT_TRUE(create_index("word", "word"));
  EXPECT_EQ(area().record_number(), 50u);  // w50 sorts first
  EXPECT_EQ(bytes("word.ntx").size(), 5u * 1024u);  // 16 + 1 + 16 + 17: header, 3 leaves, root
  std::vector<std::uint32_t> expected;
  // The counter is unsigned, so the loop relies on stopping when r reaches 0, before it could
  // wrap.
  for (std::uint32_t r = 50; r >= 1; --r) expected.push_back(r);
  EXPECT_EQ(visit(), expected);
}

TEST_F(IndexStoreTest, DeletedRecordsKeepTheirKeysAndDeletingWritesNothing) {
  words_table({"b", "a", "c"});
  ASSERT_TRUE(create_index("word", "word"));
  std::string before = bytes("word.ntx");
  area().go_top();
  area().delete_record();  // record 2, "a"
  area().skip(1);
  // Leaving the record writes back its deletion mark. The mark is no part of the key, so the index
  // bytes must stay the same.
  EXPECT_EQ(bytes("word.ntx"), before);
  EXPECT_EQ(visit(), (std::vector<std::uint32_t>{2, 1, 3}));
}

// The words go in as records 1, 2 and so on, so the expected record is a word's position in the
// list plus one.
struct SeekCase {
  std::vector<std::string> words;
  std::string search;
  bool found;
  std::uint32_t record;  // 0: the phantom record
};

TEST_F(IndexStoreTest, SeekFindsTheFirstKeyThatBeginsWithTheText) {
  // A key matches when it begins with the search text, so "abc" finds "abcd" where no "abc"
  // exists. The empty text matches the first key in order, "cat" in record 2, but finds nothing in
  // an empty table. "abce" falls between "abcd" and "abd" and goes to the phantom record, not to
  // the next key. Letter case counts.
  const std::vector<SeekCase> cases = {
      {{"abc", "abcd", "abd"}, "abc", true, 1},
      {{"abc", "abcd", "abd"}, "ab", true, 1},
      {{"abc", "abcd", "abd"}, "abcd", true, 2},
      {{"abc", "abcd", "abd"}, "abce", false, 0},
      {{"abcd", "abd"}, "abc", true, 1},
      {{"the", "cat"}, "", true, 2},
      {{}, "", false, 0},
      {{"the"}, "The", false, 0},
      {{"abc", "abd"}, "zzz", false, 0},
  };
  int table = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    // A new table name for each case, while word.ntx is created over and over under the same name.
    create_table("t" + std::to_string(++table), {character("WORD", 50)});
    for (const auto& w : c.words) append_rows({{text(w)}});
    ASSERT_TRUE(create_index("word", "word"));
    EXPECT_EQ(seek(text(c.search)), c.found);
    EXPECT_EQ(found(), c.found);
    if (c.record == 0) {
      EXPECT_TRUE(area().eof());
      // A failed seek sets only the end flag. The beginning flag joins it just where the table has
      // no records.
      EXPECT_EQ(area().bof(), c.words.empty());
      EXPECT_EQ(area().record_number(), area().record_count() + 1);
    } else {
      EXPECT_EQ(area().record_number(), c.record);
      EXPECT_FALSE(area().eof());
      EXPECT_FALSE(area().bof());
    }
    close_area();
  }
}

// Deleting is not a move and keeps the flag; skip and go_top clear it, even though both land on an
// existing record.
TEST_F(IndexStoreTest, FoundFlagLivesUntilTheNextMove) {
  words_table({"the", "then", "a"});
  ASSERT_TRUE(create_index("word", "word"));
  ASSERT_TRUE(seek(text("the")));
  area().delete_record();
  EXPECT_TRUE(found());
  // Deleted records keep their keys: the same seek finds the same record.
  ASSERT_TRUE(seek(text("the")));
  EXPECT_EQ(area().record_number(), 1u);
  area().skip(1);
  EXPECT_FALSE(found());
  EXPECT_EQ(area().record_number(), 2u);
  // Sets the flag again, so that the check after go_top sees it being cleared and not merely still
  // false.
  ASSERT_TRUE(seek(text("a")));
  area().go_top();
  EXPECT_FALSE(found());
}

TEST_F(IndexStoreTest, SeekWithoutAnIndexOrValueIsReported) {
  words_table({"a", "b"});
  // Record 2 is not where a move to the top would end, so an unwanted move would show.
  area().go_to(2);
  EXPECT_FALSE(seek(text("a")));
  ASSERT_NE(last_error(), nullptr);
  EXPECT_EQ(last_error()->generic_code, generic::kWorkareaNotIndexed);
  EXPECT_EQ(last_error()->sub_code, 1201);
  EXPECT_EQ(last_error()->description, "Workarea not indexed");
  EXPECT_TRUE(last_error()->can_default);
  EXPECT_EQ(area().record_number(), 2u);  // nothing moved

  handler_.trace_ends = false;
  // A value without a type cannot be searched for. Unlike the missing index above, this error ends
  // the program and is not answered with false.
  EXPECT_THROW(seek(Value{}), ProgramEnd);
  EXPECT_EQ(last_error()->subsystem, "DBCMD");
  EXPECT_EQ(last_error()->sub_code, 1001);
  // No table is open in this area, which is reported under a code of its own, 2001, not as the
  // missing index of 1201.
  select_area(5);
  EXPECT_THROW(seek(text("a")), ProgramEnd);
  EXPECT_EQ(last_error()->sub_code, 2001);
  EXPECT_FALSE(found());
}

TEST_F(IndexStoreTest, AppendedKeysAreInsertedAtTheirNextWriteBack) {
  counts_table({});
  ASSERT_TRUE(create_index("wrdfrq", "nr"));
  // Each append leaves the record before it, which writes that record back and inserts its key.
  // After the loop the key of record 4 is therefore still outstanding.
  for (std::int64_t c : {1, 1, 2, 1}) {
    area().append_blank();
    area().assign_field(0, number(c));
  }
  // Inserting into a page with room leaves the root where it was, so the header keeps its first
  // version number.
  EXPECT_EQ(header("wrdfrq.ntx").version, 1);
  // The last record's key goes in when the table is closed, whichever area is current.
  select_area(2);
  work_areas().close_all();
  ASSERT_TRUE(use_table("wrdfrq"));
  // A second index built in one go over the finished table, as the measure for the one grown key
  // by key.
  ASSERT_TRUE(create_index("again", "nr"));
  EXPECT_EQ(visit(), (std::vector<std::uint32_t>{1, 2, 4, 3}));
  std::string grown = bytes("wrdfrq.ntx");
  std::string fresh = bytes("again.ntx");
  EXPECT_EQ(grown.size(), 2048u);
  // The first two bytes of a page are its key count. Only the count is compared, not where the
  // entries lie within the page.
  EXPECT_EQ(grown.substr(1024, 2), fresh.substr(1024, 2));  // four keys
}

// A page holds 62 keys of six bytes, so 63 is the smallest count that forces a split.
TEST_F(IndexStoreTest, SixtyThirdAppendSplitsTheRootAndWritesTheHeader) {
  counts_table({});
  ASSERT_TRUE(create_index("wrdfrq", "nr"));
  for (std::int64_t c = 1; c <= 63; ++c) {
    area().append_blank();
    area().assign_field(0, number(c));
  }
  area().skip(1);  // writes back record 63
  std::vector<std::uint32_t> expected;
  for (std::uint32_t r = 1; r <= 63; ++r) expected.push_back(r);
  EXPECT_EQ(visit(), expected);
  // The upkeep's page and header writes reach the file by the close at the
  // latest.
  close_all_areas();
  // Four pages: the header, the old root at 1024, the page split off from it, and the new root at
  // 3072. Moving the root is what makes the header be written again and raises its version to 2.
  EXPECT_EQ(bytes("wrdfrq.ntx").size(), 4096u);
  ntx::IndexHeader h = header("wrdfrq.ntx");
  EXPECT_EQ(h.version, 2);
  EXPECT_EQ(h.root, 3072u);
}

TEST_F(IndexStoreTest, ChangedKeysMoveAndUnchangedOnesWriteNothing) {
  words_table({"b", "d", "f"});
  ASSERT_TRUE(create_index("word", "word"));
  std::string before = bytes("word.ntx");
  area().go_to(2);
  area().assign_field(2, text("d"));  // the same key
  area().assign_field(1, text("x"));  // another field
  area().go_top();
  EXPECT_EQ(bytes("word.ntx"), before);
  area().go_to(2);
  area().assign_field(2, text("a"));
  area().skip(1);  // the move writes back; skipping follows the new order from record 2
  // In the old order "f" in record 3 came after record 2. With its key now "a", record 2 stands
  // first and "b" in record 1 follows.
  EXPECT_EQ(area().record_number(), 1u);
  EXPECT_EQ(visit(), (std::vector<std::uint32_t>{2, 1, 3}));
  EXPECT_EQ(header("word.ntx").version, 1);
}

TEST_F(IndexStoreTest, PackRebuildsTheIndexAsAFreshBuildWould) {
  std::vector<std::string> words;
  // 37 and 101 have no common factor, so the first 101 records hold distinct words and the other
  // 99 repeat some of them. The rebuild thus has equal keys to order as well.
  for (int i = 0; i < 200; ++i) words.push_back("w" + std::to_string((i * 37) % 101));
  words_table(words);
  ASSERT_TRUE(create_index("word", "word"));
  // Marks records 1, 4, ... 199, which is 67 of them, and leaves 200 - 67 = 133.
  for (std::uint32_t r = 1; r <= 200; r += 3) {
    area().go_to(r);
    area().delete_record();
  }
  pack();
  ASSERT_EQ(area().record_count(), 133u);
  std::vector<std::uint32_t> after_pack = visit();
  EXPECT_EQ(after_pack.size(), 133u);
  // The visit ended on the phantom record, so the walk has to be started again.
  area().go_top();
  EXPECT_EQ(area().record_number(), after_pack.front());
  std::string rebuilt = bytes("word.ntx");
  ASSERT_TRUE(create_index("fresh", "word"));
  EXPECT_EQ(rebuilt, bytes("fresh.ntx"));
  EXPECT_EQ(visit(), after_pack);

  // Marks every record, so packing leaves an empty table and the index open now, fresh.ntx,
  // shrinks to its header and an empty root.
  evaluate_over_table([] { delete_record(); });
  pack();
  EXPECT_TRUE(area().eof());
  EXPECT_EQ(bytes("fresh.ntx").size(), 2048u);
}

// The second build of an index over a table unchanged since the first one
// takes the file the first one left as it is (nothing written, nothing to
// commit); any change in between, to the table, the index or the request,
// builds anew.
struct SecondBuildCase {
  const char* name;
  std::function<void(IndexStoreTest&)> between;  // after the first close, before the second open
  // Runs once the table is open again but before the second creation, for changes that come after
  // the opening.
  std::function<void(IndexStoreTest&)> after_open;
  // The key of the second build only; the first one always indexes word.
  const char* expression;
  bool reused;
};

// Makes these members public, since the lambdas in the case table get the fixture as a reference
// to its base class, through which a derived class cannot reach protected members. They cast it
// back to SecondBuild, which holds because the tests run on that fixture.
class SecondBuild : public IndexStoreTest {
 public:
  using IndexStoreTest::area;
  using IndexStoreTest::bytes;
  using IndexStoreTest::put;
};

TEST_F(SecondBuild, ReusesOnlyWhatIsProvablyUnchanged) {
  const std::vector<SecondBuildCase> cases = {
      {"unchanged", nullptr, nullptr, "word", true},
      {"a key changed in place, same size",
       [](IndexStoreTest&) {
         ASSERT_TRUE(use_table("words"));
         work_areas().current()->go_to(7);
         assign("WORD", text("aaa"));
         close_area();
       },
       nullptr, "word", false},
      {"a record appended",
       [](IndexStoreTest&) {
         ASSERT_TRUE(use_table("words"));
         append_blank();
         assign("WORD", text("new"));
         close_area();
       },
       nullptr, "word", false},
      {"the table changed since it was opened", nullptr,
       [](IndexStoreTest&) {
         work_areas().current()->go_to(3);
         assign("WORD", text("zzz"));
       },
       "word", false},
      {"the index file changed",
       [](IndexStoreTest& t) {
         std::string file = static_cast<SecondBuild&>(t).bytes("word.ntx");
         file[2048] ^= 1;
         static_cast<SecondBuild&>(t).put("word.ntx", file);
       },
       nullptr, "word", false},
      {"another key", nullptr, nullptr, "nr", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> words;
    for (int i = 0; i < 300; ++i) words.push_back("w" + std::to_string((i * 37) % 101));
    words_table(words);
    ASSERT_TRUE(create_index("word", "word"));
    close_area();
    const std::string first = bytes("word.ntx");
    if (c.between) c.between(*this);

    FaultFileSystem faults(file_system());
    FileSystem* previous = set_file_system(&faults);
    ASSERT_TRUE(use_table("words"));
    if (c.after_open) c.after_open(*this);
    ASSERT_TRUE(create_index("word", c.expression));
    const std::vector<std::string>& calls = faults.calls();
    const bool created = std::find(calls.begin(), calls.end(), "create word.ntx") != calls.end();
    EXPECT_EQ(!created, c.reused);
    std::vector<std::uint32_t> order = visit();
    std::string second = bytes("word.ntx");
    close_area();
    set_file_system(previous);
    if (c.reused) {
      EXPECT_EQ(faults.bytes_written(), 0u);
      EXPECT_EQ(std::find(calls.begin(), calls.end(), "commit word.ntx"), calls.end());
      EXPECT_EQ(second, first);
      EXPECT_EQ(bytes("word.ntx"), first);
    }
    // Whatever the path, the file is the one a fresh build makes.
    ASSERT_TRUE(use_table("words"));
    ASSERT_TRUE(create_index("fresh", c.expression));
    EXPECT_EQ(visit(), order);
    close_area();
    EXPECT_EQ(bytes("word.ntx"), bytes("fresh.ntx"));
    erase_file("fresh.ntx");
  }
}

// Forgotten (as at the start of a run), a build is made again over the
// unchanged table, to the same file.
TEST_F(IndexStoreTest, AForgottenBuildIsMadeAgain) {
  words_table({"b", "a", "c", "a"});
  ASSERT_TRUE(create_index("word", "word"));
  close_area();
  const std::string first = bytes("word.ntx");
  // Makes sure there was something to forget; otherwise the new build below would prove nothing.
  ASSERT_FALSE(ntx::remembered_builds().empty());
  ntx::remembered_builds().forget_all();
  EXPECT_TRUE(ntx::remembered_builds().empty());

  FaultFileSystem faults(file_system());
  FileSystem* previous = set_file_system(&faults);
  ASSERT_TRUE(use_table("words"));
  ASSERT_TRUE(create_index("word", "word"));
  const std::vector<std::string>& calls = faults.calls();
  // The table and the index file are both unchanged, the very case in which a remembered build
  // would be reused, so only the forgetting can explain the creation.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "create word.ntx"), calls.end());
  close_area();
  set_file_system(previous);
  EXPECT_EQ(bytes("word.ntx"), first);
}

// Builds are kept under the index file's name, one for each name. Remembering again replaces the
// earlier one, and taking removes it, so a second take comes back empty.
TEST(RememberedBuilds, ABuildIsTakenOnceAndTheLastOneRememberedCounts) {
  ntx::RememberedBuilds builds;
  ntx::RememberedBuild first;
  first.table_file_name = "words.dbf";
  ntx::RememberedBuild second = first;
  second.table_file_name = "other.dbf";
  builds.remember("word.ntx", first);
  builds.remember("word.ntx", second);
  builds.remember("nr.ntx", first);
  builds.forget("nr.ntx");
  EXPECT_FALSE(builds.take("nr.ntx"));
  std::optional<ntx::RememberedBuild> taken = builds.take("word.ntx");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->table_file_name, "other.dbf");
  EXPECT_FALSE(builds.take("word.ntx"));
  // word.ntx left by being taken and nr.ntx by being forgotten, so nothing remains.
  EXPECT_TRUE(builds.empty());
}

TEST_F(IndexStoreTest, LargeBuildThroughTheTemporaryFileKeepsEqualKeysInRecordOrder) {
  // 300 pairs make 60 runs, far more than three, so the merge needs several passes. Every pass has
  // to keep equal keys in record order.
  ntx::set_sort_limits({5, 3});  // five pairs a run, three runs merged at once
  std::vector<std::string> words;
  for (int i = 0; i < 300; ++i) words.push_back("w" + std::to_string(i % 7));
  words_table(words);
  ASSERT_TRUE(create_index("word", "word"));
  std::vector<std::uint32_t> expected;
  // Record r holds w((r - 1) % 7). Going through the words outside and the records inside lists
  // each group of some 43 equal keys by ascending record number.
  for (int w = 0; w < 7; ++w)
    for (std::uint32_t r = 1; r <= 300; ++r)
      if ((r - 1) % 7 == static_cast<std::uint32_t>(w)) expected.push_back(r);
  EXPECT_EQ(visit(), expected);
}

TEST_F(IndexStoreTest, CreateErrorOffersRetryAndDefault) {
  FaultFileSystem faults(file_system());
  FileSystem* previous = set_file_system(&faults);
  words_table({"b", "a"});
  ASSERT_TRUE(create_index("first", "word"));
  area().go_to(1);

  // The creation is refused once only, so the single retry allowed below succeeds: the call
  // returns true, with one error on record.
  faults.refuse_create("word.ntx", os_code::kAccessDenied, 1);
  handler_.retries_left = 1;
  EXPECT_TRUE(create_index("word", "word"));
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].sub_code, 1006);
  EXPECT_EQ(handler_.records[0].generic_code, generic::kCreate);
  EXPECT_EQ(handler_.records[0].file_name, "word.ntx");
  EXPECT_EQ(handler_.records[0].os_code, os_code::kAccessDenied);
  EXPECT_TRUE(handler_.records[0].can_retry);
  EXPECT_TRUE(handler_.records[0].can_default);

  // "a" in record 2 is the top of this order, so standing on record 1 shows whether the failed
  // creation moved the area.
  area().go_to(1);
  faults.refuse_create("other.ntx", os_code::kInUse);
  EXPECT_FALSE(create_index("other", "word"));  // default: the work area stays as it was
  EXPECT_EQ(area().record_number(), 1u);
  auto* index = dynamic_cast<ntx::NtxIndex*>(area().controlling_index());
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->file_name(), "word.ntx");
  EXPECT_EQ(visit(), (std::vector<std::uint32_t>{2, 1}));
  // The files opened through faults are closed before the previous file system returns and faults
  // is destroyed.
  work_areas().close_all();
  set_file_system(previous);
}

TEST_F(IndexStoreTest, AChangedRecordWhoseNotedKeyIsMissingIsCorruption) {
  words_table({"a", "b"});
  ASSERT_TRUE(create_index("word", "word"));
  auto* index = dynamic_cast<ntx::NtxIndex*>(area().controlling_index());
  ASSERT_NE(index, nullptr);
  // Take record 2's entry out behind the table store's back.
  std::string key_b = "b" + std::string(49, ' ');
  ntx::IndexTree tree(index->file());
  ASSERT_TRUE(tree.remove(key_b.data(), 2));
  ASSERT_TRUE(index->file().complete());
  area().go_to(2);
  // The assignment itself reports nothing. The fault appears when go_top writes the record back
  // and upkeep looks for the old key "b" of record 2 to replace it.
  area().assign_field(2, text("c"));
  handler_.trace_ends = false;
  EXPECT_THROW(area().go_top(), ProgramEnd);
  ASSERT_NE(last_error(), nullptr);
  EXPECT_EQ(last_error()->generic_code, generic::kCorruption);
  EXPECT_EQ(last_error()->sub_code, 1012);
  EXPECT_EQ(last_error()->file_name, "word.ntx");
  EXPECT_EQ(last_error()->description, "Corruption detected");
}

struct KeyErrorCase {
  const char* expression;
  int generic_code;
  int sub_code;
  bool ends_program;  // neither retry nor default offered
};

// Negating a character field is a type error that ends the program, while an unknown name can be
// defaulted and gives false. Either way the area is left without a controlling index.
TEST_F(IndexStoreTest, KeysThatCannotBeKeysAreRefused) {
  create_table("odd", {character("WORD", 50), numeric("NR", 6)});
  append_rows({{text("a"), number(1)}});
  const std::vector<KeyErrorCase> cases = {
      {"-word", generic::kDataType, 1026, true},
      {"nosuch", generic::kNoVariable, 1003, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    // The handler collects errors across cases, and each case expects exactly one.
    handler_.records.clear();
    handler_.trace_ends = false;
    if (c.ends_program) {
      EXPECT_THROW(create_index("odd", c.expression), ProgramEnd);
    } else {
      EXPECT_FALSE(create_index("odd", c.expression));
    }
    ASSERT_EQ(handler_.records.size(), 1u);
    EXPECT_EQ(handler_.records[0].generic_code, c.generic_code);
    EXPECT_EQ(handler_.records[0].sub_code, c.sub_code);
    EXPECT_EQ(area().controlling_index(), nullptr);
  }
}

// The key of `record` by evaluate(), with its shortcuts, which must be the
// general path's.
std::string key_both_ways(const ntx::KeyExpression& expression, const std::string& record,
                          const ntx::KeyDescription& key) {
  std::string fast(static_cast<std::size_t>(key.length), '?');
  std::string general = fast;
  expression.evaluate(record.data(), key, fast.data());
  expression.evaluate_by_value(record.data(), key, general.data());
  EXPECT_EQ(fast, general);
  return fast;
}

// The stored bytes of a numeric field as a key: the shortcut for whole
// numbers against the path through the number's value, for every form a
// field can hold, plain or negated, at the field's width, wider and narrower.
TEST(KeyEvaluation, ShortcutGivesTheBytesOfTheGeneralPath) {
  const std::vector<std::string> stored = {
      "     0", "     1", "    42", "999999", "100000", "******", "   -12", "    -0", "-99999",
      "  0012", "000000", "      ", " 1 2  ", "  12.5", "+   12", "12    ", "\t   12", "   1e3",
      "0", "9", " ", "*", "123456789012345678", "999999999999999999", "9999999999999999999",
  };
  for (const std::string& bytes : stored) {
    for (bool negated : {false, true}) {
      const int width = static_cast<int>(bytes.size());
      std::vector<Field> fields = {numeric("NR", width)};
      fields[0].offset = 1;
      auto expression = ntx::KeyExpression::parse(negated ? "-nr" : "nr", fields);
      ASSERT_TRUE(expression.has_value());
      const std::string record = " " + bytes;
      for (int length : {width, 10, 3, 1, 20, 40}) {
        SCOPED_TRACE("\"" + bytes + "\" negated " + std::to_string(negated) + " length " + std::to_string(length));
        key_both_ways(*expression, record, {ntx::KeyType::Numeric, length, 0});
      }
    }
  }
}

// A character key as wide as its field is the field's bytes; narrower or
// wider, it is cut or padded as the general path does it.
TEST(KeyEvaluation, CharacterShortcutGivesTheBytesOfTheGeneralPath) {
  for (const std::string bytes : {"word      ", "          ", "a b c  d e", "\x01\xff\x80 ....."}) {
    const int width = static_cast<int>(bytes.size());
    std::vector<Field> fields = {numeric("NR", 2), Field{"WORD", FieldType::Character, width, 0, 3}};
    auto expression = ntx::KeyExpression::parse("word", fields);
    ASSERT_TRUE(expression.has_value());
    const std::string record = "   " + bytes + "??";
    for (int length : {width, width - 3, 1}) {
      SCOPED_TRACE("\"" + bytes + "\" length " + std::to_string(length));
      EXPECT_EQ(key_both_ways(*expression, record, {ntx::KeyType::Character, length, 0}),
                bytes.substr(0, static_cast<std::size_t>(length)));
    }
  }
}

TEST(KeyEvaluation, CountsGiveTheirFixedWidthKeys) {
  std::vector<Field> fields = {numeric("NR", 6)};
  fields[0].offset = 1;
  auto plain = ntx::KeyExpression::parse("nr", fields);
  auto negated = ntx::KeyExpression::parse("-nr", fields);
  ASSERT_TRUE(plain && negated);
  std::string out(6, '?');
  // The record is the leading byte and the six bytes of NR, seven characters in all.
  plain->evaluate(" 999999", {ntx::KeyType::Numeric, 6, 0}, out.data());
  EXPECT_EQ(out, "999999");
  // Leading blanks become zeros, so keys of one width compare as bytes in the order of their
  // numbers.
  plain->evaluate("     42", {ntx::KeyType::Numeric, 6, 0}, out.data());
  EXPECT_EQ(out, "000042");
  std::string wide(10, '?');
  negated->evaluate("      7", {ntx::KeyType::Numeric, 10, 0}, wide.data());
  EXPECT_EQ(wide, ",,,,,,,,,%");
  // Zero has no negative form: it gives plain '0' digits, not commas. As '0' is above ',' in byte
  // order, a zero count sorts after the negated ones.
  negated->evaluate("      0", {ntx::KeyType::Numeric, 10, 0}, wide.data());
  EXPECT_EQ(wide, "0000000000");
}

// An ordered walk over an index of several levels (about 16 keys a page)
// gives the records in key order, equal keys in record order, and every
// word it hands out from the key is the record's own field.
TEST_F(IndexStoreTest, WalkInKeyOrderReadsEachWordAsTheTableHoldsIt) {
  std::vector<std::string> words;
  // 215 of the words are blank and the others take at most 211 values, so long groups of equal
  // keys run across page borders.
  for (int i = 0; i < 1500; ++i) words.push_back(i % 7 == 0 ? "" : "w" + std::to_string((i * 7919) % 211));
  words_table(words);
  ASSERT_TRUE(create_index("word", "word"));
  std::vector<std::uint32_t> expected(words.size());
  for (std::uint32_t r = 0; r < expected.size(); ++r) expected[r] = r + 1;
  // The comparison uses the padded keys, as the index stores them, and the stable sort leaves
  // equal ones in record order.
  std::stable_sort(expected.begin(), expected.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return char_key(words[a - 1]) < char_key(words[b - 1]); });
  const int word_field = area().field_index("WORD");
  std::vector<std::uint32_t> order;
  std::string record(area().record_length(), ' ');
  area().go_top();
  while (!area().eof()) {
    const std::uint32_t r = area().record_number();
    order.push_back(r);
    // Fetches the whole record by number as an independent source; field_bytes may hand out the
    // word from the key the walk stands on.
    area().read_records(r, 1, record.data());
    ASSERT_EQ(std::string(area().field_bytes(word_field)), record.substr(10, 50)) << r;
    area().skip(1);
  }
  EXPECT_EQ(order, expected);
  // The phantom record: blank, past the last record.
  EXPECT_EQ(area().record_number(), words.size() + 1);
  EXPECT_EQ(std::string(area().field_bytes(word_field)), std::string(50, ' '));
  // Moved by record number off the entry the walk stood on: read from the table.
  area().go_top();
  area().skip(3);
  // Picks a record other than the top one. Here the top is record 1, so the target is record 2
  // with "w112", while the walk stands on record 22, the fourth blank word.
  const std::uint32_t other = expected[0] == 2 ? 3 : 2;
  area().go_to(other);
  EXPECT_EQ(std::string(area().field_bytes(word_field)), char_key(words[other - 1]));
}

// A step at hand (the next entry in the same leaf, the current record
// unchanged) moves the area as skip(1) does: the same records, flags and
// field bytes at every step, over several levels and with records changed
// on the way (which fall back to skip(1)); the files end the same.
TEST_F(IndexStoreTest, StepsAtHandMoveAsTheGeneralSkip) {
  struct Step {
    std::uint32_t record;
    bool eof, bof, found;
    std::string word;
    bool operator==(const Step&) const = default;
  };
  struct Walk {
    std::vector<Step> steps;
    std::string table, index;
    int at_hand = 0, general = 0;
  };
  auto walk = [&](bool at_hand) {
    std::vector<std::string> words;
    for (int i = 0; i < 1500; ++i) words.push_back(i % 7 == 0 ? "" : "w" + std::to_string((i * 7919) % 211));
    words_table(words);
    EXPECT_TRUE(create_index("word", "word"));
    const int word_field = area().field_index("WORD");
    Walk w;
    area().go_top();
    for (int n = 0; !area().eof(); ++n) {
      w.steps.push_back({area().record_number(), area().eof(), area().bof(), area().found(),
                         std::string(area().field_bytes(word_field))});
      // Every 97th record given its own word again, every 389th a new
      // number: written back, its key where it was.
      if (n % 97 == 5) area().assign_field(word_field, text(std::string(area().field_bytes(word_field))));
      if (n % 389 == 7) area().assign_field(area().field_index("NR"), text(std::to_string(n)));
      if (at_hand && area().skip_at_hand()) {
        ++w.at_hand;
      } else {
        ++w.general;
        area().skip(1);
      }
    }
    w.steps.push_back({area().record_number(), area().eof(), area().bof(), area().found(),
                       std::string(area().field_bytes(word_field))});
    close_all_areas();
    w.table = bytes("words.dbf");
    w.index = bytes("word.ntx");
    return w;
  };
  const Walk general = walk(false);
  const Walk at_hand = walk(true);
  EXPECT_TRUE(general.steps == at_hand.steps);
  EXPECT_EQ(general.steps.size(), at_hand.steps.size());
  EXPECT_TRUE(general.table == at_hand.table);
  EXPECT_TRUE(general.index == at_hand.index);
  // Most steps were at hand; the last of a leaf, an interior entry and a
  // changed record were not.
  EXPECT_GT(at_hand.at_hand, 1000);
  EXPECT_GT(at_hand.general, 100);
  // Not allowed, every step is the general one.
  WorkArea::allow_shortcuts(false);
  const Walk refused = walk(true);
  WorkArea::allow_shortcuts(true);
  EXPECT_EQ(refused.at_hand, 0);
  EXPECT_TRUE(refused.steps == general.steps);
}

// The steps at hand over a run of equal words stop where the word changes,
// at the end of a leaf and where the current record was read or changed,
// each a step skip(1) would take: a count of each run by them, with skip()
// taking the rest, gives every run's length and visits the records in order.
TEST_F(IndexStoreTest, StepsAtHandOverARunOfEqualWordsStopWhereTheWordChanges) {
  std::vector<std::string> words;
  for (int i = 0; i < 1200; ++i) words.push_back("w" + std::to_string((i * 7919) % 37));
  words_table(words);
  ASSERT_TRUE(create_index("word", "word"));
  const int word_field = area().field_index("WORD");
  std::map<std::string, std::uint64_t> counted;
  std::uint64_t at_hand = 0;
  go_top();
  while (!at_end()) {
    const std::string group(area().field_bytes(word_field));
    std::uint64_t count = 0;
    for (int n = 0;; ++n) {
      const std::uint64_t steps = skip_at_hand_while(word_field, group);
      at_hand += steps;
      count += steps;
      if (std::string(area().field_bytes(word_field)) != group || at_end()) break;
      ++count;
      // Now and then the record read first: its field no longer comes from the key.
      if (n % 3 == 2) (void)area().record_image();
      skip();
    }
    counted[group] += count;
  }
  std::map<std::string, std::uint64_t> expected;
  for (const std::string& w : words) ++expected[char_key(w)];
  EXPECT_EQ(counted, expected);
  EXPECT_GT(at_hand, 600u);
  EXPECT_LT(at_hand, words.size() - 1);  // a step after a record read is the general one
  // A field other than the key's takes no step.
  const std::uint32_t first = visit().front();
  go_top();
  EXPECT_EQ(skip_at_hand_while(area().field_index("NR"), "     1"), 0u);
  EXPECT_EQ(area().record_number(), first);
}

// The steps at hand from a leaf up to the entry above it and from an inner
// entry down to the next leaf make the general move's calls: the count's
// loop stops where it stops with the shortcuts off, counts the same, and
// the index file is read by as many bytes. Runs over many leaves, short
// runs and single words, in three levels.
TEST_F(IndexStoreTest, StepsAtHandAcrossPagesStandAndReadAsTheGeneralSkip) {
  struct Walk {
    std::vector<std::pair<std::uint32_t, std::uint64_t>> groups;  // first record, count
    std::uint64_t at_hand = 0;
    std::uint64_t index_bytes_read = 0;
  };
  auto walk = [&](bool shortcuts) {
    WorkArea::allow_shortcuts(shortcuts);
    testing::ReadCounter reads;
    std::vector<std::string> words;
    for (int i = 0; i < 4000; ++i) words.push_back(i < 700 ? "long" : "w" + std::to_string((i * 7919) % 997));
    words_table(words);
    EXPECT_TRUE(create_index("word", "word"));
    const int word_field = area().field_index("WORD");
    Walk w;
    go_top();
    while (!at_end()) {
      const std::string group(area().field_bytes(word_field));
      const std::uint32_t first = area().record_number();
      std::uint64_t count = 0;
      for (;;) {
        const std::uint64_t steps = skip_at_hand_while(word_field, group);
        w.at_hand += steps;
        count += steps;
        if (std::string(area().field_bytes(word_field)) != group || at_end()) break;
        ++count;
        skip();
      }
      w.groups.push_back({first, count});
    }
    close_all_areas();
    w.index_bytes_read = reads.bytes_read("word.ntx");
    WorkArea::allow_shortcuts(true);
    return w;
  };
  const Walk general = walk(false);
  const Walk at_hand = walk(true);
  EXPECT_EQ(general.at_hand, 0u);
  EXPECT_EQ(at_hand.groups, general.groups);
  EXPECT_EQ(at_hand.index_bytes_read, general.index_bytes_read);
  EXPECT_GT(general.index_bytes_read, 0u);
  // Within its leaf a step at hand takes at most 15 of a leaf's 16 entries;
  // with the steps across pages nearly all.
  EXPECT_GT(at_hand.at_hand, 3900u);
}

// The poll, called by a step's tick in the middle of a run, may do what it
// likes to the area: the steps at hand that follow ask everything again.
// Whatever it did, the walk stands where that many general steps stand,
// and it takes no step once the area is closed (nothing of its index is
// touched then).
struct PollInRun {
  const char* name;
  void (*poll)();
  bool area_stays_open;
};

std::chrono::steady_clock::time_point second_by_second() {
  static std::chrono::steady_clock::time_point now{};
  return now += std::chrono::seconds(1);
}

TEST_F(IndexStoreTest, StepsAtHandOverARunAskAgainAfterThePollRan) {
  const std::vector<PollInRun> cases = {
      {"a poll that does nothing", [] {}, true},
      {"a poll that reads the record", [] { (void)work_areas().current()->record_image(); }, true},
      {"a poll that closes the area", [] { work_areas().close_current(); }, false},
  };
  // Each offset puts the poll's tick at another place in a leaf.
  for (const auto& c : cases) {
    for (std::uint64_t offset = 0; offset < 17; ++offset) {
      SCOPED_TRACE(std::string(c.name) + ", offset " + std::to_string(offset));
      // One word 1,000 times over many leaves, then another.
      std::vector<std::string> words(1000, "same");
      words.push_back("zz");
      words_table(words);
      ASSERT_TRUE(create_index("word", "word"));
      const int word_field = area().field_index("WORD");
      go_top();
      for (std::uint64_t i = 0; i < offset; ++i) skip();
      const WorkClock before = set_work_clock(&second_by_second);
      set_work_poll(c.poll);  // called at the 256th tick from here
      // The count's loop: a step at hand or a general one, a tick each.
      std::uint64_t count = offset;
      bool closed = false;
      for (;;) {
        count += skip_at_hand_while(word_field, char_key("same"));
        if ((closed = work_areas().current() == nullptr)) break;
        if (std::string(area().field_bytes(word_field)) != char_key("same") || at_end()) break;
        ++count;
        skip();
        work_tick();
        if ((closed = work_areas().current() == nullptr)) break;
      }
      set_work_poll(nullptr);
      set_work_clock(before);
      EXPECT_EQ(closed, !c.area_stays_open);
      if (closed) {
        EXPECT_EQ(count, offset + 256);  // the tick that closed the area was the last
      } else {
        EXPECT_EQ(count, 1000u);
        EXPECT_EQ(std::string(area().field_bytes(word_field)), char_key("zz"));
        EXPECT_EQ(area().record_number(), 1001u);
      }
      close_all_areas();
    }
  }
}

// A record changed during a walk moves its key; the walk goes on from the
// record's new place and reads the new word, not the key it stood on.
TEST_F(IndexStoreTest, WalkAfterAChangedKeyReadsTheChangedRecord) {
  std::vector<std::string> words;
  for (int i = 0; i < 400; ++i) words.push_back("m" + std::to_string(100 + i));
  words_table(words);
  ASSERT_TRUE(create_index("word", "word"));
  const int word_field = area().field_index("WORD");
  area().go_top();
  for (int i = 0; i < 50; ++i) area().skip(1);
  const std::uint32_t changed = area().record_number();
  ASSERT_TRUE(area().assign_field(word_field, text("a0")));
  // The new word is visible at once, before the record is written back and its key moved.
  EXPECT_EQ(std::string(area().field_bytes(word_field)), char_key("a0"));
  area().skip(-1);  // from the changed record's new place: before the first key
  // "a0" is now the lowest key, so there is nothing before it and the area stays on the same
  // record.
  EXPECT_EQ(area().record_number(), changed);
  EXPECT_EQ(std::string(area().field_bytes(word_field)), char_key("a0"));
  area().skip(1);
  EXPECT_EQ(std::string(area().field_bytes(word_field)), char_key("m100"));
  // The walk now stands on record 1, formerly "m100", so this changes a second record; the one
  // with "a0" keeps its key.
  area().assign_field(word_field, text("zz"));
  area().skip(1);  // writes back: "zz" is the last key, so the walk ends
  EXPECT_TRUE(area().eof());
  // Stepping back from the phantom record lands on the last entry, which is the record just moved
  // there.
  area().skip(-1);
  EXPECT_EQ(std::string(area().field_bytes(word_field)), char_key("zz"));
  area().skip(-1);
  EXPECT_EQ(std::string(area().field_bytes(word_field)), char_key("m499"));
}

// A copy through an index holds its table whole where it may, and leaves
// the file of the copy that reads record by record; it falls back where the
// table has no index, the table is over the bound or shortcuts are off. A
// whole read that falls short raises the read error of the general way.
TEST_F(IndexStoreTest, CopyThroughAnIndexHoldsTheTableWholeOrCopiesRecordByRecord) {
  struct Case {
    const char* name;
    bool indexed;
    bool shortcuts;
    std::size_t bound;  // 0: the table store's own
    bool failing_read;  // every read of the table after the index build fails
    bool held;          // the records read once, in one read
  };
  const std::vector<Case> cases = {
      {"through an index", true, true, 0, false, true},
      {"in record order: not held", false, true, 0, false, false},
      {"over the bound", true, true, 1000, false, false},
      {"shortcuts off", true, false, 0, false, false},
      {"the whole read fails", true, true, 0, true, false},
  };
  constexpr int kRecords = 3000;
  constexpr std::uint64_t kRecordBytes = 1 + 6 + 8;
  struct Copy {
    std::string file;
    std::uint64_t read = 0;
    std::vector<ErrorRecord> errors;
    bool ended = false;
  };
  const auto copy = [&](const Case& c, bool shortcuts) {
    close_all_areas();
    std::remove("src.dbf");
    std::remove("dst.dbf");
    std::remove("ord.ntx");
    ntx::remembered_builds().forget_all();
    create_table("src", {numeric("nr", 6), character("word", 8)});
    for (int i = 0; i < kRecords; ++i)
      append_rows({{number((i * 7919) % 101), text("w" + std::to_string(10000 + i))}});
    close_all_areas();
    handler_.records.clear();
    Copy done;
    // The table opened again through the faults and the count of reads.
    FaultFileSystem faults(file_system());
    FileSystem* previous = set_file_system(&faults);
    {
      testing::ReadCounter reads;
      EXPECT_TRUE(use_table("src"));
      if (c.indexed) {
        EXPECT_TRUE(create_index("ord", "-nr"));
      }
      if (c.bound != 0) work_areas().current()->table().set_whole_table_bytes(c.bound);
      if (c.failing_read) faults.fail_calls_from(FaultFileSystem::Call::kRead, 1, os_code::kAccessDenied, "src.dbf");
      const std::uint64_t before = reads.bytes_read("src.dbf");
      WorkArea::allow_shortcuts(shortcuts);
      handler_.trace_ends = false;
      try {
        copy_table("dst");
      } catch (const ProgramEnd&) {
        done.ended = true;
      }
      WorkArea::allow_shortcuts(true);
      handler_.trace_ends = true;
      done.read = reads.bytes_read("src.dbf") - before;
      close_all_areas();
    }
    set_file_system(previous);
    done.file = testing::without_date(bytes("dst.dbf"));
    done.errors = handler_.records;
    return done;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Copy general = copy(c, false);
    const Copy tried = copy(c, c.shortcuts);
    EXPECT_TRUE(general.file == tried.file) << "the copies differ";
    EXPECT_EQ(general.ended, tried.ended);
    ASSERT_EQ(general.errors.size(), tried.errors.size());
    for (std::size_t i = 0; i < general.errors.size(); ++i) {
      EXPECT_EQ(general.errors[i].sub_code, tried.errors[i].sub_code);
      EXPECT_EQ(general.errors[i].os_code, tried.errors[i].os_code);
      EXPECT_EQ(general.errors[i].file_name, tried.errors[i].file_name);
    }
    EXPECT_EQ(c.failing_read, !general.errors.empty());
    if (c.held) {
      EXPECT_EQ(tried.read, kRecords * kRecordBytes);
      EXPECT_GT(general.read, 2 * tried.read);
    } else if (!c.failing_read) {
      EXPECT_EQ(tried.read, general.read);
    }
  }
}

}  // namespace
}  // namespace wrdfrq
