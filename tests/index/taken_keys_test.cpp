// The line-number index built from the keys taken while its table was
// filled: the very file a build that reads the table writes, whether the
// taken keys stand for the table or the build falls back to reading it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "files/fault_file_system.h"
#include "files/read_counter.h"
#include "index/index_commands.h"
#include "index/indexed_store_fixture.h"
#include "index/ntx_index.h"
#include "index/taken_keys.h"
#include "tables/commands.h"
#include "tables/work_area.h"

namespace wrdfrq {
namespace {

using testing::character;
using testing::text;

// The line number as the import writes it: right-aligned in 4, "****" from
// 10000 on; the field fills up with 2 blanks.
std::string line_number(std::uint32_t n) {
  return number_to_text(Number::whole_number(n), 4).text;
}

// Appends a line with its number, as the import does.
void append_line(std::uint32_t n) {
  append_blank();
  assign("LINE", text("line " + std::to_string(n % 97)));
  assign("NR", text(line_number(n)));
}

// A failure somewhere, answered "Default".
void answer_an_error() {
  ErrorRecord r;
  r.generic_code = generic::kWrite;
  r.can_default = true;
  raise_error(r);
}

class TakenKeysTest : public testing::IndexedStoreTest {
 protected:
  // The sort limits are set outside the fixture, so a test that lowers them must not hand them on
  // to the next test.
  void TearDown() override {
    StoreTest::TearDown();
    ntx::set_sort_limits({});
  }

  // Its count runs on from case to case, so the tests compare the count before a build with the
  // count after it.
  testing::ReadCounter reads_;
};

struct TakenCase {
  const char* name;
  std::uint32_t lines;
  // Runs once each line is appended, instead of taking its key.
  std::function<void(ntx::TakenKeys&, std::uint32_t line)> each_line;
  std::function<void()> before_create;  // after the last line
  const char* expression;
  bool from_taken;  // the build takes the keys instead of reading the table
};

void take_key(ntx::TakenKeys& taken, std::uint32_t) { taken.take(); }

TEST_F(TakenKeysTest, BuildFromTakenKeysOrFallbackWritesTheFileOfABuildThatReads) {
  const std::vector<TakenCase> cases = {
      {"every line taken, beyond line 10000", 10050, take_key, nullptr, "nr", true},
      {"an empty table", 0, take_key, nullptr, "nr", true},
      {"one line", 1, take_key, nullptr, "nr", true},
      {"63 lines: a split page filled up again", 63, take_key, nullptr, "nr", true},
      {"a line not taken",
       300,
       [](ntx::TakenKeys& taken, std::uint32_t n) {
         if (n != 7) taken.take();
       },
       nullptr, "nr", false},
      {"a line taken twice", 300,
       [](ntx::TakenKeys& taken, std::uint32_t n) {
         taken.take();
         if (n == 7) taken.take();
       },
       nullptr, "nr", false},
      {"a line appended after the last taken", 300, take_key, [] { append_line(301); }, "nr", false},
      {"the last key changed after it was taken", 300, take_key, [] { assign("NR", text("   0")); }, "nr",
       false},
      {"an earlier record changed", 300, take_key,
       [] {
         go_to(5);
         assign("NR", text("9"));
       },
       "nr", false},
      {"an earlier record changed, the last current again", 300, take_key,
       [] {
         go_to(5);
         assign("NR", text("9"));
         go_to(300);
       },
       "nr", false},
      {"an error answered in between", 300, take_key, answer_an_error, "nr", false},
      {"an error answered while taking",
       300,
       [](ntx::TakenKeys& taken, std::uint32_t n) {
         if (n == 100) answer_an_error();
         taken.take();
       },
       nullptr, "nr", false},
      {"another key at create", 300, take_key, nullptr, "line", false},
  };
  // Both ways of taking a key: copied from the record as stored, and by the
  // expression's evaluation.
  for (const bool shortcuts : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (shortcuts ? "" : ", keys evaluated"));
      WorkArea::allow_shortcuts(shortcuts);
      erase_file("base.dbf");
      create_table("base", {character("LINE", 100), character("NR", 6)});
      std::optional<ntx::TakenKeys> taken;
      taken.emplace("nr");
      for (std::uint32_t n = 1; n <= c.lines; ++n) {
        append_line(n);
        c.each_line(*taken, n);
      }
      if (c.before_create) c.before_create();
      const std::size_t errors = handler_.records.size();
      const std::uint64_t read_before = reads_.bytes_read("base.dbf");
      ASSERT_TRUE(create_index("taken", c.expression, *taken));
      const std::uint64_t read = reads_.bytes_read("base.dbf") - read_before;
      EXPECT_EQ(handler_.records.size(), errors);
      const std::uint64_t table_bytes = std::uint64_t{work_areas().current()->record_length()} * record_count();
      if (c.from_taken) {
        EXPECT_LT(read, 16u * 1024) << "the records were read back";
      } else {
        EXPECT_GE(read, table_bytes) << "the records were not read";
      }
      const std::uint32_t top = record_number();
      ASSERT_TRUE(create_index("read", c.expression));
      EXPECT_TRUE(bytes("taken.ntx") == bytes("read.ntx")) << "the index files differ";
      EXPECT_EQ(record_number(), top);
      close_area();
      WorkArea::allow_shortcuts(true);
    }
  }
}

