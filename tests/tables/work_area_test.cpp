// Work areas, aliases and the record cursor with its phantom record.
#include <filesystem>

#include "tables/alias.h"
#include "tables/store_fixture.h"

namespace wrdfrq::testing {
namespace {

using std::string;

// Tests that patch or compare raw bytes rely on the layout make_table gives. Two fields make a
// header of 34 + 64 = 98 bytes, and each record is a deletion flag byte followed by 6 + 4 bytes of
// data. Field a of record 1 therefore starts at offset 99 and field n at 105.
class WorkAreaTest : public StoreTest {
 protected:
  // A closed table "t" with `count` records: A char 6 ("r1".."rN"), N num 4.
  void make_table(int count, const string& name = "t") {
    // Installed without an alias, so that any name can be made.
    auto table = TableFile::create(name, {character("a", 6), numeric("n", 4)});
    // A fatal assertion returns from this helper only, so the calling test still goes on after a
    // failure here.
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(work_areas().install(std::move(table), false));
    for (int i = 1; i <= count; ++i) {
      append_blank();
      assign("a", text("r" + std::to_string(i)));
      assign("n", number(i));
    }
    // Closing leaves the area empty, so several tables can be made in a row; a test must then open
    // the one it wants.
    close_area();
  }
};

struct CursorState {
  std::uint32_t record;
  bool eof;
  bool bof;
};

// Both flags are checked because they are not opposites: on the phantom record they can be set
// together.
void expect_cursor(const CursorState& expected) {
  EXPECT_EQ(record_number(), expected.record);
  EXPECT_EQ(at_end(), expected.eof);
  EXPECT_EQ(at_start(), expected.bof);
}

TEST_F(WorkAreaTest, CursorMovesThroughRecordsToThePhantomRecord) {
  make_table(3);
  ASSERT_TRUE(use_table("t"));
  struct Step {
    const char* move;
    CursorState after;
  };
  // Each step starts where the one before it ended. With three records the phantom record is
  // number 4: skipping onto it sets only the end flag and a further skip stays there, while going
  // to 0 or 9 lands there with both flags set. The step "open" matches no move below, so it checks
  // the state that use_table leaves.
  const Step steps[] = {
      {"open", {1, false, false}},   {"skip", {2, false, false}}, {"skip", {3, false, false}},
      {"skip", {4, true, false}},    {"skip", {4, true, false}},  {"top", {1, false, false}},
      {"goto 3", {3, false, false}}, {"goto 0", {4, true, true}}, {"goto 9", {4, true, true}},
      {"goto 2", {2, false, false}},
  };
  for (const Step& step : steps) {
    // The comparisons below need a string, since two char pointers would compare addresses instead
    // of text.
    const string move = step.move;
    if (move == "skip") skip();
    if (move == "top") go_top();
    if (move.rfind("goto ", 0) == 0) go_to(static_cast<std::uint32_t>(std::stoi(move.substr(5))));
    // The checks sit in a shared helper, so without the trace a failure would not tell which step
    // it belongs to.
    SCOPED_TRACE(move);
    expect_cursor(step.after);
  }
}

TEST_F(WorkAreaTest, PhantomRecordReadsBlankValuesAndTakesNoChanges) {
  make_table(0);
  ASSERT_TRUE(use_table("t"));
  // With no records the phantom record is number 1, and the cursor is at the end and the start at
  // once.
  expect_cursor({1, true, true});
  EXPECT_EQ(as_text(field("a")), "      ");
  EXPECT_EQ(as_whole(field("n")), 0);
  EXPECT_EQ(std::get<Number>(field("n")).width, 4);
  EXPECT_FALSE(is_deleted());
  // Neither change may raise an error or leave a trace, in the values read back or in the file.
  assign("a", text("x"));
  delete_record();
  EXPECT_FALSE(is_deleted());
  EXPECT_EQ(as_text(field("a")), "      ");
  EXPECT_TRUE(handler_.records.empty());
  close_area();
  // Header, two field descriptors and the end mark make 99 bytes, so no record was added.
  EXPECT_EQ(bytes("t.dbf").size(), 34u + 64u + 1u);
}

TEST_F(WorkAreaTest, FieldsReadByNameIgnoringLetterCase) {
  make_table(2);
  ASSERT_TRUE(use_table("t"));
  skip();
  EXPECT_EQ(as_text(field("A")), "r2    ");
  EXPECT_EQ(as_text(field("a")), "r2    ");
  EXPECT_EQ(as_whole(field("N")), 2);
  EXPECT_EQ(work_areas().current()->field_index("nope"), -1);
}

TEST_F(WorkAreaTest, NumericFieldTextReadsAsTheValueRulesSay) {
  make_table(1);
  struct Case {
    const char* stored;
    std::int64_t value;
  };
  // Stars and blanks read as 0, and reading stops at the first byte that is not part of a number,
  // so " 12x" gives 12.
  const Case cases[] = {{"   7", 7}, {"****", 0}, {"    ", 0}, {"  -3", -3}, {" 12x", 12}};
  for (const Case& c : cases) {
    string file = bytes("t.dbf");
    // Skips the header, the deletion flag and field a to reach offset 105. Each stored text must
    // be exactly 4 bytes, or the record would change its length.
    file.replace(34 + 64 + 1 + 6, 4, c.stored);
    put("t.dbf", file);
    ASSERT_TRUE(use_table("t"));
    EXPECT_EQ(as_whole(field("n")), c.value) << c.stored;
    close_area();
  }
}

TEST_F(WorkAreaTest, NumericFieldWithDecimalsReadsAFraction) {
  create_table("dec", {numeric("amount", 7, 2)});
  append_blank();
  assign("amount", Value{Number::fractional(12.5, 4, 2)});
  const Number n = std::get<Number>(field("amount"));
  EXPECT_DOUBLE_EQ(n.as_double(), 12.5);
  EXPECT_EQ(n.decimals, 2);
  // The width counts the places before the decimal point: 7 less 2 decimals and the point is 4.
  EXPECT_EQ(n.width, 4);
  EXPECT_EQ(string(work_areas().current()->field_bytes(0)), "  12.50");
}

TEST_F(WorkAreaTest, SelectingByNumberTextLetterAndAlias) {
  make_table(1, "first");
  make_table(1, "second");
  select_area("2");
  ASSERT_TRUE(use_table("second"));
  select_area(std::uint16_t{1});
  ASSERT_TRUE(use_table("first"));
  struct Case {
    const char* text;
    std::uint16_t area;
  };
  // Text that starts with a number selects by that number, a single letter by its place in the
  // alphabet (k is 11), and other text by alias in either case. "0" picks the first free area,
  // which is 3 while 1 and 2 hold tables.
  const Case cases[] = {{"2", 2}, {" 1", 1}, {"b", 2}, {"A", 1}, {"second", 2}, {"FIRST", 1},
                        {"0", 3}, {"12abc", 12}, {"k", 11}};
  for (const Case& c : cases) {
    select_area(c.text);
    EXPECT_EQ(work_areas().current_number(), c.area) << c.text;
  }
  // Areas 12 and 11 were selected above but hold no table, so 3 is still the first free one.
  select_area(std::uint16_t{0});
  EXPECT_EQ(work_areas().current_number(), 3);
  EXPECT_TRUE(handler_.records.empty());
}

TEST_F(WorkAreaTest, UnknownAliasIsReportedAndRetried) {
  // Default ends the attempt after one report; the record must still offer a retry and carry the
  // alias in upper case.
  handler_.answer = [](ErrorRecord&) { return Answer::Default; };
  select_area("nosuch");
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].subsystem, "BASE");
  EXPECT_EQ(handler_.records[0].generic_code, 15);
  EXPECT_EQ(handler_.records[0].sub_code, 1002);
  EXPECT_EQ(handler_.records[0].operation, "NOSUCH");
  EXPECT_TRUE(handler_.records[0].can_retry);
}

