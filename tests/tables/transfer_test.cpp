// Copy table and append from table on the shared transfer loop.
#include "tables/transfer.h"
#include "tables/store_fixture.h"

namespace wrdfrq::testing {
namespace {

using std::string;

class TransferTest : public StoreTest {
 protected:
  std::string records_of(const string& file, std::size_t field_count) {
    return bytes(file).substr(34 + 32 * field_count);
  }
};

TEST_F(TransferTest, CopyOfAnEmptyTableIsAnEmptyTableWithTheSameFields) {
  create_table("src", {character("word", 5), numeric("nr", 6)});
  ASSERT_TRUE(copy_table("dst"));
  EXPECT_TRUE(at_end());
  EXPECT_EQ(work_areas().current_number(), 1);
  close_area();
  EXPECT_EQ(without_date(bytes("dst.dbf")), without_date(bytes("src.dbf")));
}

TEST_F(TransferTest, CopyCarriesTheDeletionFlagAndLeavesTheSourceOnThePhantom) {
  create_table("src", {character("word", 3), numeric("nr", 2)});
  append_rows({{text("one"), number(1)}, {text("two"), number(2)}, {text("six"), number(6)}});
  go_to(2);
  delete_record();
  put("dst.dbf", string(5000, 'x'));  // replaced, not appended to
  ASSERT_TRUE(copy_table("dst"));
  EXPECT_TRUE(at_end());
  EXPECT_EQ(record_number(), 4u);
  EXPECT_EQ(work_areas().area(2), nullptr);
  EXPECT_EQ(records_of("dst.dbf", 2), string(" one 1*two 2 six 6\x1A"));
  EXPECT_EQ(le32(bytes("dst.dbf"), 4), 3u);
}

TEST_F(TransferTest, AppendFromATableOfTheSameStructureCopiesRecordsByteForByte) {
  create_table("src", {character("a", 2), numeric("n", 3)});
  append_rows({{text("x"), number(5)}, {text("yy"), number(-1)}});
  delete_record();
  close_area();
  create_table("dst", {character("a", 2), numeric("n", 3)});
  append_rows({{text("zz"), number(9)}});
  ASSERT_TRUE(append_from("src"));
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
  EXPECT_EQ(records_of("dst.dbf", 3), string("     12  abcd\x1A"));
  EXPECT_TRUE(handler_.records.empty());
}

TEST_F(TransferTest, AppendWithNoCommonFieldAppendsNothingAndRaisesNothing) {
  create_table("src", {character("a", 2)});
  append_rows({{text("x")}});
  close_area();
  create_table("dst", {character("b", 2)});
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
  EXPECT_TRUE(append_from("src"));
  close_area();
  EXPECT_EQ(records_of("dst.dbf", 1), string(" ***   5\x1A"));
  ASSERT_EQ(handler_.records.size(), 1u);
  EXPECT_EQ(handler_.records[0].generic_code, 34);
  EXPECT_EQ(handler_.records[0].operation, "N");
}

TEST_F(TransferTest, PairingDecidesWholeRecordCopies) {
  const std::vector<Field> a = {character("A", 2), numeric("N", 3)};
  EXPECT_TRUE(pair_by_name(a, a).match);
  EXPECT_FALSE(pair_by_name(a, {numeric("N", 3), character("A", 2)}).match);
  EXPECT_FALSE(pair_by_name(a, {character("A", 2), numeric("N", 4)}).match);
  EXPECT_FALSE(pair_by_name(a, {character("A", 2), numeric("N", 3), character("B", 1)}).match);
  const TransferPlan twice = pair_by_name({character("A", 1), character("A", 2)}, {character("A", 3)});
  ASSERT_EQ(twice.pairs.size(), 1u);
  EXPECT_EQ(twice.pairs[0].source, 0);
}

}  // namespace
}  // namespace wrdfrq::testing
