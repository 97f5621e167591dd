// A field slot keeps a field's place for as long as the same opening of a
// table is current: a table opened after another is read and written in its
// own layout, also when it is given the closed table's address (as the
// allocator commonly does).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipeline/field_slot.h"
#include "tables/commands.h"
#include "tables/store_fixture.h"

namespace wrdfrq {
namespace {

using testing::character;
using testing::text;

class FieldSlotTest : public testing::StoreTest {};

TEST_F(FieldSlotTest, ATableOpenedAfterAnotherOfOtherLayoutIsReadAndWrittenInItsOwn) {
  struct Layout {
    const char* table;
    std::vector<Field> fields;
    const char* name;   // what NAME holds
    const char* other;  // what the other field holds
  };
  // NAME is the second field of one and the first of the other.
  const Layout layouts[] = {
      {"first", {character("A", 8), character("NAME", 5)}, "alpha", "aaaaaaaa"},
      {"second", {character("NAME", 4), character("X", 8)}, "beta", "xxxxxxxx"},
  };
  for (const Layout& layout : layouts) {
    create_table(layout.table, layout.fields);
    append_blank();
    assign(layout.fields[0].name, text(layout.fields[0].name == "NAME" ? layout.name : layout.other));
    assign(layout.fields[1].name, text(layout.fields[1].name == "NAME" ? layout.name : layout.other));
    close_area();
  }

  FieldSlot name("NAME");
  for (int round = 0; round < 6; ++round) {
    const Layout& layout = layouts[round % 2];
    SCOPED_TRACE(layout.table);
    ASSERT_TRUE(use_table(layout.table));
    EXPECT_EQ(name.bytes(), layout.name);
    const std::string changed = std::string(layout.name).substr(0, 3) + std::to_string(round);
    name.assign_text(changed);
    EXPECT_EQ(std::get<std::string>(field("NAME")).substr(0, changed.size()), changed);
    assign("NAME", text(layout.name));
    close_area();
  }
  EXPECT_TRUE(handler_.records.empty());
}

}  // namespace
}  // namespace wrdfrq
