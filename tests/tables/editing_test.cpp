// Record editing: append, assign, delete, pack, evaluate, write back, and
// the four moments at which the index store is called.
#include "tables/controlling_index.h"
#include "files/fault_file_system.h"
#include "tables/store_fixture.h"

namespace wrdfrq::testing {
namespace {

using std::string;

// Drives record editing through the table store's functions and through WorkArea, then compares
// cursor, raised errors and file bytes. The fixture opens a small numbered table, and closing the
// area brings pending changes to the file, so many tests close before they read the final bytes.
// The tests of append_record, append_image, assign_whole and blank_text run each case twice, by
// plain steps and by the direct call, and demand equal results. The last tests put FakeIndex in
// the area to log what an index is told. The shortcuts of WorkArea are a static switch that
// outlives a table, so a test that turns them off turns them on again.
class EditingTest : public StoreTest {
 protected:
  // Table "t" with records "r1".."rN" in A (char 4), open in area 1.
  void open_table(int count) {
    create_table("t", {character("a", 4)});
    for (int i = 1; i <= count; ++i) {
      append_blank();
      assign("a", text("r" + std::to_string(i)));
    }
    // Closing writes the last record out, and reopening puts the cursor on r1 as a stored record.
    // Without the two steps the area would still stand on the last appended record, which is
    // treated differently: an index gets no note for it.
    close_area();
    ASSERT_TRUE(use_table("t"));
  }
  // The header takes 34 bytes and 32 more for each field, so this skips 66 bytes and fits tables
  // of one field only. What is left is a flag byte and the field for each record, then the end
  // mark \x1A.
  string records_on_disk() { return bytes("t.dbf").substr(34 + 32); }
};

TEST_F(EditingTest, AppendBlankWritesNothingUntilTheNextWriteBack) {
  create_table("t", {character("a", 2), numeric("n", 3)});
  // The file of the still empty table, kept to show that append_blank changes the cursor and the
  // count in memory but no byte on disk.
  const string empty = bytes("t.dbf");
  append_blank();
  EXPECT_EQ(record_number(), 1u);
  EXPECT_EQ(record_count(), 1u);
  EXPECT_FALSE(at_end());
  EXPECT_FALSE(at_start());
  // A blank numeric field reads as zero.
  EXPECT_EQ(as_whole(field("n")), 0);
  EXPECT_EQ(bytes("t.dbf"), empty);
  close_area();
  // Two fields make the header 34 + 64 bytes. The blank record is one flag byte and 2 + 3 field
  // bytes, six blanks in all, before the end mark.
  EXPECT_EQ(bytes("t.dbf").substr(34 + 64), string("      \x1A"));
}

// One assignment to a fresh blank record: stored is the whole field at its full width, padding
// included, and the two codes are those of the error expected.
struct AssignCase {
  Field field;
  Value value;
  string stored;
  int error_generic;  // 0: none
  int error_sub;
};

class Assignments : public EditingTest, public ::testing::WithParamInterface<AssignCase> {};

TEST_P(Assignments, StoreTheFieldBytesAndRaiseTheirErrors) {
  const AssignCase& c = GetParam();
  create_table("t", {c.field});
  append_blank();
  // Fills a first record so that the one appended after it must come out blank by itself. A
  // character field keeps the row of # and refuses the number; a numeric field refuses the text
  // and keeps the 1. If append_blank left old bytes behind, the type error cases would show them
  // instead of blanks.
  assign(c.field.name, text(string(static_cast<std::size_t>(c.field.width), '#')));
  assign(c.field.name, number(1));  // one of the two is the wrong type: clear the records
  handler_.records.clear();
  append_blank();
  assign(c.field.name, c.value);
  EXPECT_EQ(string(work_areas().current()->field_bytes(0)), c.stored);
  if (c.error_generic == 0) {
    EXPECT_TRUE(handler_.records.empty());
  } else {
    ASSERT_EQ(handler_.records.size(), 1u);
    EXPECT_EQ(handler_.records[0].subsystem, "DBFNTX");
    EXPECT_EQ(handler_.records[0].generic_code, c.error_generic);
    EXPECT_EQ(handler_.records[0].sub_code, c.error_sub);
    EXPECT_EQ(handler_.records[0].operation, c.field.name);
    EXPECT_TRUE(handler_.records[0].can_default);
    EXPECT_FALSE(handler_.records[0].can_retry);
  }
  // Holds for the refused values too: the record is pending although the field kept its blanks.
  EXPECT_TRUE(work_areas().current()->record_changed());
}

// Text is cut or padded on the right, numbers are set to the right. The sign takes a place: -12345
// fills six, while -123456 needs seven and gives asterisks with error 34/1021, as 1000000 does. A
// wrong type gives 33/1020 and leaves the field blank. Texts with a zero byte are built with their
// length, since a plain literal would end at that byte.
INSTANTIATE_TEST_SUITE_P(
    Table, Assignments,
    ::testing::Values(
        AssignCase{character("A", 6), text("abcdefghij"), "abcdef", 0, 0},
        AssignCase{character("A", 6), text("ab"), "ab    ", 0, 0},
        AssignCase{character("A", 6), text(string("\0\t\x1A", 3)), string("\0\t\x1A   ", 6), 0, 0},
        AssignCase{character("A", 6), number(5), "      ", 33, 1020},
        AssignCase{numeric("NR", 6), number(7), "     7", 0, 0},
        AssignCase{numeric("NR", 6), number(-12345), "-12345", 0, 0},
        AssignCase{numeric("NR", 6), number(999999), "999999", 0, 0},
        AssignCase{numeric("NR", 6), number(1000000), "******", 34, 1021},
        AssignCase{numeric("NR", 6), number(-123456), "******", 34, 1021},
        AssignCase{numeric("NR", 6), text("12"), "      ", 33, 1020},
        AssignCase{numeric("LEN", 3), number(255), "255", 0, 0},
        AssignCase{numeric("LEN", 3), number(14), " 14", 0, 0}));

TEST_F(EditingTest, WidthErrorLeavesAsterisksThatReadAsZero) {
  create_table("t", {numeric("nr", 6)});
  append_blank();
  assign("nr", number(1000000));
  EXPECT_EQ(as_whole(field("nr")), 0);
  close_area();
  // The asterisks are really stored: one blank flag byte, six asterisks, the end mark.
  EXPECT_EQ(bytes("t.dbf").substr(34 + 32), string(" ******\x1A"));
}

TEST_F(EditingTest, TypeErrorKeepsTheOldValue) {
  create_table("t", {character("a", 3)});
  append_blank();
  assign("a", text("abc"));
  assign("a", number(1));
  EXPECT_EQ(as_text(field("a")), "abc");
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].generic_code, 33);
}

