// Jumps, calls, returns and the call stacks, over hand-assembled modules.
#include <gtest/gtest.h>

#include <cstring>

#include "script/registers.h"
#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "script/vm/vm.h"
#include "support/flow_fixture.h"

namespace {

using Strings = std::vector<std::string>;
// The text holds the word "label", not the name that was looked up, so the box list tells how many
// lookups failed but not which.
const std::string NotFound = "Label label not found.\n";


// RegSet reg, value
void mark(ScriptAsm& a, int reg, int value) { a.cmd("RegSet", {TInt(reg), TInt(value)}); }

// Registers serve as a trace. The value 99 marks code that a taken jump must skip, so registers
// 100 and 102 have to stay 0, while 1 marks a point that must be reached.
TEST_F(FlowTest, JumpIfOnAndMissingLabels) {
  ScriptAsm a;
  a.label("main").cmd("Jump", {a.s("b1")});
  mark(a, 100, 99);
  a.label("b1");
  mark(a, 101, 1);
  a.cmd("If", {TInt(0), a.s("skip")});
  a.cmd("If", {TInt(1), a.s("c1")});
  a.label("skip");
  mark(a, 102, 99);
  // On counts its labels from 0: index 1 picks "B", so register 103 ends as 2. An index past the
  // list, or a negative one, falls through to the next statement without a box.
  a.label("c1").cmd("On", {TInt(1), a.s("A"), a.s("B"), a.s("C")});
  a.label("A");
  mark(a, 103, 1);
  a.cmd("Jump", {a.s("after")});
  a.label("B");
  mark(a, 103, 2);
  a.cmd("Jump", {a.s("after")});
  a.label("C");
  mark(a, 103, 3);
  a.label("after");
  a.cmd("On", {TInt(3), a.s("A"), a.s("B"), a.s("C")});  // no label 3
  a.cmd("On", {TInt(-1), a.s("A")});
  a.cmd("On", {TInt(0), a.s("")});
  mark(a, 104, 1);
  // A jump to an unknown label shows a box and goes on with the next statement. Both bad jumps
  // therefore add one box each, and register 105 is still set.
  a.cmd("Jump", {a.s("missing")});
  a.cmd("Jump", {a.s("AFTER")});  // another case is another label
  mark(a, 105, 1);
  TESTidle(a);
  startMain(a);
  EXPECT_EQ(runFrames(2), 0);
  EXPECT_EQ(REGget(100), 0);
  EXPECT_EQ(REGget(101), 1);
  EXPECT_EQ(REGget(102), 0);
  EXPECT_EQ(REGget(103), 2);
  EXPECT_EQ(REGget(104), 1);
  EXPECT_EQ(REGget(105), 1);
  EXPECT_EQ(boxes(), (Strings{NotFound, NotFound}));
}

// One run passes through all the stack commands, and each subroutine leaves what it saw in its own
// registers. The order matters: the depths read by CallPop are right only if each earlier call has
// taken its frame off again.
TEST_F(FlowTest, CallReturnCallSubAndStackCommands) {
  ScriptAsm a;
  a.label("main");
  a.cmd("RegSet", {TInt(2100), TInt(11)});
  a.cmd("CallSub", {a.s("noargs")});
  // CallSub stores its values in consecutive registers before it enters the label: 100 := 7, 101
  // := 8. The subroutine copies the pair to 120 and 121, which shows that the values were there on
  // entry.
  a.cmd("CallSub", {a.s("sum"), TInt(100), TInt(7), TInt(8)});
  a.cmd("Call", {a.s("peek")});
  const int afterPeek = a.here();
  a.cmd("CallPush", {a.s("_system"), TInt(0)});  // position filled below
  // Index of the module name operand of CallPush; the position operand follows it at pushOp + 1.
  // The position of "pushed" is known only once the ops before it are laid down, hence the 0 until
  // then.
  const int pushOp = a.here() - 3;
  a.cmd("Return");
  mark(a, 199, 1);  // skipped: Return goes to "pushed"
  a.label("pushed");
  const int pushed = a.here();
  a.cmd("CallPush", {a.s("_system"), TInt(0)});
  a.cmd("CallPush", {a.s("_system"), TInt(0)});
  // Drops the two frames just pushed, so their position 0 is not returned to and the CallPop below
  // reads depth 0.
  a.cmd("ClrRet");
  a.cmd("CallPop", {TInt(0), TInt(150)});
  a.cmd("Call", {a.s("two")});
  a.label("afterTwo");
  a.cmd("GetLabel", {a.s("peek"), TInt(160), TInt(170)});
  a.cmd("GetLabel", {a.s("nope"), TInt(-1), TInt(171)});
  TESTidle(a);
  a.label("noargs");
  mark(a, 110, 1);
  a.cmd("Return");
  a.label("sum");
  a.cmd("RegCopy", {TInt(120), TInt(100), TInt(2)});
  a.cmd("Return");
  a.label("peek");
  const int peek = a.here();
  a.cmd("CallPop", {TInt(0), TInt(130)});
  a.cmd("CallPop", {TInt(-1), TInt(131), TInt(132), TInt(140)});
  a.cmd("Return");
  a.label("two");
  a.cmd("Call", {a.s("three")});
  a.cmd("Return");
  a.label("three");
  // Asking for 5 with only the frames of "two" and "three" on the stack empties it: the depth
  // becomes 0, and the name is still delivered. No frame is left for a Return, so the way back is
  // a Jump.
  a.cmd("CallPop", {TInt(5), TInt(151), TInt(152), TInt(156)});
  a.cmd("CallPop", {TInt(0), TInt(155)});
  a.cmd("Jump", {a.s("afterTwo")});
  // Frames hold a position one below that of the statement to resume at. The expected values for
  // CallPop and GetLabel subtract 1 for the same reason.
  a.image.ops[pushOp + 1] = TInt(static_cast<int32_t>(TPos(pushed) - 1));
  startMain(a);
  EXPECT_EQ(runFrames(2), 0);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(REGget(2100), 11);  // CallSub with only a label stores nothing
  EXPECT_EQ(REGget(110), 1);
  EXPECT_EQ(REGget(100), 7);
  EXPECT_EQ(REGget(101), 8);
  EXPECT_EQ(REGget(120), 7);
  EXPECT_EQ(REGget(121), 8);
  EXPECT_EQ(REGget(130), 1);  // CallPop 0: the depth
  EXPECT_EQ(REGget(131), 1);  // CallPop -1: depth, name and position of the top frame
  EXPECT_EQ(regText(132), "_system.zjs");
  EXPECT_EQ(REGget(140), static_cast<int32_t>(TPos(afterPeek) - 1));
  EXPECT_EQ(REGget(199), 0);
  EXPECT_EQ(REGget(150), 0);  // after ClrRet
  EXPECT_EQ(REGget(151), 0);  // CallPop 5 on two frames empties the stack
  EXPECT_EQ(regText(152), "_system.zjs");
  EXPECT_EQ(REGget(155), 0);
  EXPECT_EQ(regText(160), "_system.zjs");
  EXPECT_EQ(REGget(170), static_cast<int32_t>(TPos(peek) - 1));
  EXPECT_EQ(REGget(171), -1);
  EXPECT_EQ(CallDepths[OutsideListStack], 0);
}

// The stack holds 32 frames. The call after the 32nd ends the program with a box and leaves the
// depth at 32; a Return at depth 0 ends it too.
TEST_F(FlowTest, StackOverAndUnderEndTheProgram) {
  {
    ScriptAsm a;
    a.label("r").cmd("Call", {a.s("r")});
    startMain(a);
    EXPECT_EQ(runFrames(1), 1);
    EXPECT_EQ(CallDepths[OutsideListStack], 32);
    EXPECT_EQ(boxes(), Strings{"Call stack over.\n"});
  }
  // The second program needs an empty stack and a box list without the first one's message.
  SetUp();
  {
    ScriptAsm a;
    a.label("main").cmd("Return");
    startMain(a);
    EXPECT_EQ(runFrames(1), 1);
    EXPECT_EQ(boxes(), Strings{"Call stack under.\n"});
  }
}

// Unlike Call, these commands survive a full stack: each logs one line, makes no jump and lets the
// script go on. The arguments are stored before the depth is checked, so 100 to 102 are set
// although "x" does not run.
TEST_F(FlowTest, FullStackCallSubAndCallPushGoOn) {
  ScriptAsm a;
  a.label("main").cmd("CallSub", {a.s("x"), TInt(100), TInt(5), TInt(6)});
  a.cmd("ExtCallSub", {a.s("_system"), a.s("x"), TInt(102), TInt(7)});
  a.cmd("CallPush", {a.s("_system"), TInt(0)});
  mark(a, 110, 1);
  TESTidle(a);
  a.label("x");
  mark(a, 111, 1);
  startMain(a);
  // Fills the stack by its count alone. That is enough here, since no command in this script takes
  // a frame off.
  CallDepths[OutsideListStack] = 32;
  std::strcpy(CurrentFileName, "_system.zjs");
  EXPECT_EQ(runFrames(1), 0);
  EXPECT_EQ(REGget(100), 5);
  EXPECT_EQ(REGget(101), 6);
  EXPECT_EQ(REGget(102), 7);
  EXPECT_EQ(REGget(110), 1);
  EXPECT_EQ(REGget(111), 0);
  EXPECT_EQ(CallDepths[OutsideListStack], 32);
  EXPECT_EQ(log, (Strings{"CallSub stack overflow in [_system.zjs].\n", "ExtCallSub stack overflow in [_system.zjs].\n",
                          "CallPush stack overflow in [_system.zjs].\n"}));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(FlowTest, CellTaskUsesTheStackOfItsListIndex) {
  ScriptAsm a;
  a.label("main");
  TESTidle(a);
  a.label("cell").cmd("Call", {a.s("csub")});
  TESTidle(a);
  a.label("csub");
  a.cmd("CallPop", {TInt(0), TInt(120)});
  a.cmd("Wait", {TInt(2)});
  a.cmd("Return");
  const int slot = startMain(a);
  // Cell 9 is created first and gets stack 0, cell 7 gets stack 1: the place in the list counts,
  // not the cell number. The main task uses OutsideListStack.
  CELLcreate(9);
  CELLcreate(7);
  CurrentModule = slot;
  CELLstartScript(9, "_system", SCRfindLabel(slot, "idle", 0));
  CELLstartScript(7, "_system", SCRfindLabel(slot, "cell", 0));
  EXPECT_EQ(runFrames(1), 0);
  EXPECT_EQ(REGget(120), 1);
  EXPECT_EQ(CallDepths[1], 1);
  EXPECT_EQ(CallDepths[0], 0);
  EXPECT_EQ(CallDepths[OutsideListStack], 0);
  // Wait 2 held the cell inside "csub" with its frame on the stack; within these two frames it
  // returns and the depth drops to 0.
  EXPECT_EQ(runFrames(2), 0);
  EXPECT_EQ(CallDepths[1], 0);
  EXPECT_TRUE(boxes().empty());
}

// The Wait in "entry" stops the first frame inside the other module, where the saved caller can be
// checked. The second frame returns, calls "entry2" and jumps to "final" for good.
TEST_F(FlowTest, CallsAcrossModulesFollowTheFileName) {
  ScriptAsm sub;
  sub.label("entry");
  sub.cmd("RegSet", {TInt(200), TInt(1)});
  sub.cmd("Wait", {TInt(1)});
  sub.cmd("Return");
  sub.label("entry2");
  sub.cmd("RegCopy", {TInt(210), TInt(100), TInt(1)});
  sub.cmd("Return");
  sub.label("final");
  sub.cmd("RegSet", {TInt(220), TInt(1)});
  // None of these three leaves the module: each shows a box and goes on, and the failed ExtCall
  // leaves no frame behind, so the depth ends at 0.
  sub.cmd("ExtJump", {sub.s("nofile"), sub.s("x")});
  sub.cmd("ExtCall", {sub.s("nofile"), sub.s("x")});
  sub.cmd("ExtJump", {sub.s("_system"), sub.s("nolabel")});
  sub.cmd("RegSet", {TInt(221), TInt(1)});
  TESTidle(sub);
  sub.install("sub.zjs");
  ScriptAsm a;
  a.label("main").cmd("ExtCall", {a.s("sub"), a.s("entry")});
  a.cmd("RegSet", {TInt(201), TInt(1)});
  a.cmd("ExtCallSub", {a.s("sub"), a.s("entry2"), TInt(100), TInt(9)});
  a.cmd("ExtJump", {a.s("sub"), a.s("final")});
  startMain(a);
  EXPECT_EQ(runFrames(1), 0);
  EXPECT_EQ(REGget(200), 1);
  EXPECT_STREQ(CurrentFileName, "sub.zjs");
  EXPECT_EQ(CallDepths[OutsideListStack], 1);
  EXPECT_STREQ(CallStacks[OutsideListStack][0].module, "_system.zjs");
  EXPECT_EQ(runFrames(1), 0);
  EXPECT_EQ(REGget(201), 1);
  EXPECT_EQ(REGget(210), 9);
  EXPECT_EQ(REGget(220), 1);
  EXPECT_EQ(REGget(221), 1);
  // ExtJump keeps the name as the script wrote it, without the extension that ExtCall left in
  // place above.
  EXPECT_STREQ(CurrentFileName, "sub");
  EXPECT_STREQ(CellTable[MainTaskId]->taskModuleName, "sub");
  EXPECT_EQ(CallDepths[OutsideListStack], 0);
  EXPECT_EQ(boxes(), (Strings{"ExtLabel file not found.\n", "ExtLabel file not found.\n", NotFound}));
}

TEST_F(FlowTest, ReturnToAStaleOrUnloadableFrameGoesOn) {
  ScriptAsm a;
  a.label("main");
  a.cmd("Return");
  a.cmd("Return");
  a.cmd("Return");
  mark(a, 100, 1);
  TESTidle(a);
  startMain(a);
  // Return takes f[2] first, then f[1], then f[0]. Each bad frame is removed and logged, and the
  // script goes on after that Return, so three Returns reach the mark with depth 0.
  CallFrame* f = CallStacks[OutsideListStack];
  std::strcpy(f[0].module, "_system.zjs");
  f[0].position = 4;  // not a whole op
  std::strcpy(f[1].module, "gone.zjs");
  f[2] = CallFrame{"_system.zjs", 8 * 1000};  // past the op table
  CallDepths[OutsideListStack] = 3;
  EXPECT_EQ(runFrames(1), 0);
  EXPECT_EQ(REGget(100), 1);
  EXPECT_EQ(CallDepths[OutsideListStack], 0);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(FlowTest, LongModuleNamesAreCutInFrames) {
  const std::string longName(40, 'm');
  ScriptAsm sub;
  sub.label("e").cmd("Return");
  sub.install((longName + ".zjs").c_str());
  ScriptAsm a;
  // Return needs the caller's name, which is short, so the length of the called name must not
  // disturb the way back.
  a.label("main").cmd("ExtCall", {a.s(longName), a.s("e")});
  mark(a, 100, 1);
  TESTidle(a);
  startMain(a);
  EXPECT_EQ(runFrames(1), 0);
  // The frame names "_system.zjs"; the called module's 44-byte name went to CurrentFileName.
  EXPECT_EQ(REGget(100), 1);
  EXPECT_STREQ(CurrentFileName, "_system.zjs");
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
