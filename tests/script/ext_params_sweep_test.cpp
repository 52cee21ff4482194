// The effect-parameter sweep against the cell table.
#include <gtest/gtest.h>

#include "compositor/ext_params.h"
#include "script/vm/cells.h"
#include "support/app_fixture.h"
#include "support/ext_param_fixture.h"

namespace {

// Cells made by a test are gone after it.
class ExtParamTest : public ExtParamStoreTest {
 protected:
  void TearDown() override {
    for (int c = 0; c < CellCount; ++c) CELLdelete(c);
    ExtParamStoreTest::TearDown();
  }
};

TEST_F(ExtParamTest, SweepReleasesRecordsOfDeletedCells) {
  ASSERT_NE(CELLcreate(3), nullptr);
  ASSERT_NE(CELLcreate(0), nullptr);
  const int32_t a = DRAWallocExtParams(3), b = DRAWallocExtParams(8), c = DRAWallocExtParams(0);
  DRAWsetExtParam(b, 2, 31, 0);
  DRAWsweepExtParams();  // cell 8 does not exist
  EXPECT_EQ(DRAWallocExtParams(3), a);
  EXPECT_EQ(DRAWallocExtParams(0), c);
  EXPECT_FALSE(ExtParamInUse[b]);
  CELLdelete(3);
  // Deleting keeps the record until a sweep; the re-created cell finds it.
  ASSERT_NE(CELLcreate(3), nullptr);
  EXPECT_EQ(DRAWallocExtParams(3), a);
  CELLdelete(3);
  DRAWsweepExtParams();
  EXPECT_FALSE(ExtParamInUse[a]);
  EXPECT_TRUE(ExtParamInUse[c]);
  EXPECT_EQ(DRAWallocExtParams(40), a < b ? a : b);
  // A saved owner word outside the cell numbers is swept too.
  const int32_t d = DRAWallocExtParams(0x7FFFFFFF);
  ASSERT_NE(d, 0);
  DRAWsweepExtParams();
  EXPECT_FALSE(ExtParamInUse[d]);
}

}  // namespace
