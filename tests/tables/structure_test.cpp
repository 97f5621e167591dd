// Structure tables: creating them, creating tables from them, and copying a
// table's structure out, wide character fields included.
#include "tables/store_fixture.h"

namespace wrdfrq::testing {
namespace {

using std::string;

// Every record of a structure table describes one field by name, type, length and FIELD_DEC. For a
// numeric field FIELD_DEC holds the decimals; for a character field it counts further widths of
// 256.
class StructureTest : public StoreTest {
 protected:
  // Creates structure table "stru" holding the rows given and leaves it open.
  void make_structure(const std::vector<std::vector<Value>>& rows) {
    // A failed ASSERT returns from this helper alone; the calling test still runs on.
    ASSERT_TRUE(create_structure_table("stru"));
    for (const auto& row : rows) {
      append_blank();
      assign("FIELD_NAME", row[0]);
      assign("FIELD_TYPE", row[1]);
      assign("FIELD_LEN", row[2]);
      // A row of three values leaves FIELD_DEC blank, which counts as zero: nr, C, 6 becomes C6.0.
      if (row.size() > 3) assign("FIELD_DEC", row[3]);
    }
  }
  // Flattens the field list into one string, so a single comparison covers names, order, types,
  // widths and decimals. Each field ends in a space, the last one too.
  static string describe(const std::vector<Field>& fields) {
    string out;
    for (const Field& f : fields)
      out += f.name + ":" + static_cast<char>(f.type) + std::to_string(f.width) + "." +
             std::to_string(f.decimals) + " ";
    return out;
  }
};

TEST_F(StructureTest, CreatesTablesAsTheStagesDescribeThem) {
  // The structure table is still open in the current area, records pending.
  make_structure({{text("line"), text("c"), number(5), number(14)},
                  {text("nr"), text("C"), number(6)},
                  {text(" amount"), text("N"), number(6), number(2)}});
  ASSERT_TRUE(create_from_structure("records", "stru"));
  WorkArea* area = work_areas().current();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->alias(), "RECORDS");
  // The width of LINE is 5 + 14 * 256 = 3589, and its decimals are 0 because FIELD_DEC went into
  // the width. AMOUNT is numeric and keeps 2 as decimals. Names lose their blanks, and names and
  // types come out in upper case.
  EXPECT_EQ(describe(area->fields()), "LINE:C3589.0 NR:C6.0 AMOUNT:N6.2 ");
  EXPECT_TRUE(at_end());
  EXPECT_TRUE(at_start());
  // An empty table is at its start and its end at once, on the record number one past its count of
  // 0.
  EXPECT_EQ(record_number(), 1u);
}

TEST_F(StructureTest, DeletedStructureRecordsStillCount) {
  make_structure({{text("a"), text("C"), number(1)}, {text("b"), text("C"), number(2)}});
  // This flags the record appended last, the one for field b, which must still become a field.
  delete_record();
  close_area();
  ASSERT_TRUE(create_from_structure("t", "stru"));
  EXPECT_EQ(describe(work_areas().current()->fields()), "A:C1.0 B:C2.0 ");
}

TEST_F(StructureTest, RefusedDescriptionsCreateNothing) {
  struct Case {
    const char* title;
    std::vector<Value> row;
    bool reported;
  };
  const Case cases[] = {
      {"numeric wider than 255", {text("n"), text("N"), number(256)}, true},
      {"unknown type", {text("x"), text("Q"), number(3)}, true},
      {"empty name", {text("  "), text("C"), number(3)}, false},
  };
  handler_.answer = [](ErrorRecord&) { return Answer::Default; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Emptied for each case so that the size checked below counts this case's errors only.
    handler_.records.clear();
    make_structure({c.row});
    close_area();
    EXPECT_FALSE(create_from_structure("made", "stru"));
    EXPECT_EQ(work_areas().current(), nullptr);
    EXPECT_FALSE(has("made.dbf"));
    // The blank name is refused through the return value alone; the other two cases also raise one
    // error.
    ASSERT_EQ(handler_.records.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(handler_.records[0].subsystem, "DBCMD");
      EXPECT_EQ(handler_.records[0].generic_code, 1);
      EXPECT_EQ(handler_.records[0].sub_code, 1014);
    }
  }
}

TEST_F(StructureTest, StructureTableWithoutAColumnIsVariableDoesNotExist) {
  create_table("odd", {character("field_name", 10), character("field_type", 1)});
  append_rows({{text("a"), text("C")}});
  close_area();
  handler_.answer = [](ErrorRecord&) { return Answer::Default; };
  EXPECT_FALSE(create_from_structure("t", "odd"));
  // FIELD_DEC is missing as well, but the lookup ends at FIELD_LEN, so there is one error and not
  // two.
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].subsystem, "BASE");
  EXPECT_EQ(handler_.records[0].sub_code, 1003);
  EXPECT_EQ(handler_.records[0].operation, "FIELD_LEN");
}

