// Copy table and append from table on the shared transfer loop.
#include <functional>
#include <string_view>
#include <utility>

#include "tables/transfer.h"
#include "tables/store_fixture.h"

namespace wrdfrq::testing {
namespace {

using std::string;

class TransferTest : public StoreTest {
 protected:
  // Cuts off the header, 34 bytes plus 32 for each field, and keeps the records with the end mark.
  // The caller passes the field count of that file.
  std::string records_of(const string& file, std::size_t field_count) {
    return bytes(file).substr(34 + 32 * field_count);
  }
};

TEST_F(TransferTest, CopyOfAnEmptyTableIsAnEmptyTableWithTheSameFields) {
  create_table("src", {character("word", 5), numeric("nr", 6)});
  ASSERT_TRUE(copy_table("dst"));
  EXPECT_TRUE(at_end());
  EXPECT_EQ(work_areas().current_number(), 1);
  // The source is closed first so that both files are complete when their bytes are compared.
  close_area();
  EXPECT_EQ(without_date(bytes("dst.dbf")), without_date(bytes("src.dbf")));
}

TEST_F(TransferTest, CopyCarriesTheDeletionFlagAndLeavesTheSourceOnThePhantom) {
  create_table("src", {character("word", 3), numeric("nr", 2)});
  append_rows({{text("one"), number(1)}, {text("two"), number(2)}, {text("six"), number(6)}});
  go_to(2);
  delete_record();
  // The old file is far longer than the result, so any leftover would show behind the end mark.
  put("dst.dbf", string(5000, 'x'));  // replaced, not appended to
  ASSERT_TRUE(copy_table("dst"));
  EXPECT_TRUE(at_end());
  // The copy runs through to the end and leaves the source one past its last record, 3 + 1.
  EXPECT_EQ(record_number(), 4u);
  EXPECT_EQ(work_areas().area(2), nullptr);
  // The flag was set just before the copy and the source is still open, so the copy has to see the
  // pending change.
  EXPECT_EQ(records_of("dst.dbf", 2), string(" one 1*two 2 six 6\x1A"));
  EXPECT_EQ(le32(bytes("dst.dbf"), 4), 3u);
}

TEST_F(TransferTest, AppendFromATableOfTheSameStructureCopiesRecordsByteForByte) {
  create_table("src", {character("a", 2), numeric("n", 3)});
  append_rows({{text("x"), number(5)}, {text("yy"), number(-1)}});
  // Flags the second record, yy, whose asterisk must arrive in the destination.
  delete_record();
  close_area();
  create_table("dst", {character("a", 2), numeric("n", 3)});
  append_rows({{text("zz"), number(9)}});
  ASSERT_TRUE(append_from("src"));
  // The destination stands on the last record appended, not behind it.
  EXPECT_EQ(record_number(), 3u);
  EXPECT_EQ(record_count(), 3u);
  EXPECT_EQ(work_areas().current_number(), 1);
  close_area();
  EXPECT_EQ(records_of("dst.dbf", 2), string(" zz  9 x   5*yy -1\x1A"));
}

TEST_F(TransferTest, AppendPairsFieldsByNameIgnoringCaseAndExtraFields) {
  create_table("src", {character("Extra", 2), character("word", 6), numeric("NR", 4)});
  append_rows({{text("ee"), text("abcdef"), number(12)}});
  close_area();
  // WORD is narrower here, NR is wider, and MISSING has no source field.
  create_table("dst", {numeric("nr", 6), character("missing", 2), character("WORD", 4)});
  ASSERT_TRUE(append_from("src"));
  close_area();
  // After the flag byte, 12 is set to the right in 6 places, MISSING stays as 2 blanks, and abcdef
  // is cut to abcd. None of this counts as an error.
  EXPECT_EQ(records_of("dst.dbf", 3), string("     12  abcd\x1A"));
  EXPECT_TRUE(handler_.records.empty());
}

TEST_F(TransferTest, AppendWithNoCommonFieldAppendsNothingAndRaisesNothing) {
  create_table("src", {character("a", 2)});
  append_rows({{text("x")}});
  close_area();
  create_table("dst", {character("b", 2)});
  // With no pair of fields there is nothing to carry over, so not even blank records are appended,
  // and the source's area is free again.
  EXPECT_FALSE(append_from("src"));
  EXPECT_EQ(record_count(), 0u);
  EXPECT_TRUE(handler_.records.empty());
  EXPECT_EQ(work_areas().area(2), nullptr);
}

TEST_F(TransferTest, AppendFromAMissingTableIsAnOpenError) {
  create_table("dst", {character("b", 2)});
  EXPECT_FALSE(append_from("nothere"));
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].sub_code, 1001);
  EXPECT_EQ(handler_.records[0].file_name, "nothere.dbf");
  EXPECT_EQ(work_areas().current_number(), 1);
}

