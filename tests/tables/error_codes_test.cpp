// The sub-codes of each subsystem are a type of their own: a code is raised
// only by its subsystem's raisers, which put the subsystem's name in the
// record, so equal numbers of two subsystems (1010: a driver's read error,
// a command's illegal alias) cannot be paired with the wrong name.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tables/store_errors.h"
#include "values/recording_handler.h"

namespace wrdfrq {
namespace {

template <class Code>
concept RaisedAsAFileError = requires(Code code) {
  raise_file_error(kTableDriver, generic::kRead, code, std::string(), 0, Offer{});
};
template <class Code>
concept RaisedAsADriverOperation = requires(Code code) {
  raise_operation_error(kTableDriver, generic::kDataType, code, std::string_view(), Offer{});
};
template <class Code>
concept RaisedWithItsSubsystemImplied = requires(Code code) {
  raise_operation_error(generic::kArgument, code, std::string_view(), Offer{});
};

static_assert(RaisedAsAFileError<DriverCode>);
static_assert(!RaisedAsAFileError<CommandCode>);
static_assert(!RaisedAsAFileError<BaseCode>);
static_assert(!RaisedAsAFileError<int>);
static_assert(RaisedAsADriverOperation<DriverCode>);
static_assert(!RaisedAsADriverOperation<CommandCode>);
static_assert(!RaisedAsADriverOperation<BaseCode>);
static_assert(RaisedWithItsSubsystemImplied<CommandCode>);
static_assert(RaisedWithItsSubsystemImplied<BaseCode>);
static_assert(!RaisedWithItsSubsystemImplied<DriverCode>);
static_assert(!RaisedWithItsSubsystemImplied<int>);

TEST(ErrorCodes, EachRaiserNamesTheSubsystemOfItsCode) {
  testing::RecordingHandler handler;
  testing::ErrorHandlerGuard guard(handler);
  raise_file_error(kTableDriver, generic::kRead, sub_code::kRead, "t.dbf", 5, Offer{false, true});
  raise_operation_error(kTextDriver, generic::kDataWidth, sub_code::kDataWidth, "WORD", Offer{false, true});
  raise_operation_error(generic::kIllegalAlias, sub_code::kIllegalAlias, "1A", Offer{false, true});
  raise_operation_error(generic::kNoVariable, sub_code::kNoVariable, "LINE", Offer{false, true});
  ASSERT_EQ(handler.records.size(), 4u);
  struct Expected {
    const char* subsystem;
    int sub_code;
  };
  const Expected expected[] = {{"DBFNTX", 1010}, {"SDF", 1021}, {"DBCMD", 1010}, {"BASE", 1003}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(handler.records[i].subsystem, expected[i].subsystem);
    EXPECT_EQ(handler.records[i].sub_code, expected[i].sub_code);
  }
  EXPECT_EQ(handler.records[0].file_name, "t.dbf");
  EXPECT_EQ(handler.records[2].operation, "1A");
}

}  // namespace
}  // namespace wrdfrq