TEST_F(StructureTest, MissingStructureTableEndsInWorkareaNotInUse) {
  handler_.answer = [](ErrorRecord&) { return Answer::Default; };
  EXPECT_FALSE(create_from_structure("t", "absent"));
  // The failed open is answered with Default, which lets the call go on to a second error, 2001,
  // before it returns false.
  ASSERT_EQ(handler_.records.size(), 2u);
  EXPECT_EQ(handler_.records[0].sub_code, 1001);
  EXPECT_EQ(handler_.records[1].sub_code, 2001);
}

TEST_F(StructureTest, CopyWritesWideWidthsSplitAndLeavesTheCursorAlone) {
  // Area 2 is occupied first, so that the first free area for the copy is 3 and not the neighbour
  // of the source.
  select_area("2");
  create_table("other", {character("x", 1)});
  select_area("1");
  create_table("src", {character("line", 3589), character("w255", 255), character("w256", 256),
                       numeric("nr", 6, 2)});
  append_rows({{text("a")}, {text("b")}});
  go_to(1);
  assign("line", text("changed"));

  ASSERT_TRUE(copy_structure("copy"));
  EXPECT_EQ(work_areas().current_number(), 1);
  EXPECT_EQ(record_number(), 1u);
  // The assignment to LINE is still pending: copying the structure neither writes the current
  // record nor moves off it.
  EXPECT_TRUE(work_areas().current()->record_changed());
  EXPECT_EQ(work_areas().area(3), nullptr);  // the first free area was used and emptied

  select_area("3");
  ASSERT_TRUE(use_table("copy"));
  std::vector<string> rows;
  for (go_top(); !at_end(); skip())
    rows.push_back(as_text(field("FIELD_NAME")) + "|" + as_text(field("FIELD_TYPE")) + "|" +
                   std::to_string(as_whole(field("FIELD_LEN"))) + "|" +
                   std::to_string(as_whole(field("FIELD_DEC"))));
  // 3589 splits into 5 and 14, 255 still fits the low part, and 256 is the first width to carry,
  // giving 0 and 1. NR keeps its real decimals. Names are padded to the ten characters of
  // FIELD_NAME.
  EXPECT_EQ(rows, (std::vector<string>{"LINE      |C|5|14", "W255      |C|255|0", "W256      |C|0|1",
                                       "NR        |N|6|2"}));
  close_area();
  // Re-creation gives the same fields back.
  ASSERT_TRUE(create_from_structure("again", "copy"));
  EXPECT_EQ(describe(work_areas().current()->fields()), "LINE:C3589.0 W255:C255.0 W256:C256.0 NR:N6.2 ");
}

TEST_F(StructureTest, StagesWidenTheLineFieldThroughACopiedStructure) {
  make_structure({{text("line"), text("C"), number(5), number(14)}, {text("nr"), text("C"), number(6)}});
  ASSERT_TRUE(create_from_structure("records", "stru"));
  ASSERT_TRUE(copy_structure("temp2"));
  ASSERT_TRUE(use_table("temp2"));
  // The freshly opened table stands on its first record, LINE. Only the low part changes and
  // FIELD_DEC stays 14, so the width becomes 255 + 14 * 256 = 3839.
  assign("FIELD_LEN", number(255));
  close_area();
  ASSERT_TRUE(create_from_structure("base", "temp2"));
  EXPECT_EQ(describe(work_areas().current()->fields()), "LINE:C3839.0 NR:C6.0 ");
  // One flag byte + 3839 + 6 = 3846.
  EXPECT_EQ(work_areas().current()->record_length(), 3846u);
}

TEST_F(StructureTest, CopyOfNothingReturnsFalse) {
  EXPECT_FALSE(copy_structure("x"));
  EXPECT_FALSE(has("x.dbf"));
  // A table without fields is refused just like an area without a table: false, no file and no
  // error.
  create_table("nofields", {});
  EXPECT_FALSE(copy_structure("x"));
  EXPECT_FALSE(has("x.dbf"));
  EXPECT_TRUE(handler_.records.empty());
}

}  // namespace
}  // namespace wrdfrq::testing