TEST_F(TransferTest, FieldByFieldWidthErrorGivesAsterisksAndGoesOn) {
  create_table("src", {numeric("n", 8)});
  append_rows({{number(1234567)}, {number(5)}});
  close_area();
  create_table("dst", {numeric("n", 3)});
  // The width error does not stop the transfer or make it fail: 1234567 becomes three asterisks in
  // a field of 3, and the next record still follows.
  EXPECT_TRUE(append_from("src"));
  close_area();
  EXPECT_EQ(records_of("dst.dbf", 1), string(" ***   5\x1A"));
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].generic_code, 34);
  EXPECT_EQ(handler_.records[0].operation, "N");
}

TEST_F(TransferTest, PairingDecidesWholeRecordCopies) {
  const std::vector<Field> a = {character("A", 2), numeric("N", 3)};
  // Whole records can be copied only when both lists agree in order, widths and number of fields.
  // Each of the three checks below breaks one of these.
  EXPECT_TRUE(pair_by_name(a, a).match);
  EXPECT_FALSE(pair_by_name(a, {numeric("N", 3), character("A", 2)}).match);
  EXPECT_FALSE(pair_by_name(a, {character("A", 2), numeric("N", 4)}).match);
  EXPECT_FALSE(pair_by_name(a, {character("A", 2), numeric("N", 3), character("B", 1)}).match);
  const TransferPlan twice = pair_by_name({character("A", 1), character("A", 2)}, {character("A", 3)});
  ASSERT_EQ(twice.pairs.size(), 1u);
  // A name that occurs twice in the source is paired once, with its first field.
  EXPECT_EQ(twice.pairs[0].source, 0);
}

// Appending between tables whose character fields are matched by name but
// laid out differently copies each field's bytes; the records must be what
// reading every source field and assigning it gives, byte for byte.
struct ReshapeCase {
  const char* title;
  std::vector<Field> source;
  std::vector<Field> destination;
  std::vector<std::vector<Value>> rows;
  std::vector<std::size_t> deleted;  // rows (from 0) that carry the deletion flag
};

class ReshapeTest : public TransferTest {
 protected:
  void make_source(const ReshapeCase& c) {
    create_table("src", c.source);
    append_rows(c.rows);
    for (std::size_t row : c.deleted) {
      // Rows count from 0 and records from 1.
      go_to(static_cast<std::uint32_t>(row + 1));
      delete_record();
    }
    // Closed so that the table is complete on disk before it is opened again as a source.
    close_area();
  }
  // The destination filled the slow way: every paired field read as a value
  // and assigned, then the deletion flag.
  void append_by_values() {
    // The reference is taken before another area is selected and stays in use while the source is
    // the current area.
    WorkArea& destination = *work_areas().current();
    auto from = TableFile::open("src", OpenMode::SharedReadOnly);
    ASSERT_NE(from, nullptr);
    // Selecting 0 picks a free area, whose number is read back so that it can be closed
    // afterwards.
    work_areas().select(0);
    const std::uint16_t source_number = work_areas().current_number();
    ASSERT_TRUE(work_areas().install(std::move(from), false));
    WorkArea& source = *work_areas().current();
    const TransferPlan plan = pair_by_name(source.fields(), destination.fields());
    for (source.go_top(); !source.eof(); source.skip(1)) {
      const bool was_deleted = source.deleted();
      destination.append_blank();
      for (const FieldPair& pair : plan.pairs)
        ASSERT_TRUE(destination.assign_field(pair.destination, source.read_field(pair.source)));
      if (was_deleted) destination.delete_record();
    }
    work_areas().close_area(source_number);
    // Returns to area 1, where callers are expected to have the destination open.
    work_areas().select(1);
  }
};