TEST_F(TakenKeysTest, KeysSpilledToTheTemporaryFileGiveTheSameFile) {
  ntx::set_sort_limits({5, 3});  // five pairs a run, three runs merged at once
  create_table("base", {character("LINE", 100), character("NR", 6)});
  ntx::TakenKeys taken("nr");
  for (std::uint32_t n = 1; n <= 10040; n += 1) {
    append_line(n);
    taken.take();
  }
  EXPECT_EQ(taken.taken(), 10040u);
  const std::uint64_t read_before = reads_.bytes_read("base.dbf");
  ASSERT_TRUE(create_index("taken", "nr", taken));
  EXPECT_LT(reads_.bytes_read("base.dbf") - read_before, 16u * 1024);
  ASSERT_TRUE(create_index("read", "nr"));
  EXPECT_TRUE(bytes("taken.ntx") == bytes("read.ntx")) << "the index files differ";
}

// The sort's temporary file failing while keys are taken is not reported
// then: the taking stops, and the build reads the table, meeting the fault
// (and reporting it) only if it is still there.
TEST_F(TakenKeysTest, ATemporaryFileFailingWhileTakingIsLeftToTheBuildThatReads) {
  // With five pairs a run, forty lines are enough to need the temporary file.
  ntx::set_sort_limits({5, 3});
  for (const bool lasting : {false, true}) {
    SCOPED_TRACE(lasting ? "refused for good" : "refused once");
    erase_file("base.dbf");
    create_table("base", {character("LINE", 100), character("NR", 6)});
    FaultFileSystem faults(file_system());
    FileSystem* counted = set_file_system(&faults);
    // A single refusal is used up while keys are taken, so the build gets its temporary file; a
    // lasting one meets the build as well.
    faults.refuse_temporary(os_code::kAccessDenied, lasting ? FaultFileSystem::kAlways : 1);
    ntx::TakenKeys taken("nr", ntx::TakenKeys::Runs::AsBuild);
    for (std::uint32_t n = 1; n <= 40; ++n) {
      append_line(n);
      taken.take();
    }
    EXPECT_TRUE(handler_.records.empty()) << "reported while taking";
    const std::uint64_t read_before = reads_.bytes_read("base.dbf");
    if (lasting) {
      handler_.trace_ends = false;
      EXPECT_THROW(create_index("taken", "nr", taken), ProgramEnd);
      handler_.trace_ends = true;
      ASSERT_EQ(handler_.records.size(), 1u);
      EXPECT_EQ(handler_.records[0].generic_code, generic::kCreate);
      EXPECT_EQ(handler_.records[0].sub_code, 1060);
      handler_.records.clear();
    } else {
      ASSERT_TRUE(create_index("taken", "nr", taken));
      EXPECT_TRUE(handler_.records.empty());
    }
    // Holds in both rounds, so even the build that ends the program has read the 40 records first.
    // A record is the deletion mark of 1 byte and the fields of 100 and 6.
    EXPECT_GE(reads_.bytes_read("base.dbf") - read_before, 40u * 107) << "the table was not read";
    // The fault layer lives only for this round, so the former file system is put back before it
    // goes.
    set_file_system(counted);
    if (!lasting) {
      ASSERT_TRUE(create_index("read", "nr"));
      EXPECT_TRUE(bytes("taken.ntx") == bytes("read.ntx")) << "the index files differ";
    }
    close_area();
  }
}

TEST_F(TakenKeysTest, TakingStartsOnlyOnAnEmptyTableAndACharacterField) {
  create_table("base", {character("LINE", 100), character("NR", 6)});
  append_line(1);
  ntx::TakenKeys late("nr");
  append_line(2);
  late.take();
  EXPECT_EQ(late.taken(), 0u);

  create_table("counts", {testing::numeric("NR", 6)});
  ntx::TakenKeys numeric("nr");
  append_blank();
  numeric.take();
  EXPECT_EQ(numeric.taken(), 0u);
  // With no keys taken the command still succeeds, by falling back to the table's records.
  ASSERT_TRUE(create_index("counts", "nr", numeric));
  EXPECT_EQ(record_count(), 1u);
}

TEST_F(TakenKeysTest, AFailingCreateAnswersAsTheCommandAlwaysDoes) {
  create_table("base", {character("LINE", 100), character("NR", 6)});
  ntx::TakenKeys taken("nr");
  for (std::uint32_t n = 1; n <= 20; ++n) {
    append_line(n);
    taken.take();
  }
  ASSERT_TRUE(create_index("first", "nr"));
  // Neither the first nor the last of the 20 records, so a position moved by the failed build
  // would show.
  go_to(4);
  FaultFileSystem faults(file_system());
  FileSystem* counted = set_file_system(&faults);
  faults.refuse_create("taken.ntx", os_code::kAccessDenied);
  EXPECT_FALSE(create_index("taken", "nr", taken));
  set_file_system(counted);
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].generic_code, generic::kCreate);
  EXPECT_EQ(handler_.records[0].sub_code, 1006);
  EXPECT_EQ(handler_.records[0].file_name, "taken.ntx");
  EXPECT_EQ(record_number(), 4u);  // the work area as it was, its index controlling
  auto* index = dynamic_cast<ntx::NtxIndex*>(work_areas().current()->controlling_index());
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->file_name(), "first.ntx");
}

}  // namespace
}  // namespace wrdfrq
