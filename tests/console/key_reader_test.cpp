// The key reader, the typeahead ring, event masks, the break flag, the
// cancel codes and the key poll.
#include <gtest/gtest.h>

#include "console/scripted_backend.h"

namespace wrdfrq {
namespace {

using testing::ScriptedConsole;

// The result 0 means that no key came, which keeps it apart from negative function key codes such
// as -41.
TEST(KeyReader, ReturnsKeysInOrderAndZeroWithoutWaitWhenNoneIsPending) {
  ScriptedConsole s;
  s.script.keys({'a', key::kF1, -41});
  EXPECT_EQ(s.console.key_reader(true, 0, event_mask::kKeyboard), 'a');
  EXPECT_EQ(s.console.key_reader(false, 0, event_mask::kKeyboard), key::kF1);
  EXPECT_EQ(s.console.key_reader(false, 0, event_mask::kKeyboard), -41);
  EXPECT_EQ(s.console.key_reader(false, 0, event_mask::kKeyboard), 0);
  // Neither the reads that find a key nor the last one that finds none may sleep.
  EXPECT_EQ(s.script.sleeps, 0);
}

TEST(KeyReader, WaitsIn20MsSleepsUntilTheDeadline) {
  ScriptedConsole s;
  EXPECT_EQ(s.console.key_reader(true, 0.5, event_mask::kKeyboard), 0);
  // Half a second is 25 sleeps of 20 ms. The upper limit of 540 leaves room for two more.
  EXPECT_GE(s.script.now_ms(), 500);
  EXPECT_LE(s.script.now_ms(), 540);
  // The scripted time must consist of these sleeps alone, so any other sleep length would break
  // the equality.
  EXPECT_EQ(s.script.sleeps, static_cast<int>(s.script.now_ms() / 20));
}

TEST(KeyReader, ASecondsValueBelowOneHundredthMeansNoDeadline) {
  ScriptedConsole s;
  // 0.001 s gives no deadline: the reader waits until the script runs dry.
  EXPECT_THROW(s.console.key_reader(true, 0.001, event_mask::kKeyboard), std::runtime_error);
}

TEST(KeyReader, MouseEventsAreDiscardedUnderTheKeyboardMask) {
  ScriptedConsole s;
  // The click stands ahead of the key, so the read has to drop it to reach 'x'.
  s.script.click(3, 4);
  s.script.keys({'x'});
  EXPECT_EQ(s.console.key_reader(true, 0, event_mask::kKeyboard), 'x');
  // The mask of the read also decides whether the backend is asked for mouse events: not under the
  // keyboard mask, but under the mask for all events.
  EXPECT_FALSE(s.script.mouse_requests.front());
  s.script.click(3, 4);
  EXPECT_EQ(s.console.key_reader(true, 0, event_mask::kAll), key::kMouseLeftDown);
  EXPECT_TRUE(s.script.mouse_requests.back());
}

TEST(KeyReader, TypeaheadHoldsAtMost49KeysAndDropsTheRest) {
  ScriptedConsole s;
  for (int i = 0; i < 60; ++i) s.script.keys({100 + i});
  // The polls move the scripted keys into the ring while nothing takes them out. Codes 100 to 148
  // fit, and 149 to 159 are lost, so a full ring drops the newest keys and keeps the oldest.
  for (int i = 0; i < 60; ++i) s.console.key_poll();
  for (int i = 0; i < 49; ++i) EXPECT_EQ(s.console.key_reader(false, 0, event_mask::kKeyboard), 100 + i);
  EXPECT_EQ(s.console.key_reader(false, 0, event_mask::kKeyboard), 0);
}

struct CancelCase {
  const char* name;
  // When this is set, the break arrives as a notification and not as a key, and the code is not
  // used.
  bool with_break_flag;
  int code;
};

class CancelCodes : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelCodes, RaiseTheCancelRequestAndAreNotStored) {
  ScriptedConsole s;
  int cancels = 0;
  // This handler returns normally, so the test can go on and look at the state that the request
  // leaves behind.
  s.console.set_cancel_handler([&] { ++cancels; });
  if (GetParam().with_break_flag) {
    s.script.break_notification();
  } else {
    s.script.keys({GetParam().code});
  }
  s.script.keys({'k'});
  // The cancel request is a pending quit request: a waiting read gives 0.
  EXPECT_EQ(s.console.key_reader(true, 0, event_mask::kKeyboard), 0);
  EXPECT_EQ(cancels, 1);
  EXPECT_TRUE(s.console.quit_pending());
  // A read that does not wait still delivers keys while the quit request is pending. Getting 'k'
  // first also shows that the cancel code was not stored ahead of it.
  EXPECT_EQ(s.console.key_reader(false, 0, event_mask::kKeyboard), 'k');
}

TEST_P(CancelCodes, WithoutAHandlerBecomeAPendingQuitRequest) {
  ScriptedConsole s;
  if (GetParam().with_break_flag) {
    s.script.break_notification();
  } else {
    s.script.keys({GetParam().code});
  }
  // A poll is enough to notice the cancel code; no read has to be waiting.
  s.console.key_poll();
  EXPECT_TRUE(s.console.quit_pending());
  // The answer is a string holding one zero byte, not an empty string, and it comes although no
  // key was scripted for the wait.
  EXPECT_EQ(s.console.key_wait(), std::string(1, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Keys, CancelCodes,
                         ::testing::Values(CancelCase{"break_flag", true, 0},
                                           CancelCase{"break_code", false, key::kBreak},
                                           CancelCase{"alt_c", false, key::kAltC}),
                         [](const auto& info) { return std::string(info.param.name); });

// Code 3 must reach the caller as a key. The cancel cases above are the break flag, the break code
// and Alt+C.
TEST(KeyReader, CtrlCIsAnOrdinaryKey) {
  ScriptedConsole s;
  s.script.keys({3});
  EXPECT_EQ(s.console.key_reader(true, 0, event_mask::kKeyboard), 3);
  EXPECT_FALSE(s.console.quit_pending());
}

TEST(KeyPoll, StoresKeysForTheNextRead) {
  ScriptedConsole s;
  s.script.keys({'p'});
  s.console.key_poll();
  // The key has left the backend, so the read below can only get it from the typeahead.
  EXPECT_TRUE(s.script.events.empty());
  EXPECT_EQ(s.console.key_reader(false, 0, event_mask::kKeyboard), 'p');
}

TEST(ClosedInput, AWaitingReadGetsOneBreakCodeAfterThePendingKeys) {
  ScriptedConsole s;
  s.script.closes_when_empty = true;
  int cancels = 0;
  s.console.set_cancel_handler([&] { ++cancels; });
  s.script.keys({'a'});
  EXPECT_EQ(s.console.key_reader(true, 0, event_mask::kKeyboard), 'a');
  // Closed input must not cancel while a key is still there to be read.
  EXPECT_EQ(cancels, 0);
  EXPECT_EQ(s.console.key_reader(true, 0, event_mask::kKeyboard), 0);
  EXPECT_EQ(cancels, 1);
  // A later wait on closed input returns 0 as well, without hanging and without a second cancel
  // request.
  EXPECT_EQ(s.console.key_reader(true, 0, event_mask::kKeyboard), 0);
  EXPECT_EQ(cancels, 1);
}

TEST(ClosedInput, TheKeyPollDoesNotCancelAPipedJob) {
  ScriptedConsole s;
  s.script.closes_when_empty = true;
  int cancels = 0;
  s.console.set_cancel_handler([&] { ++cancels; });
  // Programs poll while they work, so the end of piped input seen by a poll must not count as a
  // cancel; only a waiting read does that.
  for (int i = 0; i < 5; ++i) s.console.key_poll();
  EXPECT_EQ(cancels, 0);
  EXPECT_FALSE(s.console.quit_pending());
}

TEST(ActiveConsole, IsSetAndClearedWithTheConsole) {
  {
    ScriptedConsole s;
    set_active_console(&s.console);
    EXPECT_EQ(active_console(), &s.console);
  }
  // The console went out of scope at the brace above, and the global pointer must not outlive it.
  EXPECT_EQ(active_console(), nullptr);
}

TEST(Restore, ReachesTheBackendOnce) {
  ScriptedConsole s;
  // Restoring twice must be harmless, because the second call may not reach the backend again.
  s.console.restore();
  s.console.restore();
  EXPECT_EQ(s.script.restores, 1);
}

}  // namespace
}  // namespace wrdfrq