TEST_F(ReshapeTest, FieldBytesCopiedAsTheValuesWouldBeAssigned) {
  // 3580 + 15 + 300 = 3895 characters, more than the 3839 of the source field. The cut to 3589
  // falls among the distinct letters, after the j, so a cut one byte off would show.
  const string long_line = string(3580, 'a') + "bcdefghijklmnop" + string(300, 'q');
  // The rows of the first case probe the edges: longer than the field, empty, exactly 3589, a
  // blank as the last byte kept with a letter lost after it, and control bytes that must pass as
  // plain data. The deletion flags sit on some rows only.
  const std::vector<ReshapeCase> cases = {
      {"the line table from the base-name table",
       {character("LINE", 3839), character("NR", 6)},
       {character("LINE", 3589), character("NR", 6)},
       {{text(long_line), text("   1  ")},
        {text(""), text("   2  ")},
        {text(string(3589, 'x')), text("****  ")},
        {text(string(3588, 'y') + " z"), text("")},
        {text(string("\0\x1A\r\xC4", 4)), text("99")}},
       {1, 4}},
      {"narrower, wider, shuffled, extra and missing fields",
       {character("extra", 3), character("Word", 8), character("b", 2), character("c", 5)},
       {character("C", 2), character("missing", 4), character("WORD", 10), character("B", 2)},
       {{text("eee"), text("abcdefgh"), text("bb"), text("ccccc")}, {text(""), text("w"), text("b"), text("")}},
       {0}},
      {"a numeric pair goes value by value",
       {character("a", 4), numeric("n", 5)},
       {numeric("N", 3), character("A", 2)},
       {{text("abcd"), number(42)}, {text("x"), number(-7)}},
       {}},
      {"a name twice in the source",
       {character("a", 2), character("A", 4)},
       {character("a", 3)},
       {{text("12"), text("3456")}},
       {}},
  };
  for (const ReshapeCase& c : cases) {
    SCOPED_TRACE(c.title);
    make_source(c);
    // The slow table is the reference, filled by reading and assigning values; the fast one goes
    // through append_from with the same source and starting record.
    create_table("slow", c.destination);
    append_rows({{}});  // a record already there before the appended ones
    append_by_values();
    close_area();
    create_table("fast", c.destination);
    append_rows({{}});
    ASSERT_TRUE(append_from("src"));
    EXPECT_EQ(record_count(), c.rows.size() + 1);
    close_area();
    EXPECT_EQ(records_of("fast.dbf", c.destination.size()), records_of("slow.dbf", c.destination.size()));
    // Compares the whole file, so header and count must agree as well as the records.
    EXPECT_EQ(without_date(bytes("fast.dbf")), without_date(bytes("slow.dbf")));
    EXPECT_TRUE(handler_.records.empty());
  }
}

TEST_F(ReshapeTest, TheHookSeesEachRecordFilledBeforeItIsWritten) {
  const ReshapeCase c{"", {character("LINE", 8), character("NR", 2)}, {character("NR", 2), character("LINE", 4)},
                      {{text("abcdefgh"), text("1")}, {text("ij"), text("2")}}, {1}};
  make_source(c);
  create_table("dst", c.destination);
  std::vector<string> seen;
  // The hook finds the destination as the current area, its record filled and the deletion flag
  // already set: the images seen are 7 bytes, 1 + 2 + 4, in the destination's field order.
  ASSERT_TRUE(append_from_table("src", [&] { seen.emplace_back(work_areas().current()->record_image()); }));
  close_area();
  EXPECT_EQ(seen, (std::vector<string>{" 1 abcd", "*2 ij  "}));
  EXPECT_EQ(records_of("dst.dbf", 2), string(" 1 abcd*2 ij  \x1A"));
}

