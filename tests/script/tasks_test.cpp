/*
 * Exercises the list of running cell tasks: starting, restarting, stopping and deleting, together
 * with the call stacks that go with it. A task's place in the list is also the number of its call
 * stack, so removing one task has to move the stacks of those behind it. The main task is outside
 * the list and has stack 50 for itself. Most checks therefore compare the list, the stacks and the
 * cell records after each step.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "script/vm/vm.h"
#include "support/script_image.h"

namespace {

class TaskTest : public ::testing::Test {
 protected:
  void SetUp() override { TESTresetScript(); }
  void TearDown() override { TESTendScript(); }
  // Gives a call stack a depth and a module name made from its number, so that after a shift the
  // test can tell which stack was moved.
  static void mark(int stack, int depth) {
    CallDepths[stack] = depth;
    std::snprintf(CallStacks[stack][0].module, 32, "m%d", stack);
  }
};

TEST_F(TaskTest, CreateDefaultsAndDelete) {
  CellRecord* c = CELLcreate(5);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->dstSurface, 1001);
  EXPECT_EQ(c->groupA, 0xFFFFFFFFu);
  EXPECT_EQ(c->drawFlags, 0x10003u);
  EXPECT_EQ(c->zoomY, 1.0f);
  EXPECT_EQ(c->colourKey, 0xFFFFFFu);
  EXPECT_EQ(c->alpha, 255);
  EXPECT_EQ(CELLcreate(1501), nullptr);
  EXPECT_EQ(CELLcreate(-1), nullptr);
  CELLstartScript(5, "mod", TPos(3));
  EXPECT_EQ(ActiveTaskCount, 1);
  CELLdelete(5);
  // Deleting a cell also takes its task off the list, so no entry is left that points to a missing
  // record.
  EXPECT_EQ(CellTable[5], nullptr);
  EXPECT_EQ(ActiveTaskCount, 0);
  EXPECT_EQ(CELLdelete(5), 0);
  EXPECT_EQ(CELLdelete(9999), 0);
}

TEST_F(TaskTest, StartAppendsRestartKeepsPlaceStopShifts) {
  // A start stores the current module in the cell, so this value must turn up in taskModule below.
  CurrentModule = -4;
  for (int c : {10, 11, 12}) CELLcreate(c);
  mark(0, 3);
  CELLstartScript(10, "a", TPos(1));
  EXPECT_EQ(CallDepths[0], 0);  // cleared on entry
  CELLstartScript(11, "b", TPos(2));
  CELLstartScript(12, "c", TPos(3));
  EXPECT_EQ(ActiveTaskCount, 3);
  EXPECT_EQ(CellTable[11]->taskModule, -4);
  EXPECT_STREQ(CellTable[11]->taskModuleName, "b");
  mark(1, 2);
  mark(2, 5);
  mark(50, 7);
  CELLstartScript(11, "b2", TPos(9));  // restart: same place, empty stack
  EXPECT_EQ(ActiveTaskList[1], 11);
  EXPECT_EQ(CallDepths[1], 0);
  EXPECT_EQ(CellTable[11]->taskPosition, TPos(9));
  mark(1, 2);
  CELLstopScript(11);
  EXPECT_EQ(ActiveTaskCount, 2);
  EXPECT_EQ(ActiveTaskList[1], 12);
  // Cell 12 moved from place 2 to place 1 and took its stack along: depth 5 and the name m2.
  EXPECT_EQ(CallDepths[1], 5);
  EXPECT_STREQ(CallStacks[1][0].module, "m2");
  EXPECT_EQ(CellTable[11]->taskPosition, 0u);
  EXPECT_EQ(CellTable[11]->taskModule, 0);
  EXPECT_EQ(SCRtaskStack(12), 1);
  EXPECT_EQ(SCRtaskStack(MainTaskId), 50);
  CellTable[MainTaskId]->taskPosition = TPos(4);
  // -1 stops the cell tasks together but leaves the position and the stack of the main task alone.
  CELLstopScript(-1);
  EXPECT_EQ(ActiveTaskCount, 0);
  EXPECT_EQ(CellTable[MainTaskId]->taskPosition, TPos(4));
  EXPECT_EQ(CallDepths[50], 7);
  CELLstartScript(77, "missing", TPos(1));  // no record: nothing
  EXPECT_EQ(ActiveTaskCount, 0);
}

// The list takes 50 tasks. Cell 50 is the 51st, so it gets a record but no position.
TEST_F(TaskTest, FiftyFirstStartIsRefusedAndNamesAreCut) {
  for (int c = 0; c < 51; ++c) {
    CELLcreate(c);
    CELLstartScript(c, "a_rather_long_module_name_of_more_than_31_bytes", TPos(1));
  }
  EXPECT_EQ(ActiveTaskCount, 50);
  EXPECT_EQ(CellTable[50]->taskPosition, 0u);
  EXPECT_EQ(std::strlen(CellTable[0]->taskModuleName), 31u);
  mark(50, 4);
  CELLstartScript(3, "x", TPos(2));  // restart of a listed task still works
  // Stack 50 follows directly behind the last list place, so a restart with a full list must not
  // clear it.
  EXPECT_EQ(CallDepths[50], 4);
}

}  // namespace