TEST_F(EditingTest, AssigningAnUnknownNameIsVariableDoesNotExist) {
  open_table(1);
  // Answers the error with its default, so that assign returns and the record of the error can be
  // examined. Unlike the type and width errors, this one also offers a retry.
  handler_.answer = [](ErrorRecord&) { return Answer::Default; };
  assign("nofield", text("x"));
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].subsystem, "BASE");
  EXPECT_EQ(handler_.records[0].generic_code, 14);
  EXPECT_EQ(handler_.records[0].sub_code, 1003);
  EXPECT_EQ(handler_.records[0].operation, "nofield");
  EXPECT_TRUE(handler_.records[0].can_retry);
}

// Appending a record from field texts is append blank followed by those
// assignments: the same bytes in the file at every moment, the same cursor
// and pending write, the same errors.
struct AppendRecordCase {
  const char* name;
  std::vector<Field> fields;
  // Each text names its field by position in fields, not by name, and the texts are laid in the
  // order given, so for a field given twice the last one stands.
  std::vector<FieldText> texts;
};

TEST_F(EditingTest, AppendRecordLeavesWhatAppendBlankAndAssignmentsLeave) {
  const std::vector<AppendRecordCase> cases = {
      {"a words record", {character("NR", 6), character("BLANK", 3), character("WORD", 50)},
       {{2, "word"}, {0, "  12  "}}},
      {"a text longer than its field", {character("A", 4)}, {{0, "abcdefgh"}}},
      {"an empty text, and a field given twice", {character("A", 4), character("B", 2)},
       {{0, ""}, {1, "x"}, {1, "yz"}}},
      {"a field given twice, the shorter text last", {character("A", 4), character("B", 3)},
       {{1, "xyz"}, {0, "ab"}, {1, "q"}}},
      {"bytes of every kind", {character("A", 5)}, {{0, std::string_view("\0\t\x1A*", 4)}}},
      {"no text: the blank record", {character("A", 4), numeric("N", 3)}, {}},
      {"a text for a numeric field: the type error", {numeric("N", 3), character("A", 2)},
       {{0, "12"}, {1, "ok"}}},
  };
  // What must agree after each append. Errors are compared by their sub codes alone, with 0 for an
  // error that has none.
  struct Seen {
    std::uint32_t number, count;
    bool end, changed, appended;
    std::vector<int> errors;
    bool operator==(const Seen&) const = default;
  };
  auto seen = [this] {
    WorkArea* area = work_areas().current();
    Seen s{record_number(), record_count(), at_end(), area->record_changed(), area->record_appended(), {}};
    // The handler is cleared once per way, not per record, so the codes pile up: the text for a
    // numeric field gives one 1020 after the first append, two after the second and three after
    // the third.
    for (const ErrorRecord& r : handler_.records) s.errors.push_back(r.sub_code.value_or(0));
    return s;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<string> files[2];
    std::vector<Seen> states[2];
    for (int way = 0; way < 2; ++way) {
      handler_.records.clear();
      const string name = way == 0 ? "blank" : "record";
      create_table(name, c.fields);
      // Three records, because an append also has to deal with the pending record before it. One
      // record alone would not show that both ways do so at the same moment.
      for (int n = 0; n < 3; ++n) {
        if (way == 0) {
          append_blank();
          for (const FieldText& t : c.texts) assign(c.fields[t.field].name, text(string(t.text)));
        } else {
          append_record(c.texts);
        }
        states[way].push_back(seen());
        files[way].push_back(bytes(name + ".dbf"));
      }
      // Closing writes out what is still pending, so the last snapshot compares the finished
      // files.
      close_area();
      files[way].push_back(bytes(name + ".dbf"));
    }
    EXPECT_EQ(files[0], files[1]);
    EXPECT_TRUE(states[0] == states[1]);
    // Two ways that both did nothing would compare equal; the count shows that three records were
    // really appended.
    EXPECT_EQ(states[1].back().count, 3u);
  }
}

