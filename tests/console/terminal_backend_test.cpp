// The parts of the terminal backend that do not need a terminal.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "console/terminal_backend.h"

namespace wrdfrq {
namespace {

class LocaleVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleVariables, TheFirstSetVariableDecides) {
  EXPECT_TRUE(environment_uses_utf8());
  setenv("LANG", "de_DE.ISO-8859-1", 1);
  EXPECT_FALSE(environment_uses_utf8());
  setenv("LC_CTYPE", "en_US.utf8", 1);
  EXPECT_TRUE(environment_uses_utf8());
  setenv("LC_ALL", "C", 1);
  EXPECT_FALSE(environment_uses_utf8());
  setenv("LC_ALL", "", 1);  // empty counts as unset
  EXPECT_TRUE(environment_uses_utf8());
}

TEST(OpenConsoleBackend, PipedInputAndOutputGiveAn80By25Transcript) {
  // Under ctest neither standard input nor output is a terminal.
  if (isatty(0) || isatty(1)) GTEST_SKIP() << "runs with a terminal attached";
  int code = 0;
  std::string text;
  auto backend = open_console_backend(&code, &text);
  ASSERT_TRUE(backend) << text;
  EXPECT_EQ(backend->rows(), 25);
  EXPECT_EQ(backend->columns(), 80);
  EXPECT_TRUE(backend->transcript());
  EXPECT_EQ(backend->initial_cursor(), (std::pair<int, int>{0, 0}));
  backend->restore();
  backend->restore();
}

}  // namespace
}  // namespace wrdfrq