// Passes everything on to a table side, counting how the records were
// stored, and runs `before_append` before each append.
class CountingDestination final : public TransferDestination {
 public:
  // Only a reference to the side is kept, so the side must outlive this object.
  CountingDestination(TableSide& side, std::function<void()> before_append)
      : side_(side), before_append_(std::move(before_append)) {}
  const std::vector<Field>& fields() const override { return side_.fields(); }
  // Passed on unchanged, so that the transfer can choose whole images just as it would with the
  // bare table side.
  bool accepts_images() const override { return side_.accepts_images(); }
  void append_blank() override {
    // Runs before the side appends, so an error raised here comes while the table does not yet
    // have the new record.
    before_append_();
    side_.append_blank();
  }
  void put_record_image(std::string_view image) override {
    ++images;
    side_.put_record_image(image);
  }
  bool assign_field(int index, const Value& value) override {
    ++assigned_fields;
    return side_.assign_field(index, value);
  }
  void delete_record() override { side_.delete_record(); }
  bool holds_fresh_blank_record() override { return side_.holds_fresh_blank_record(); }

  int images = 0;
  int assigned_fields = 0;

 private:
  TableSide& side_;
  std::function<void()> before_append_;
};

TEST_F(ReshapeTest, AfterAnErrorOnTheWayTheRestGoesFieldByFieldToTheSameFile) {
  const ReshapeCase c{"",
                      {character("LINE", 8), character("NR", 2)},
                      {character("NR", 3), character("LINE", 4)},
                      {{text("abcdefgh"), text("1")}, {text("ij"), text("2")}, {text("k"), text("3")},
                       {text(""), text("4")}},
                      {1, 2}};
  // The deleted rows are the second and the third, one on each side of the error, so both ways of
  // storing must carry the flag.
  make_source(c);
  create_table("slow", c.destination);
  append_by_values();
  close_area();

  create_table("fast", c.destination);
  WorkArea& destination = *work_areas().current();
  auto opened = TableFile::open("src", OpenMode::SharedReadOnly);
  ASSERT_NE(opened, nullptr);
  // The source goes into area 2, while the destination stays open in area 1.
  select_area(2);
  ASSERT_TRUE(work_areas().install(std::move(opened), false));
  WorkArea& source = *work_areas().current();
  TableSide from(source);
  TableSide to(destination);
  int appends = 0;
  CountingDestination counting(to, [&] {
    // Lets the first two appends through and raises one error at the third; later appends pass
    // again because the count has moved on.
    if (++appends != 3) return;
    ErrorRecord r;
    r.generic_code = generic::kWrite;
    // Default is allowed, so the transfer can go on after the error.
    r.can_default = true;
    raise_error(r);
  });
  ASSERT_TRUE(run_transfer(from, counting, pair_by_name(source.fields(), destination.fields())));
  close_area();
  select_area(1);
  // The destination is closed as well before its bytes are compared with the slow file.
  close_area();

  EXPECT_EQ(counting.images, 2) << "the records before the error as images";
  // Two records of two paired fields each give 4 assignments. The third record is stored this way
  // too, so the error costs no record.
  EXPECT_EQ(counting.assigned_fields, 4) << "the two after it field by field";
  EXPECT_EQ(records_of("fast.dbf", 2), records_of("slow.dbf", 2));
  EXPECT_EQ(without_date(bytes("fast.dbf")), without_date(bytes("slow.dbf")));
  EXPECT_EQ(handler_.records.size(), 1u);
}

}  // namespace
}  // namespace wrdfrq::testing