TEST_F(WorkAreaTest, EmptyAreaAnswersEndAndStartAndRefusesCommands) {
  select_area("2");
  EXPECT_TRUE(at_end());
  EXPECT_TRUE(at_start());
  EXPECT_TRUE(handler_.records.empty());
  // These errors offer neither retry nor default, so without a set answer the recording handler
  // would end the program.
  handler_.answer = [](ErrorRecord&) { return Answer::Default; };
  const std::vector<std::pair<string, std::function<void()>>> commands = {
      {"DBGOTOP", [] { go_top(); }},       {"DBSKIP", [] { skip(); }},
      {"DBGOTO", [] { go_to(1); }},        {"DBAPPEND", [] { append_blank(); }},
      {"DBDELETE", [] { delete_record(); }}, {"__DBPACK", [] { pack(); }},
      {"DBEVAL", [] { evaluate_over_table([] {}); }},
      {"COPY TO", [] { copy_table("x"); }}, {"APPEND FROM", [] { append_from("x"); }},
  };
  for (const auto& [operation, command] : commands) {
    handler_.records.clear();
    command();
    ASSERT_EQ(handler_.records.size(), 1u) << operation;
    const ErrorRecord& error = handler_.records[0];
    EXPECT_EQ(error.subsystem, "DBCMD");
    EXPECT_EQ(error.generic_code, 35);
    EXPECT_EQ(error.sub_code, 2001);
    EXPECT_EQ(error.operation, operation);
    EXPECT_FALSE(error.can_retry || error.can_default);
  }
}

