/*
 * Checks how a raised error gets its answer: some kinds are settled without asking, others through
 * a box of choices on a scripted console, and Quit ends in a thrown ProgramEnd. The fixture's
 * start() installs a console and a handler and has to come before the first raise_error. A test
 * then looks at the answer or the exception, at the screens kept at each key and at the bytes sent
 * to standard error. The choices a record offers are also checked directly, without a console.
 */
#include "pipeline/error_handler.h"

#include <gtest/gtest.h>

#include "pipeline/reports.h"
#include "pipeline/error_records.h"
#include "console/scripted_backend.h"
#include "values/call_chain.h"

namespace wrdfrq {
namespace {

using testing::KeyScriptBackend;

// The box of the missing-input error on 80 x 25: the message lines on rows
// 10 and 11, the choices on row 13.
constexpr int kFirstLineRow = 10;
constexpr int kSecondLineRow = 11;
constexpr int kChoicesRow = 13;

using testing::missing_input;

class HandlerTest : public ::testing::Test {
 protected:
  // The keys must be known here, since the backend takes them when it is built. The console comes
  // before the handler, whose constructor needs it.
  void start(std::vector<int> keys) {
    auto backend = std::make_unique<KeyScriptBackend>(std::move(keys));
    backend_ = backend.get();
    console_ = std::make_unique<Console>(std::move(backend));
    set_active_console(console_.get());
    handler_ = std::make_unique<DefaultErrorHandler>(*console_);
    previous_ = set_error_handler(handler_.get());
  }
  void TearDown() override {
    set_error_handler(previous_);
    set_active_console(nullptr);
  }

