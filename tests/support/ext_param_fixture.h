// Test support for the effect-parameter store: every record free before and
// after each test.
#pragma once
#include <cstring>

#include "compositor/ext_params.h"
#include "support/engine_fixture.h"

class ExtParamStoreTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    clearStore();
  }
  void TearDown() override {
    clearStore();
    EngineTest::TearDown();
  }
  static void clearStore() {
    std::memset(ExtParamTable, 0, sizeof ExtParamTable);
    std::memset(ExtParamInUse, 0, sizeof ExtParamInUse);
  }
};