// append_image leaves what append_blank and put_record_image leave, with an
// image of the whole record laid at once, a shorter one, a deleted one, and
// the shortcuts off: the same states and file at every step.
TEST_F(EditingTest, AppendImageLeavesWhatAppendBlankAndPutRecordImageLeave) {
  // An image is the record as stored, flag byte first. With a character field of 4 and a numeric
  // one of 2 it is 7 bytes: " abcd12" is a blank flag, abcd and 12, and "*wxyz 9" is the same
  // shape flagged as deleted.
  struct ImageCase {
    const char* name;
    string image;
    bool shortcuts = true;
  };
  const std::vector<ImageCase> cases = {
      {"a whole record", " abcd12"},
      {"a deleted record", "*wxyz 9"},
      {"bytes of every kind", string(" \0\t\x1A\xFF ", 7)},
      {"an image shorter than the record", " ab"},
      {"a whole record, shortcuts off", " abcd12", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<string> files[2];
    std::vector<std::tuple<std::uint32_t, std::uint32_t, bool, bool, string>> states[2];
    for (int way = 0; way < 2; ++way) {
      // Set for both ways, so that the case with shortcuts off compares two slow paths, and put
      // back after each way before the next table is made.
      WorkArea::allow_shortcuts(c.shortcuts);
      const string name = way == 0 ? "steps" : "image";
      create_table(name, {character("A", 4), numeric("N", 2)});
      for (int n = 0; n < 3; ++n) {
        WorkArea* area = work_areas().current();
        if (way == 0) {
          area->append_blank();
          area->put_record_image(c.image);
        } else {
          area->append_image(c.image);
        }
        // The image in memory is compared at each step as well, since a pending record need not be
        // in the file yet.
        states[way].emplace_back(record_number(), record_count(), area->record_changed(), area->record_appended(),
                                 string(area->record_image()));
        files[way].push_back(bytes(name + ".dbf"));
      }
      close_area();
      files[way].push_back(bytes(name + ".dbf"));
      WorkArea::allow_shortcuts(true);
    }
    EXPECT_EQ(files[0], files[1]);
    EXPECT_TRUE(states[0] == states[1]);
  }
}

// A whole number laid into its field leaves what assigning it as a value
// leaves: the record, the answer, the error raised and the file, where it
// is laid straight (numeric without decimals, not negative, as wide as the
// field at most) and where it falls back (too wide: the width error and the
// asterisks; negative; decimals; a character field: the type error; the
// phantom record; a record read from the file; the shortcuts off).
TEST_F(EditingTest, AssignWholeLeavesWhatAssigningTheNumberLeaves) {
  // The field is given by name and decides the path as much as the number does: NR holds six
  // digits, PRICE has two decimals and WORD is a character field.
  struct WholeCase {
    const char* name;
    const char* field;
    std::int64_t number;
    bool read_back = false;  // the record read from the file, not just appended
    bool phantom = false;
    bool shortcuts = true;
  };
  const std::vector<WholeCase> cases = {
      {"zero", "NR", 0},
      {"one digit", "NR", 7},
      {"as wide as the field", "NR", 999999},
      {"a digit too many", "NR", 1000000},
      {"far too wide", "NR", 123456789012},
      {"negative", "NR", -5},
      {"a field with decimals", "PRICE", 5},
      {"a character field", "WORD", 3},
      {"a record read from the file", "NR", 4321, true},
      {"the phantom record", "NR", 12, false, true},
      {"the shortcuts off", "NR", 65, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<string> seen[2];
    for (int way = 0; way < 2; ++way) {
      const string name = way == 0 ? "assigned" : "laid";
      create_table(name, {numeric("NR", 6), numeric("PRICE", 8, 2), character("WORD", 6)});
      append_rows({{number(1), number(2), text("one")}});
      WorkArea& area = *work_areas().current();
      if (c.read_back || c.phantom) {
        // go_top leaves the cursor on the stored record. The table has just one, so a single skip
        // then passes the end and lands on the phantom record. Otherwise a blank record is
        // appended, and the number goes into a record not yet written.
        go_top();
        if (c.phantom) skip();
      } else {
        area.append_blank();
      }
      const int field = area.field_index(c.field);
      // The switch is set only around the assignment, so that both ways prepare their record under
      // the same conditions.
      WorkArea::allow_shortcuts(c.shortcuts);
      handler_.records.clear();
      const bool done = way == 0 ? area.assign_field(field, number(c.number)) : area.assign_whole(field, c.number);
      WorkArea::allow_shortcuts(true);
      const ErrorRecord* error = last_error();
      // Folds the image, the changed state and the returned answer into one string, so that a
      // mismatch prints all three.
      seen[way].push_back(string(area.record_image()) + (area.record_changed() ? "+" : "-") + (done ? "y" : "n"));
      seen[way].push_back(error == nullptr ? "no error" : std::to_string(error->generic_code));
      close_area();
      // The header holds the day's date, which would differ if midnight fell between the two ways.
      seen[way].push_back(without_date(bytes(name + ".dbf")));
    }
    EXPECT_EQ(seen[0], seen[1]);
  }
}

// blank_text, given the length a trim of the field found, leaves what
// assign_text(index, {}) leaves: the same records, states and file at every
// step, where it writes only the text's bytes and where it falls back (a
// record changed before, the phantom record, a text as wide as the field,
// the shortcuts off).
TEST_F(EditingTest, BlankTextLeavesWhatAssigningTheEmptyTextLeaves) {
  struct BlankCase {
    const char* name;
    std::vector<string> lines;
    bool change_first = false;  // another field changed before the blanking
    bool phantom = false;       // the walk goes on to the phantom record
    bool shortcuts = true;
  };
  const std::vector<BlankCase> cases = {
      {"words and blanks", {"a few words", "x", "  leading and inner  blanks"}},
      {"a line as wide as its field", {string(40, 'w'), "w"}},
      {"bytes of every kind", {string("\0\t\x1A*", 4), "\xFF\xFE end"}},
      {"the record changed before", {"changed first", "and again"}, true},
      {"on to the phantom record", {"last line"}, false, true},
      {"the shortcuts off", {"a few words", "x"}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<string> seen[2];
    for (int way = 0; way < 2; ++way) {
      const string name = way == 0 ? "assigned" : "blanked";
      create_table(name, {character("NR", 6), character("LINE", 40)});
      for (const string& line : c.lines) append_rows({{text("     1"), text(line)}});
      WorkArea& area = *work_areas().current();
      WorkArea::allow_shortcuts(c.shortcuts);
      const int line_field = area.field_index("LINE");
      go_top();
      // Runs one step past the last line: with two lines, steps 0 and 1 blank the records, and
      // step 2 either stops or, in the phantom case, blanks beyond the end.
      for (std::size_t n = 0; n <= c.lines.size(); ++n) {
        if (n == c.lines.size() && !c.phantom) break;
        // Makes the record changed before the blanking, which is one of the conditions for falling
        // back.
        if (c.change_first) area.assign_text(0, "     2");
        // The length must be taken before the field is blanked, as it tells blank_text how many
        // leading bytes may differ from a blank. For "x" in the 40 byte field it is 1; the other
        // 39 are blanks already.
        const std::string_view kept = trim_trailing_blanks(area.field_bytes(line_field));
        if (way == 0) {
          area.assign_text(line_field, {});
        } else {
          area.blank_text(line_field, kept.size());
        }
        // Noted before skip, which leaves the record and would take the pending state with it. The
        // file is read after skip, when the change has been handed on.
        seen[way].push_back(string(area.record_image()) + (area.record_changed() ? "+" : "-"));
        skip();
        seen[way].push_back(bytes(name + ".dbf"));
      }
      WorkArea::allow_shortcuts(true);
      close_area();
      seen[way].push_back(bytes(name + ".dbf"));
    }
    EXPECT_EQ(seen[0], seen[1]);
  }
}

TEST_F(EditingTest, DeleteSetsTheFlagByte) {
  open_table(2);
  delete_record();
  EXPECT_TRUE(is_deleted());
  // Moving off the record and back shows that the flag belongs to record 1 and survives the move,
  // not just the buffer.
  skip();
  EXPECT_FALSE(is_deleted());
  go_top();
  EXPECT_TRUE(is_deleted());
  close_area();
  EXPECT_EQ(records_on_disk(), string("*r1   r2  \x1A"));
}

TEST_F(EditingTest, PackKeepsOrderAndCutsTheFile) {
  open_table(5);
  // Leaves records 2 and 5, with gaps at the start and in the middle, so the kept ones have to
  // move down by different distances.
  for (std::uint32_t k : {1u, 3u, 4u}) {
    go_to(k);
    delete_record();
  }
  pack();
  EXPECT_EQ(record_count(), 2u);
  EXPECT_EQ(record_number(), 1u);
  EXPECT_EQ(as_text(field("a")), "r2  ");
  EXPECT_EQ(records_on_disk(), string(" r2   r5  \x1A"));
  // The header's record count stands at offset 4, low byte first, and the date in the three bytes
  // from offset 1; pack renews both.
  EXPECT_EQ(le32(bytes("t.dbf"), 4), 2u);
  EXPECT_EQ(bytes("t.dbf").substr(1, 3), today_bytes());
}

TEST_F(EditingTest, PackOfAllDeletedLeavesHeaderOnly) {
  open_table(3);
  evaluate_over_table([] { delete_record(); });
  EXPECT_TRUE(at_end());
  pack();
  // 67 bytes: header and end mark, no records.
  EXPECT_EQ(bytes("t.dbf").size(), 34u + 32u + 1u);
  EXPECT_EQ(bytes("t.dbf").back(), '\x1A');
  EXPECT_EQ(record_count(), 0u);
  // The phantom record is numbered one past the count, here 0 + 1. An empty table is at its end
  // and at its start at once.
  EXPECT_EQ(record_number(), 1u);
  EXPECT_TRUE(at_end());
  EXPECT_TRUE(at_start());
}

TEST_F(EditingTest, PackWithNothingDeletedWritesNothing) {
  open_table(3);
  // The area is closed before the file is altered from outside, so that use_table reads the
  // altered header.
  close_area();
  string file = bytes("t.dbf");
  file[1] = 99;  // an old date shows any header rewrite
  put("t.dbf", file);
  ASSERT_TRUE(use_table("t"));
  pack();
  close_area();
  EXPECT_EQ(bytes("t.dbf"), file);
}

TEST_F(EditingTest, PackOfATableCreatedOrOpenedEmptyWithoutDeletionsReadsNothing) {
  for (bool reopened : {false, true}) {
    SCOPED_TRACE(reopened);
    // Wide records, more than the write-behind run holds, so that a pass
    // would have to read them from the file.
    FaultFileSystem faults(file_system());
    FileSystem* previous = set_file_system(&faults);
    create_table("t", {character("a", 4000)});
    if (reopened) {
      close_area();
      ASSERT_TRUE(use_table("t"));
    }
    // 600 records of 4001 bytes, flag included, come to about 2.4 million bytes.
    for (int i = 1; i <= 600; ++i) {
      append_blank();
      assign("a", text("r" + std::to_string(i)));
    }
    // Reads are made to fail only now, after the appends, so an error after pack can only come
    // from pack itself reading the table.
    faults.short_reads("t.dbf", 0, os_code::kAccessDenied);
    pack();
    EXPECT_EQ(last_error(), nullptr);
    EXPECT_EQ(record_count(), 600u);
    // Lifted before the field is read, since record 1 may have to come back from the file.
    faults.clear();
    EXPECT_EQ(record_number(), 1u);
    EXPECT_EQ(as_text(field("a")).substr(0, 4), "r1  ");
    // The table was opened through faults, a local of this loop, so it is closed before the former
    // file system returns and faults goes away.
    close_area();
    set_file_system(previous);
  }
}

TEST_F(EditingTest, PackOfACreatedTableRemovesWhatWasDeletedSinceCreation) {
  create_table("t", {character("a", 4)});
  for (int i = 1; i <= 5; ++i) {
    append_blank();
    assign("a", text("r" + std::to_string(i)));
    // Flags r2 while it is still the record just appended, so the deletion must be noticed without
    // the table ever having been reopened.
    if (i == 2) delete_record();
  }
  pack();
  EXPECT_EQ(record_count(), 4u);
  // Packed: nothing is flagged now, and a later deletion is still seen.
  go_to(1);
  // The first pack left r1, r3, r4 and r5, so record 1 is still r1 and the second pack leaves the
  // last three.
  delete_record();
  pack();
  close_area();
  EXPECT_EQ(records_on_disk(), string(" r3   r4   r5  \x1A"));
}

TEST_F(EditingTest, EvaluateVisitsEveryRecordWhereTheConditionHolds) {
  open_table(5);
  std::vector<std::uint32_t> visited;
  evaluate_over_table(
      [&] {
        // The action runs only on records 2 and 4, and deleting there must not disturb the walk.
        // It ends on the phantom record, number 6 of a table of five.
        visited.push_back(record_number());
        delete_record();
      },
      [] { return as_text(field("a")) == "r2  " || as_text(field("a")) == "r4  "; });
  EXPECT_EQ(visited, (std::vector<std::uint32_t>{2, 4}));
  EXPECT_TRUE(at_end());
  EXPECT_EQ(record_number(), 6u);
  close_area();
  EXPECT_EQ(records_on_disk(), string(" r1  *r2   r3  *r4   r5  \x1A"));
}

TEST_F(EditingTest, EvaluateStopsWhenTheActionClosesTheArea) {
  open_table(3);
  int calls = 0;
  // The walk has to check after each action that its area is still open: moving on would use an
  // area that no longer exists.
  evaluate_over_table([&] {
    ++calls;
    close_area();
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(work_areas().current(), nullptr);
}

TEST_F(EditingTest, EvaluateMakesTheAreaCurrentForConditionAndAction) {
  open_table(2);
  select_area("2");
  create_table("other", {character("b", 1)});
  select_area("1");
  // The action leaves area 2 selected each time. Unless the walk selects area 1 again, it would go
  // on in the empty table "other" and end there.
  evaluate_over_table([] { select_area("2"); });
  EXPECT_EQ(work_areas().current_number(), 1);
}

// Records what the table store hands to the index store.
class FakeIndex final : public ControllingIndex {
 public:
  // Keeps a reference, and close also writes to the log, so the log must outlive the area's index.
  explicit FakeIndex(std::vector<string>& log) : log_(log) {}
  void note_key(WorkArea& area) override {
    log_.push_back("note " + std::to_string(area.record_number()) + " " + string(area.field_bytes(0)));
  }
  void upkeep(WorkArea& area, bool appended) override {
    // The record is in the table by now.
    string image(area.record_length(), '?');
    // Reads from the table rather than the area's current record. The buffer starts as question
    // marks, so bytes not delivered would show in the log; the flag byte is dropped from the
    // entry.
    area.read_records(area.record_number(), 1, image.data());
    log_.push_back("upkeep " + std::to_string(area.record_number()) + (appended ? " appended " : " ") +
                   image.substr(1));
  }
  void rebuild(WorkArea& area) override { log_.push_back("rebuild " + std::to_string(area.record_count())); }
  void go_top(WorkArea& area) override {
    log_.push_back("top");
    // With no records the count is 0, which is no record number, so the cursor goes to the phantom
    // record.
    if (area.record_count() == 0) area.go_phantom();
    else area.go_to(area.record_count());  // backwards order
  }
  void skip(WorkArea& area, int n) override {
    log_.push_back("skip");
    // Below record 1 the backwards walk is over. The eof test keeps a skip from the phantom
    // record, numbered count + 1, from stepping back into the table.
    if (area.record_number() <= 1 || area.eof()) area.go_phantom();
    else area.go_to(area.record_number() - static_cast<std::uint32_t>(n));
  }
  void close() override { log_.push_back("close"); }

 private:
  std::vector<string>& log_;
};

TEST_F(EditingTest, IndexIsCalledAtTheFourMoments) {
  open_table(3);
  std::vector<string> log;
  // The area takes ownership of the index and closes it together with the table.
  work_areas().current()->set_controlling_index(std::make_unique<FakeIndex>(log));

  go_to(2);
  assign("a", text("x"));  // first change of a stored record: its old key noted
  assign("a", text("y"));  // not again
  go_to(3);                // write back: upkeep
  append_blank();          // no note for an appended record
  assign("a", text("new"));
  go_to(1);
  // Deleting counts as a first change too: the old key is noted, and pack writes the record back,
  // with its upkeep, before it rebuilds.
  delete_record();
  pack();
  close_area();
  // The note carries "r2  ", the key before x was laid in, and the upkeep carries the final y.
  // Moves by go_to leave no entry of their own. Four records less the deleted one make "rebuild
  // 3", after which pack goes to the top through the index.
  const std::vector<string> expected = {
      "note 2 r2  ",   "upkeep 2 y   ",          "upkeep 4 appended new ",
      "note 1 r1  ",   "upkeep 1 r1  ",          "rebuild 3",
      "top",           "close",
  };
  EXPECT_EQ(log, expected);
}

TEST_F(EditingTest, MovesFollowTheControllingIndex) {
  open_table(3);
  std::vector<string> log;
  work_areas().current()->set_controlling_index(std::make_unique<FakeIndex>(log));
  std::vector<string> seen;
  evaluate_over_table([&] { seen.push_back(as_text(field("a"))); });
  // FakeIndex starts at the last record and steps down, so this order shows that the walk takes
  // both its start and its steps from the index, not from record numbers.
  EXPECT_EQ(seen, (std::vector<string>{"r3  ", "r2  ", "r1  "}));
  EXPECT_TRUE(at_end());
  EXPECT_FALSE(at_start());
  close_area();  // before the log goes away
}

}  // namespace
}  // namespace wrdfrq::testing