TEST_F(WorkAreaTest, AliasesAreDerivedAndChecked) {
  struct Case {
    const char* file;
    const char* alias;
    bool legal;
    bool reserved;
  };
  // Legal and reserved are separate answers: B and M are well formed but reserved, while L is free
  // to use. A hyphen, an inner space or a leading digit makes a name illegal, and trailing spaces
  // are dropped before the check.
  const Case cases[] = {
      {"text.dbf", "TEXT", true, false},      {"dir/words", "WORDS", true, false},
      {"my-file.dbf", "MY-FILE", false, false}, {"2words", "2WORDS", false, false},
      {"b.dbf", "B", true, true},             {"m", "M", true, true},
      {"l", "L", true, false},                {"_x1", "_X1", true, false},
      {"a b.dbf", "A B", false, false},       {"trail  .dbf", "TRAIL", true, false},
  };
  for (const Case& c : cases) {
    const string alias = alias_from_file_name(c.file);
    EXPECT_EQ(alias, c.alias) << c.file;
    EXPECT_EQ(alias_is_legal(alias), c.legal) << c.file;
    EXPECT_EQ(alias_is_reserved(alias), c.reserved) << c.file;
  }
  // A long name is cut to 63 characters rather than refused.
  EXPECT_EQ(alias_from_file_name(string(80, 'x')).size(), 63u);
}

TEST_F(WorkAreaTest, AliasErrorsCloseTheNewTableAndLeaveTheAreaEmpty) {
  make_table(1, "b");
  make_table(1, "my-file");
  make_table(1, "dup");
  std::filesystem::create_directory(directory_ / "sub");
  make_table(1, "sub/dup");  // another file with the same name part
  struct Case {
    const char* name;
    std::uint16_t area;
    int generic_code;
    int sub_code;
  };
  select_area("1");
  ASSERT_TRUE(use_table("dup"));
  // A reserved alias and one already in use give the same codes, 18 and 1011; an illegal one gives
  // 17 and 1010. The last case clashes because the directory is not part of the alias, so DUP is
  // already taken by area 1.
  const Case cases[] = {{"b", 2, 18, 1011}, {"my-file", 2, 17, 1010}, {"sub/dup", 2, 18, 1011}};
  for (const Case& c : cases) {
    handler_.records.clear();
    select_area(c.area);
    EXPECT_FALSE(use_table(c.name));
    EXPECT_EQ(work_areas().current(), nullptr);
    ASSERT_EQ(handler_.records.size(), 1u) << c.name;
    EXPECT_EQ(handler_.records[0].subsystem, "DBCMD");
    EXPECT_EQ(handler_.records[0].generic_code, c.generic_code);
    EXPECT_EQ(handler_.records[0].sub_code, c.sub_code);
    EXPECT_TRUE(handler_.records[0].can_default);
    EXPECT_FALSE(handler_.records[0].can_retry);
  }
  // The refused file is free again: it opens in another way (no alias).
  select_area("3");
  // Opening the file directly, outside the work areas, skips the alias check that refused it.
  auto table = TableFile::open("my-file", OpenMode::Exclusive);
  ASSERT_NE(table, nullptr);
  table->close();
}

TEST_F(WorkAreaTest, OpeningClosesTheTableThereFirstEvenWhenTheOpenFails) {
  create_table("t", {character("a", 3)});
  append_rows({{text("abc")}});
  // No close is called here, so the bytes checked below can only have been written by this failed
  // open.
  EXPECT_FALSE(use_table("missing"));
  EXPECT_EQ(work_areas().current(), nullptr);
  // The pending record and header reached the file.
  EXPECT_EQ(bytes("t.dbf").substr(34 + 32), string(" abc\x1A"));
}

TEST_F(WorkAreaTest, CloseAllMakesAreaOneCurrent) {
  make_table(1, "first");
  make_table(1, "second");
  select_area("1");
  ASSERT_TRUE(use_table("first"));
  select_area("2");
  ASSERT_TRUE(use_table("second"));
  close_all_areas();
  EXPECT_EQ(work_areas().current_number(), 1);
  EXPECT_EQ(work_areas().area(1), nullptr);
  EXPECT_EQ(work_areas().area(2), nullptr);
  EXPECT_EQ(work_areas().first_free(), 1);
}

TEST_F(WorkAreaTest, SelectingAnotherAreaKeepsAnUnwrittenChange) {
  make_table(1);
  ASSERT_TRUE(use_table("t"));
  assign("a", text("new"));
  select_area("2");
  // Offset 99 is field a of record 1, which still holds the old value because selecting another
  // area does not write the change.
  EXPECT_EQ(bytes("t.dbf").substr(34 + 64 + 1, 6), "r1    ");
  select_area("1");
  EXPECT_EQ(as_text(field("a")), "new   ");
  close_all_areas();
  // Closing is what writes the change to the file.
  EXPECT_EQ(bytes("t.dbf").substr(34 + 64 + 1, 6), "new   ");
}

}  // namespace
}  // namespace wrdfrq::testing
