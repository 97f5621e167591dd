// A test that cannot run because a Debian package is missing: skipped on a
// developer's machine (and listed at the end of make test), but failed under
// CI (CI=true), where everything of tools/packages.txt is installed and a skip
// would hide a test that never ran.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace wrdfrq::testing {

inline bool under_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace wrdfrq::testing

// Returns from the calling test (or SetUp) either way.
#define WRDFRQ_SKIP_WITHOUT_PACKAGE(package, what)                                         \
  do {                                                                                   \
    if (::wrdfrq::testing::under_ci())                                                   \
      GTEST_FAIL() << what << " (under CI every package is there: apt-get install " << package \
                   << ")";                                                               \
    GTEST_SKIP() << what << " (package " << package << ")";                              \
  } while (false)