  KeyScriptBackend* backend_ = nullptr;
  std::unique_ptr<Console> console_;
  std::unique_ptr<DefaultErrorHandler> handler_;
  ErrorHandler* previous_ = nullptr;
};

// The three flags go into can_retry, can_substitute and can_default, in that order.
struct SilentCase {
  const char* what;
  int generic_code;
  int os_code;
  bool retry, substitute, fallback;
  Answer expected;
};

// Three of the records carry just one flag and get the answer that fits it: a zero divisor, with
// only can_substitute, gets Default. The open error allows both retry and default, and OS code 32
// settles it as Default.
TEST_F(HandlerTest, SilentRulesShowNoBox) {
  const SilentCase cases[] = {
      {"zero divisor", generic::kDivisionByZero, 0, false, true, false, Answer::Default},
      {"lock failure", generic::kLockFailure, 0, true, false, false, Answer::Retry},
      {"open of a file in use", generic::kOpen, 32, true, false, true, Answer::Default},
      {"append lock", generic::kLockTimeout, 0, false, false, true, Answer::Default},
  };
  for (const auto& c : cases) {
    start({'q'});  // a box would take this key
    ErrorRecord r;
    r.generic_code = c.generic_code;
    r.os_code = c.os_code;
    r.can_retry = c.retry;
    r.can_substitute = c.substitute;
    r.can_default = c.fallback;
    EXPECT_EQ(raise_error(r), c.expected) << c.what;
    // The 'q' must still be unread, which shows that no box waited for a key.
    EXPECT_FALSE(backend_->script_done()) << c.what;
    EXPECT_EQ(backend_->error_bytes, "") << c.what;
  }
}

// The same generic code as the silent open error, but with the OS code for a missing file, so the
// box appears and 'd' picks Default by its first letter.
TEST_F(HandlerTest, OpenErrorOtherThanInUseAsks) {
  start({'d'});
  ErrorRecord r = missing_input();
  EXPECT_EQ(raise_error(r), Answer::Default);
  EXPECT_TRUE(backend_->script_done());
}

TEST_F(HandlerTest, BoxShowsMessageAndOsLineAndIsShownAgainAfterEsc) {
  start({key::kEsc, key::kEsc, 'r'});
  ErrorRecord r = missing_input();
  EXPECT_EQ(raise_error(r), Answer::Retry);
  EXPECT_TRUE(backend_->script_done());
  ASSERT_EQ(backend_->screens_at_key.size(), 3u);
  // Lines are centred on 80 columns: the message has 36 characters and starts at (80 - 36) / 2 =
  // 22; the OS line has 13 and starts at 34, next to the exact 33.5.
  for (const auto& screen : backend_->screens_at_key) {  // the box each time
    EXPECT_EQ(screen[kFirstLineRow].substr(22, 36), "Error SDF/1001  Open error: TEXT.txt");
    EXPECT_EQ(screen[kSecondLineRow].substr(34, 13), "(DOS Error 2)");
    EXPECT_EQ(screen[kChoicesRow].substr(27, 25), " Quit    Retry    Default");
  }
  EXPECT_EQ(backend_->error_bytes, "");
}

TEST_F(HandlerTest, DefaultWithoutRetry) {
  // The box opens with Quit selected, so one step right reaches Default and Enter takes it.
  start({'r', key::kRight, key::kEnter});  // 'r' matches nothing offered
  ErrorRecord r;
  r.generic_code = generic::kDataWidth;
  r.subsystem = "DBFNTX";
  r.sub_code = 1021;
  r.operation = "NR";
  r.can_default = true;
  EXPECT_EQ(raise_error(r), Answer::Default);
  const auto& screen = backend_->screens_at_key.front();
  // This record sets no OS code, so the box can stand at another height than the one the row
  // constants describe; the row above is searched as well.
  std::string choices = screen[kChoicesRow - 1] + screen[kChoicesRow];
  EXPECT_NE(choices.find(" Quit    Default "), std::string::npos);
  EXPECT_EQ(choices.find("Retry"), std::string::npos);
}

TEST_F(HandlerTest, QuitOnlyWhenNeitherRetryNorDefault) {
  // The first three keys must leave the box open, since 'r' and 'd' name choices not offered and
  // Esc gives no answer; Enter then takes Quit.
  start({'r', 'd', key::kEsc, key::kEnter});
  ErrorRecord r;
  r.generic_code = generic::kWorkareaNotInUse;
  r.subsystem = "DBCMD";
  r.sub_code = 2001;
  r.operation = "DBAPPEND";
  StepGuard main_step("MAIN");
  StepGuard command("DBAPPEND");
  // The innermost step comes first: chain[0] is DBAPPEND and chain[1] is MAIN, the order of the
  // report's lines. Positions are read from the chain so that the expected text needs no fixed
  // numbers.
  const std::vector<CallStep> chain = call_chain();
  try {
    raise_error(r);
    FAIL() << "Quit must end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_TRUE(end.run_closing);
  }
  EXPECT_TRUE(backend_->script_done());
  for (const auto& screen : backend_->screens_at_key) {
    std::string all;
    for (const auto& row : screen) all += row;
    EXPECT_NE(all.find(" Quit "), std::string::npos);
    EXPECT_EQ(all.find("Retry"), std::string::npos);
    EXPECT_EQ(all.find("Default"), std::string::npos);
  }
  EXPECT_EQ(backend_->error_bytes,
            "\r\nError DBCMD/2001  Workarea not in use: DBAPPEND"
            "\r\nCalled from DBAPPEND(" + std::to_string(chain[0].position) + ")  "
            "\r\nCalled from MAIN(" + std::to_string(chain[1].position) + ")  ");
}

TEST_F(HandlerTest, QuitWritesTheReportWithTheOsLine) {
  start({'q'});
  ErrorRecord r = missing_input();
  StepGuard main_step("MAIN");
  EXPECT_THROW(raise_error(r), ProgramEnd);
  // 54 is the length of the first line with both its line ends: 2 + 36 for the message + 1 blank +
  // 13 for the OS text + 2.
  EXPECT_EQ(backend_->error_bytes.substr(0, 54),
            "\r\nError SDF/1001  Open error: TEXT.txt (DOS Error 2)\r\n");
  EXPECT_EQ(backend_->error_bytes, error_report(r, {{"MAIN", call_chain()[0].position}}));
}

// The first error shows box 1, whose key wait raises the second error, and so on down to box 8,
// whose key wait raises the ninth. That one shows no box: its ProgramEnd passes up through all the
// waiting handlers to the catch below. Unlike Quit, it asks for no closing, and the report has no
// call steps.
TEST_F(HandlerTest, NinthNestedHandlerIsUnrecoverable) {
  start(std::vector<int>(20, key::kEsc));
  int raised = 0;
  // Each box raises a further error from inside the handler while it waits.
  backend_->on_key = [&raised](int) {
    ErrorRecord nested = missing_input();
    ++raised;
    raise_error(nested);
  };
  ErrorRecord r = missing_input();
  try {
    raise_error(r);
    FAIL() << "the ninth handler must end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_FALSE(end.run_closing);
  }
  EXPECT_EQ(raised, 8);  // eight boxes were shown, the ninth error ended it
  EXPECT_EQ(backend_->error_bytes,
            "\r\nUnrecoverable error 9003: Too many recursive error handler calls\r\n");
}

// The order is fixed as Quit, Retry, Default, whichever flag was set first: Retry, added last
// here, still lands in the middle. Quit needs no flag.
TEST(HandlerChoices, FollowTheRecordsFlags) {
  ErrorRecord r;
  EXPECT_EQ(offered_choices(r), std::vector<Choice>{Choice::Quit});
  r.can_default = true;
  EXPECT_EQ(offered_choices(r), (std::vector<Choice>{Choice::Quit, Choice::Default}));
  r.can_retry = true;
  EXPECT_EQ(offered_choices(r), (std::vector<Choice>{Choice::Quit, Choice::Retry, Choice::Default}));
}

}  // namespace
}  // namespace wrdfrq
