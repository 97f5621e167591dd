// The work meter: steps expected and done only grow; an operation's end
// counts what it left, and the next one's beginning ends the one before.
#include <gtest/gtest.h>

#include "values/work_meter.h"

namespace wrdfrq {
namespace {

TEST(WorkMeter, CountsTheStepsOfEachOperationAndItsRestAtItsEnd) {
  WorkMeter meter;
  meter.begin(100);
  meter.advance(30);
  EXPECT_EQ(meter.expected(), 100u);
  EXPECT_EQ(meter.done(), 30u);
  meter.expect_more(50);  // a pass more found on the way
  meter.advance(40);
  EXPECT_EQ(meter.expected(), 150u);
  EXPECT_EQ(meter.done(), 70u);
  meter.end();
  EXPECT_EQ(meter.done(), 150u);
  meter.end();  // nothing under way: nothing more
  EXPECT_EQ(meter.done(), 150u);

  // Given up after 5 of 20: the rest stays undone until the next begins.
  meter.begin(20);
  meter.advance(5);
  EXPECT_EQ(meter.done(), 155u);
  meter.begin(10);
  EXPECT_EQ(meter.expected(), 180u);
  EXPECT_EQ(meter.done(), 170u);
  meter.advance(10);
  meter.end();
  EXPECT_EQ(meter.done(), meter.expected());
}

}  // namespace
}  // namespace wrdfrq
