// The table store's fixture for tests that create indexes: no build is
// remembered from an earlier test, so what a creation does depends only on
// the test's own files.
#pragma once

#include "index/remembered_builds.h"
#include "tables/store_fixture.h"

namespace wrdfrq::testing {

class IndexedStoreTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ntx::remembered_builds().forget_all();
  }
};

}  // namespace wrdfrq::testing
