/*
 * Runs small hand-built op images through the task loop and checks what is left in registers,
 * stacks and cell records. Test handlers replace some command rows: they record the calling task
 * and its arguments, then set the status word that tells the loop to go on, repeat, jump, yield or
 * stop. SCRrunTasks runs one frame, the main task first and then the cell tasks, and returns 1
 * when the program is to end. A task keeps its position between frames, so many tests call it
 * twice. The recording lists are global and are cleared for each setup.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "game/adventure/pages.h"
#include "app/window.h"
#include "script/command_table.h"
#include "shared/registers.h"
#include "script/vm/flow.h"
#include "script/vm/vm.h"
#include "support/script_image.h"

namespace {

// Rows whose handlers the tests replace (their own handlers do nothing yet).
const int Yield = TESTcommand("DebugT");
const int Probe = TESTcommand("Write");
const int Wait = TESTcommand("Wait");

// Command rows the images use by number. TInt(5) followed by At gives the value of register 5,
// worked out by a command while the script runs.
constexpr int Plus = 19, Assign = 34, End = 3, At = 15, Times = 16;

std::vector<int> Seen;          // task id per probe run
std::vector<int> SeenCount;     // frame count per probe run
std::vector<int32_t> SeenArg;   // first argument (or -77)
uint32_t ProbeStatus;           // status the probe sets
int ProbeRepeats;               // runs left with ProbeStatus before it yields

void yieldHandler(ArgFrame*) { ExecStatus = ExecYield; }
// Records who ran and with what, and counts the runs in local register 0 of the current task. When
// no repeats are left the status is not touched, so the task goes on with the next op.
void probeHandler(ArgFrame* f) {
  // Stays -77 if the command has no argument to read, which tells a missing argument from a zero.
  int32_t a = -77;
  SCRgetInt(f, &a);
  Seen.push_back(CurrentTaskId);
  SeenCount.push_back(f->count);
  SeenArg.push_back(a);
  SCRsetLocal(0, SCRgetLocal(0) + 1);
  if (ProbeRepeats > 0) {
    --ProbeRepeats;
    ExecStatus = ProbeStatus;
  }
}

// Ends the frame and continues at the first op of the module.
const int Restart = TESTcommand("DebugPrintf");
// The jump alone would run the same op again within the frame; the added yield ends the frame
// first. An image with just this op therefore keeps a task alive without end.
void restartHandler(ArgFrame*) {
  JumpTarget = TPos(0);
  ExecStatus = ExecJump | ExecYield;
}
TestImage idleImage() {
  TestImage img;
  img.ops = {TCmd(Restart)};
  return img;
}

class VmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TESTresetScript();
    SCRoverrideHandler(Yield, yieldHandler);
    SCRoverrideHandler(Probe, probeHandler);
    SCRoverrideHandler(Restart, restartHandler);
    Seen.clear();
    SeenCount.clear();
    SeenArg.clear();
    ProbeStatus = 0;
    ProbeRepeats = 0;
  }
  // The replay settings are put back here because a test changes them and they are global.
  void TearDown() override {
    TESTendScript();
    PlayModeFlags = 0;
    ReplayTask = -1;
  }
  // Returns the module slot, which a test needs as CurrentModule to start cell tasks in the same
  // code.
  int startMain(const TestImage& img) {
    const int slot = TESTinstallModule("main.zjs", img);
    EXPECT_EQ(SCRstartMain("main.zjs"), 1);
    return slot;
  }
};


TEST_F(VmTest, AssignmentExampleAndFrames) {
  TestImage img;
  // Computes register 7 = register 5 + 2. The count in TCmd(Plus, 1) covers the right operand
  // only; the left one is taken from below it on the stack.
  img.ops = {TRef(7), TRef(5), TInt(2), TCmd(Plus, 1), TCmd(Assign, 1), TCmd(End), TCmd(Yield), TCmd(Probe)};
  REGset(5, 40);
  startMain(img);
  EXPECT_EQ(CellTable[MainTaskId]->taskPosition, TPos(0));
  EXPECT_EQ(SCRrunTasks(), 0);
  EXPECT_EQ(REGget(7), 42);
  EXPECT_EQ(ValueStack.count, 0);
  // The yield is op 6, so the task is parked behind it, at the probe.
  EXPECT_EQ(CellTable[MainTaskId]->taskPosition, TPos(7));
  EXPECT_TRUE(Seen.empty());
  // The next frame runs the probe and then falls off the end of the code.
  EXPECT_EQ(SCRrunTasks(), 1);
  EXPECT_EQ(Seen.size(), 1u);
}

TEST_F(VmTest, MainStartsAtTheFirstLabel) {
  TestImage img;
  img.pool = std::string("L\0", 2);
  // The label points to op 2, so the probe at op 0 must not run.
  img.labels = {{0, 0, 0, TOff(2)}};
  img.ops = {TCmd(Probe), TCmd(Yield), TCmd(Yield)};
  startMain(img);
  EXPECT_EQ(CellTable[MainTaskId]->taskPosition, TPos(2));
  EXPECT_STREQ(CellTable[MainTaskId]->taskModuleName, "main");
  EXPECT_EQ(SCRrunTasks(), 0);
  EXPECT_TRUE(Seen.empty());
}

// Cells run in the order they were started, 7, 3, 9, and not by number. In the first frame the
// main task runs ops 0 and 1 and the cells ops 2 and 3; in the second each goes on two ops
// further, so four tasks make 8 probe runs.
TEST_F(VmTest, CellTasksRunAfterMainInListOrderWithOwnLocals) {
  TestImage img;
  img.ops = {TCmd(Probe), TCmd(Yield), TCmd(Probe), TCmd(Yield), TCmd(Probe), TCmd(Yield)};
  const int slot = startMain(img);
  // Has to be set before the starts, since a started cell takes its code from the current module.
  CurrentModule = slot;
  for (int c : {7, 3, 9}) {
    CELLcreate(c);
    CELLstartScript(c, "main", TPos(2));
  }
  EXPECT_EQ(SCRrunTasks(), 0);
  EXPECT_EQ(Seen, (std::vector<int>{MainTaskId, 7, 3, 9}));
  EXPECT_EQ(SCRrunTasks(), 0);
  EXPECT_EQ(Seen.size(), 8u);
  EXPECT_EQ(LocalRegisters[MainTaskId][0], 2);
  for (int c : {7, 3, 9}) EXPECT_EQ(LocalRegisters[c][0], 2);
  EXPECT_EQ(LocalRegisters[4][0], 0);
}

// Each case gives the probe a status for some runs and counts the probe runs in two frames. SetUp
// and TearDown are called by hand so that no case inherits tasks or counters.
TEST_F(VmTest, StatusWordContract) {
  struct Case {
    const char* what;
    uint32_t status;
    int repeats;
    int runsFirstFrame;
    int runsSecondFrame;
  };
  // The probe is preceded by one operand; it yields after its repeats.
  const Case cases[] = {
      {"0x201 re-runs next frame", ExecRepeatNextFrame, 1, 1, 2},
      {"0x200 re-runs at once", ExecRepeat, 2, 3, 0},
      {"0x100 without a target restarts the group", ExecJump, 1, 2, 0},
      {"0x02 does not stop", 0x02, 1, 2, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    TestImage img;
    img.ops = {TRef(9), TCmd(Probe, 1), TRef(9), TCmd(Probe, 1), TCmd(Yield), TCmd(Yield)};
    // For these two the second probe becomes a yield, so that the first frame counts only repeats
    // of the first probe: 2 repeats and a final run make 3.
    if (c.status == ExecJump || c.status == ExecRepeat) img.ops[3] = TCmd(Yield);
    startMain(img);
    REGset(9, 1);
    ProbeStatus = c.status;
    ProbeRepeats = c.repeats;
    EXPECT_EQ(SCRrunTasks(), 0) << c.what;
    EXPECT_EQ(static_cast<int>(Seen.size()), c.runsFirstFrame) << c.what;
    for (int n : SeenCount) EXPECT_EQ(n, 1) << c.what;  // the operand was pushed again
    // Changed between the frames, so a repeated command that kept its old argument would still
    // report 1.
    REGset(9, 2);
    const size_t before = Seen.size();
    EXPECT_EQ(SCRrunTasks(), 0) << c.what;
    EXPECT_EQ(static_cast<int>(Seen.size() - before), c.runsSecondFrame) << c.what;
    if (c.status == ExecRepeatNextFrame) {
      EXPECT_EQ(SeenArg.back(), 2) << "arguments are evaluated again";
    }
    TearDown();
  }
}

TEST_F(VmTest, WaitingCommandWithARunTimeProduct) {
  // Probe @5 * 2: the product comes from a command, so a re-run from the group
  // start finds no argument and keeps the default.
  TestImage img;
  // Register 5 holds 21, so At leaves 21 and Times 42. Each command closes the group before it, so
  // the group of the probe is the probe alone.
  img.ops = {TInt(5), TCmd(At, 1), TInt(2), TCmd(Times, 1), TCmd(Probe, 1), TCmd(Yield)};
  REGset(5, 21);
  startMain(img);
  ProbeStatus = ExecRepeatNextFrame;
  ProbeRepeats = 1;
  EXPECT_EQ(SCRrunTasks(), 0);
  EXPECT_EQ(SCRrunTasks(), 0);
  ASSERT_EQ(SeenArg.size(), 2u);
  EXPECT_EQ(SeenArg[0], 42);
  EXPECT_EQ(SeenArg[1], -77);
  EXPECT_EQ(SeenCount[1], 0);
}

// Takes the running task off the list and says so through the status, since its place may now
// belong to the next task.
void stopSelf(ArgFrame*) {
  CELLstopScript(CurrentTaskId);
  ExecStatus = ExecTaskStopped;
}
void stopAll(ArgFrame*) { ExecStatus = ExecStopAll; }
// Only yields, so the loop itself has to notice that the cell record is gone and must not store a
// position in it.
void deleteSelf(ArgFrame*) {
  CELLdelete(CurrentTaskId);
  ExecStatus = ExecYield;
}

// Tasks leave the list while the loop walks over it. Cell 1 stops itself and cell 3 deletes
// itself, yet cells 2 and 4 behind them must each run once in that frame.
TEST_F(VmTest, StoppedAndDeletedTasks) {
  const int Stop = TESTcommand("DebugS");  // starred rows: free for test handlers
  const int Halt = TESTcommand("DebugW");
  const int Erase = TESTcommand("DebugV");
  SCRoverrideHandler(Stop, stopSelf);
  SCRoverrideHandler(Halt, stopAll);
  SCRoverrideHandler(Erase, deleteSelf);
  TestImage img;
  img.ops = {TCmd(Yield), TCmd(Stop), TCmd(Probe), TCmd(Yield), TCmd(Erase), TCmd(Halt), TCmd(Probe), TCmd(Yield)};
  startMain(idleImage());
  // The cells run this image while the main task idles in another one. The name passed to the
  // starts below differs, so the slot in CurrentModule decides which code runs.
  CurrentModule = TESTinstallModule("cells", img);
  for (int c : {1, 2, 3, 4}) CELLcreate(c);
  CELLstartScript(1, "main", TPos(1));  // stops itself
  CELLstartScript(2, "main", TPos(2));
  CELLstartScript(3, "main", TPos(4));  // deletes its own cell
  CELLstartScript(4, "main", TPos(6));
  EXPECT_EQ(SCRrunTasks(), 0);
  EXPECT_EQ(Seen, (std::vector<int>{2, 4}));
  EXPECT_EQ(ActiveTaskCount, 2);
  EXPECT_EQ(CellTable[1]->taskPosition, 0u);
  EXPECT_EQ(CellTable[3], nullptr);
  EXPECT_EQ(CellTable[2]->taskPosition, TPos(4));
  // Cell 4 reaches the stop-all command next.
  Seen.clear();
  // A restart keeps cell 4 behind cell 2 in the list, so the delete in cell 2 still happens before
  // everything stops.
  CELLstartScript(4, "main", TPos(5));
  EXPECT_EQ(SCRrunTasks(), 1);
  EXPECT_EQ(CellTable[2], nullptr);  // cell 2 went on into the delete
  EXPECT_EQ(ActiveTaskCount, 1);

  // 0x40 from the main task ends the program.
  CELLstopScript(-1);
  CellTable[MainTaskId]->taskModule = CurrentModule;
  CellTable[MainTaskId]->taskPosition = TPos(1);
  EXPECT_EQ(SCRrunTasks(), 1);
  // So do disabled scripts.
  CellTable[MainTaskId]->taskPosition = TPos(0);
  // The op at this position is a plain yield, so the result 1 comes from the flag and not from the
  // script.
  ScriptsEnabled = 0;
  EXPECT_EQ(SCRrunTasks(), 1);
}

TEST_F(VmTest, PushesBeyond256AreDropped) {
  TestImage img;
  for (int i = 0; i < 300; ++i) img.ops.push_back(TInt(i));
  img.ops.push_back(TCmd(Yield));
  startMain(img);
  EXPECT_EQ(SCRrunTasks(), 0);
  // The stack keeps the first 256 values, 0 to 255, and the last 44 are lost without ending the
  // task.
  EXPECT_EQ(ValueStack.count, 256);
  EXPECT_EQ(static_cast<int32_t>(ValueStack.entries[255].value), 255);
}

// The guard needs both the flag 0x2 and the current task as the replay task; either one alone is
// not enough.
TEST_F(VmTest, ReplayGuard) {
  CurrentTaskId = MainTaskId;
  EXPECT_FALSE(SCRreplayGuard());
  PlayModeFlags = 0x2;
  ReplayTask = 5;
  EXPECT_FALSE(SCRreplayGuard());
  ReplayTask = MainTaskId;
  EXPECT_TRUE(SCRreplayGuard());
}

void strProbe(ArgFrame* f) {
  char buf[16];
  // Filled without a terminator, so a call that writes nothing would report 16, a length the test
  // does not accept.
  std::memset(buf, 'x', sizeof buf);
  SCRgetStr(f, buf, sizeof buf);
  SeenArg.push_back(static_cast<int32_t>(strnlen(buf, sizeof buf)));
  ExecStatus = ExecYield;
}

// Runs each bad image twice. As the main task it either ends the program or goes on, as mainResult
// says; as a cell task the same image may stop only that cell.
TEST_F(VmTest, MalformedImages) {
  const int StrProbe = TESTcommand("DebugS");
  SCRoverrideHandler(StrProbe, strProbe);
  struct Case {
    const char* what;
    std::vector<ScriptOp> ops;
    uint32_t start;
    int mainResult;  // SCRrunTasks of the first frame
  };
  std::vector<ScriptOp> many(300, TInt(1));
  many.push_back(TCmd(Yield));
  const Case cases[] = {
      {"index 414", {TCmd(414)}, TPos(0), 1},
      {"index 0x7FFF", {TCmd(0x7FFF)}, TPos(0), 1},
      {"count 255 and a left operand", {TInt(1), TInt(2), TCmd(Plus, 255), TCmd(Yield)}, TPos(0), 0},
      {"count 10 after 2 operands", {TInt(1), TInt(2), TCmd(Probe, 10), TCmd(Yield)}, TPos(0), 0},
      {"operands to the end", {TInt(1), TInt(2)}, TPos(0), 1},
      {"misaligned", {TCmd(Yield), TCmd(Yield)}, 3, 1},
      {"outside", {TCmd(Yield)}, TPos(5), 1},
      {"position 0", {TCmd(Yield)}, 0, 1},
      {"last statement no jump", {TCmd(End)}, TPos(0), 1},
      {"ref 5000", {TRef(5000), TInt(3), TCmd(Assign, 1), TRef(5000), TCmd(Probe, 1), TCmd(Yield)}, TPos(0), 0},
      {"ref -1", {TRef(-1), TInt(3), TCmd(Assign, 1), TRef(-1), TCmd(Probe, 1), TCmd(Yield)}, TPos(0), 0},
      {"ref INT_MIN", {TRef(INT_MIN), TInt(3), TCmd(Assign, 1), TInt(INT_MIN), TCmd(At, 1), TCmd(Probe, 1), TCmd(Yield)},
       TPos(0), 0},
      {"local 64", {TLocal(64), TInt(3), TCmd(Assign, 1), TLocal(64), TCmd(Probe, 1), TInt(64), TCmd(14, 1), TCmd(Yield)},
       TPos(0), 0},
      {"string past the pool", {TStr(1000), TCmd(StrProbe, 1)}, TPos(0), 0},
      {"register string at 4998", {TInt(4998), TCmd(StrProbe, 1)}, TPos(0), 0},
      {"300 operands", many, TPos(0), 0},
  };
  for (const Case& c : cases) {
    SetUp();
    SCRoverrideHandler(StrProbe, strProbe);
    // Fills the last two registers, so a string read from 4998 has no terminator and must end
    // after 8 bytes.
    std::memset(&RegisterFile[4998], 'A', 8);
    TestImage img;
    img.pool = std::string("ab\0\0\0\0\0\0", 8);
    img.ops = c.ops;
    startMain(img);
    // Set after the start, which has already placed the task at the beginning, so that misaligned
    // and outside positions reach the loop.
    CellTable[MainTaskId]->taskPosition = c.start;
    EXPECT_EQ(SCRrunTasks(), c.mainResult) << c.what;
    EXPECT_GE(ValueStack.count, 0) << c.what;
    EXPECT_LE(ValueStack.count, 256) << c.what;
    // Only operands of the images, the two string lengths and the default may appear; another
    // value would mean a read outside the stack, the pool or the registers.
    for (int32_t a : SeenArg) EXPECT_TRUE(a == 0 || a == 1 || a == 2 || a == 8 || a == -77) << c.what << " " << a;
    if (std::string(c.what) == "register string at 4998") {
      EXPECT_EQ(SeenArg.back(), 8);  // stops at the end of the register file
    }

    // The same image as a cell task: the task is stopped and the main task goes on.
    SetUp();
    SCRoverrideHandler(StrProbe, strProbe);
    startMain(idleImage());
    CurrentModule = TESTinstallModule("cell", img);
    CELLcreate(8);
    CELLstartScript(8, "cell", c.start);
    EXPECT_EQ(SCRrunTasks(), 0) << c.what;
    // Where the main task would have ended the program, the cell is off the list; otherwise it is
    // still there.
    EXPECT_EQ(ActiveTaskCount, c.mainResult ? 0 : 1) << c.what;
    TearDown();
  }
  // Writes through references such as -1 or 5000 must be dropped and not land in register 0.
  EXPECT_EQ(RegisterFile[0], 0);
}

}  // namespace
