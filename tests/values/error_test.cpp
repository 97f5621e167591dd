/*
 * Checks how errors are raised, described and answered, and the two helpers that track running
 * work: the chain of named steps and the timed poll. raise_error passes a record to the installed
 * handler, and the caller repeats its work as long as the answer is Retry. Handler, poll and clock
 * are global settings, so each test that replaces one puts the earlier state back before it ends.
 */
#include "values/error.h"

#include <gtest/gtest.h>

#include <chrono>

#include "values/call_chain.h"
#include "values/work_poll.h"

namespace wrdfrq {
namespace {

// Depends on raise_error counting the try before it calls the handler: tries 1 and 2 get Retry and
// try 3 gets Default, which makes three calls.
class RetryTwiceHandler : public ErrorHandler {
 public:
  Answer handle(ErrorRecord& record) override {
    ++calls;
    return record.tries < 3 ? Answer::Retry : Answer::Default;
  }
  int calls = 0;
};

TEST(RaiseError, FillsDescriptionAndCountsTries) {
  RetryTwiceHandler handler;
  ErrorHandler* previous = set_error_handler(&handler);
  ErrorRecord record;
  record.generic_code = generic::kOpen;
  record.subsystem = "SDF";
  record.sub_code = 1001;
  record.file_name = "TEXT.txt";
  record.os_code = 2;
  record.can_retry = true;
  record.can_default = true;
  // The same record must be passed each time, since the count of tries is kept in it.
  while (raise_error(record) == Answer::Retry) {
  }
  // Restored before the checks, as the handler is a local object that the global setting must not
  // outlive.
  set_error_handler(previous);
  EXPECT_EQ(record.description, "Open error");
  EXPECT_EQ(record.tries, 3);
  EXPECT_EQ(handler.calls, 3);
}

TEST(RaiseError, KeepsAGivenDescriptionAndNoTriesWithoutRetry) {
  RetryTwiceHandler handler;
  ErrorHandler* previous = set_error_handler(&handler);
  ErrorRecord record;
  record.generic_code = generic::kWrite;
  record.description = "own text";
  raise_error(record);
  set_error_handler(previous);
  EXPECT_EQ(record.description, "own text");
  // The count stays 0 because can_retry was not set.
  EXPECT_EQ(record.tries, 0);
}

TEST(RaiseError, WithoutHandlerTheProgramEndsWithStatus1) {
  ErrorHandler* previous = set_error_handler(nullptr);
  ErrorRecord record;
  try {
    raise_error(record);
    ADD_FAILURE() << "raise_error returned without a handler";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_status, 1);
  }
  set_error_handler(previous);
}

TEST(GenericDescription, ExactTexts) {
  const std::pair<int, const char*> cases[] = {
      {0, "Unknown error"},       {1, "Argument error"},       {14, "Variable does not exist"},
      {20, "Create error"},       {21, "Open error"},          {23, "Read error"},
      {24, "Write error"},        {32, "Corruption detected"}, {33, "Data type error"},
      {34, "Data width error"},   {35, "Workarea not in use"}, {36, "Workarea not indexed"},
      {37, "Exclusive required"}, {39, "Write not allowed"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(generic_description(code), text) << code;
  // An unknown code gives no text at all; "Unknown error" belongs to code 0 only.
  EXPECT_FALSE(generic_description(9999).has_value());
}

TEST(CallChain, InnermostFirst) {
  StepGuard outer("MAIN");
  {
    StepGuard inner("DBUSEAREA");
    const auto chain = call_chain();
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_STREQ(chain[0].name, "DBUSEAREA");
    EXPECT_STREQ(chain[1].name, "MAIN");
    EXPECT_GT(chain[0].position, 0);
  }
  EXPECT_EQ(call_chain().size(), 1u);
}

// The poll is installed as a plain function, which cannot capture a local counter.
int g_polls = 0;
void count_poll() { ++g_polls; }

// The work poll's clock, moved only by the test.
std::chrono::steady_clock::time_point g_now{};
std::chrono::steady_clock::time_point test_now() { return g_now; }

TEST(WorkPoll, PollsOnlyAfterTheIntervalAndNotPerTick) {
  g_polls = 0;
  const WorkClock previous_clock = set_work_clock(&test_now);
  set_work_poll(&count_poll);
  for (int i = 0; i < 10000; ++i) work_tick();
  EXPECT_EQ(g_polls, 0);  // the interval has not passed yet
  // 60 ms is past the interval, and the clock then stands still, so 10000 ticks give one poll.
  g_now += std::chrono::milliseconds(60);
  for (int i = 0; i < 10000; ++i) work_tick();
  EXPECT_EQ(g_polls, 1);
  set_work_poll(nullptr);
  for (int i = 0; i < 10000; ++i) work_tick();
  EXPECT_EQ(g_polls, 1);
  set_work_clock(previous_clock);
}

}  // namespace
}  // namespace wrdfrq
