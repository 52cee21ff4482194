// Labels, jumps, calls, call stacks, waits, loops, blocks, reserved and
// forced jumps and the utility commands, as scripts run through the harness.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/adventure/pages.h"
#include "shared/appinfo.h"
#include "shared/pacing.h"
#include "shared/cp932.h"
#include "script/commands/flow_support.h"
#include "script/modules.h"
#include "shared/registers.h"
#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "script/vm/vm.h"
#include "support/engine_fixture.h"
#include "support/script_harness.h"
#include "support/script_image.h"

namespace {

using Strings = std::vector<std::string>;
// The texts of the message boxes that failed jumps and calls show; tests compare the full list of
// boxes with them, so a surplus box fails too.
const std::string NotFound = "Label label not found.\n";
const std::string FileNotFound = "ExtLabel file not found.\n";
// Appended to most scripts so that the task has somewhere to stay: its wait of 1000 frames
// outlasts the few frames a test runs. A script that does not jump away simply falls into the
// label, and the program does not end.
const char* const Idle = ":idle\nWait 1000\nJump \"idle\"\n";

// Collects the texts in the order shown and checks on the way that each box carries the
// application title.
Strings boxTexts(const ScriptRunResult& r) {
  Strings out;
  for (const HeadlessBox& b : r.boxes) {
    EXPECT_EQ(b.caption, HOSTtoUtf8(APPtitle()));
    out.push_back(b.text);
  }
  return out;
}

// Strings lie in registers four bytes at a time, lowest byte first, up to the first zero byte.
// "keep" fills one register as 0x7065656B, and the zero that ends it is in the next register.
// Without a zero, reading stops at the last register.
std::string regText(const ScriptRunResult& r, int reg) {
  std::string s;
  for (int i = reg; i < RegisterCount; ++i) {
    const uint32_t v = static_cast<uint32_t>(r.reg(i));
    for (int k = 0; k < 4; ++k) {
      const char c = static_cast<char>((v >> (8 * k)) & 0xFF);
      if (c == 0) return s;
      s.push_back(c);
    }
  }
  return s;
}

ScriptRunResult run(const std::string& source, int frames = 2) { return TESTrunScript(source + Idle, frames); }

// Starts a cell task at a label of the main module.
void startCell(int cell, const char* label) {
  // The cell must exist before a script can be attached to it. CurrentModule is pointed at the
  // main task's module next, because the label is looked up there; both are only usable once the
  // main task has been started.
  CELLcreate(cell);
  CurrentModule = CellTable[MainTaskId]->taskModule;
  CELLstartScript(cell, "_system", SCRfindLabel(CurrentModule, label, 0));
}

TEST(FlowCommandsTest, JumpIfOnAndMissingLabels) {
  // On counts its labels from 0, so On 1 picks "B" and @103 becomes 2. An index beyond the list, a
  // negative one and an empty label go on with the next statement and show no box. Jump "AFTER"
  // fails because label names, unlike command names, distinguish case.
  ScriptRunResult r = run(R"(:main
Jump "b1"
@100 = 99
:b1
@101 = 1
If 0, "skip"
If 1, "c1"
:skip
@102 = 99
:c1
On 1, "A", "B", "C"
:A
@103 = 1
Jump "after"
:B
@103 = 2
Jump "after"
:C
@103 = 3
:after
On 3, "A", "B", "C"
On -1, "A"
On 0, ""
@104 = 1
Jump "missing"
Jump "AFTER"
@105 = 1
)");
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.endFrame, -1);
  EXPECT_EQ(r.reg(100), 0);
  EXPECT_EQ(r.reg(101), 1);
  EXPECT_EQ(r.reg(102), 0);
  EXPECT_EQ(r.reg(103), 2);
  EXPECT_EQ(r.reg(104), 1);
  EXPECT_EQ(r.reg(105), 1);  // both failed jumps went on
  EXPECT_EQ(boxTexts(r), (Strings{NotFound, NotFound}));
}

TEST(FlowCommandsTest, CallsReturnsAndStackCommands) {
  // CallPush followed by Return works as a jump to a computed position, here the one GetLabel
  // stored in @180. After that ClrRet empties the two pushed frames. In "three" CallPop empties
  // the stack as well, so the script leaves with a Jump; a Return would find no frame.
  ScriptRunResult r = run(R"(:main
@2100 = 11
CallSub "noargs"
CallSub "sum", 100, 7, 8
Call "peek"
:afterPeek
GetLabel "pushed", -1, 180
CallPush "_system", @180
Return
@199 = 1
:pushed
CallPush "_system.zjs", 0
CallPush "_system", 0
ClrRet
CallPop 0, 150
RegSetStr 190, 2, "keep"
@192 = 5
CallPop 1, 191, 190, 192
Call "two"
:afterTwo
GetLabel "peek", 160, 170
GetLabel "nope", -1, 171
GetLabel "afterPeek", -1, 172
Jump "idle"
:noargs
@110 = 1
Return
:sum
@120 = @100 + @101
Return
:peek
CallPop 0, 130
CallPop -1, 131, 132, 140
Return
:two
Call "three"
Return
:three
CallPop 5, 151, 152, 156
CallPop 0, 155
Jump "afterTwo"
)");
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_TRUE(r.boxes.empty());
  EXPECT_EQ(r.reg(2100), 11);  // a CallSub with only a label stores nothing
  EXPECT_EQ(r.reg(110), 1);
  EXPECT_EQ(r.reg(100), 7);
  EXPECT_EQ(r.reg(101), 8);
  EXPECT_EQ(r.reg(120), 15);
  EXPECT_EQ(r.reg(130), 1);  // CallPop 0: the depth
  EXPECT_EQ(r.reg(131), 1);  // CallPop -1: the top frame, kept
  EXPECT_EQ(regText(r, 132), "_system.zjs");
  EXPECT_EQ(r.reg(140) + 8, r.reg(172));  // returns behind the call op, before its ";"
  EXPECT_EQ(r.reg(199), 0);           // CallPush then Return went to "pushed"
  EXPECT_EQ(r.reg(150), 0);           // ClrRet
  EXPECT_EQ(r.reg(191), 0);           // a pop on an empty stack reports no frame
  // A pop on an empty stack writes only the count. The registers given for the name and the
  // position keep what the script put there before.
  EXPECT_EQ(regText(r, 190), "keep");
  EXPECT_EQ(r.reg(192), 5);
  EXPECT_EQ(r.reg(151), 0);           // CallPop 5 on two frames empties the stack
  EXPECT_EQ(regText(r, 152), "_system.zjs");
  EXPECT_EQ(r.reg(155), 0);
  EXPECT_EQ(regText(r, 160), "_system.zjs");
  EXPECT_GT(r.reg(170), 0);
  // Label positions are byte offsets and an op takes 8 bytes, so a found label gives a multiple of
  // 8. A label that does not exist gives -1 and, as the empty box list shows, no box.
  EXPECT_EQ(r.reg(170) % 8, 0);
  EXPECT_EQ(r.reg(171), -1);
}

TEST(FlowCommandsTest, DefaultBaseOfCallSub) {
  // The values go into consecutive registers from the given base: 4 into 2100 and 5 into 2101. A
  // base without values is accepted too, and @3 shows that both calls came back.
  ScriptRunResult r = run(":main\nCallSub \"s\", 2100\nCallSub \"s\", 2100, 4, 5\n@3 = 1\nJump \"idle\"\n:s\nReturn\n");
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(2100), 4);
  EXPECT_EQ(r.reg(2101), 5);
  EXPECT_EQ(r.reg(3), 1);
}

TEST(FlowCommandsTest, StackLimits) {
  // The 33rd Call shows the box, pushes nothing and ends the program in that frame.
  int depth = -1;
  ScriptRunOptions o;
  o.frames = 3;
  // The depth is sampled after each frame, so it ends up with the value of the last frame that
  // ran.
  o.afterFrame = [&](int) { depth = CallDepths[OutsideListStack]; };
  ScriptRunResult over = TESTrunScripts({{"_system.zjs", ":main\nWait 1\n:r\n@1 = @1 + 1\nCall \"r\"\n"}}, o);
  EXPECT_EQ(over.endFrame, 1);
  // The register is raised before each Call, so it counts the refused 33rd call too, while the
  // stack holds 32 frames.
  EXPECT_EQ(over.reg(1), 33);
  EXPECT_EQ(depth, 32);
  EXPECT_EQ(boxTexts(over), Strings{"Call stack over.\n"});

  // A Return with no frame is as final as an overflow: box, end of the program in that frame, and
  // the assignment behind it does not run.
  ScriptRunResult under = TESTrunScript(":main\nWait 1\nReturn\n@1 = 1\n", 3);
  EXPECT_EQ(under.endFrame, 1);
  EXPECT_EQ(under.reg(1), 0);
  EXPECT_EQ(boxTexts(under), Strings{"Call stack under.\n"});

  // On a full stack CallSub and ExtCallSub store their values, log and go on.
  ScriptRunResult full = run(R"(:main
:p
CallPush "_system", 0
Loop 32, "p"
CallSub "x", 100, 5, 6
ExtCallSub "_system", "x", 102, 7
CallPush "_system", 0
CallPop 0, 120
@110 = 1
Jump "idle"
:x
@111 = 1
Return
)");
  // The loop fills all 32 places. The arguments of both calls are stored although neither call
  // takes place, so @111 stays 0. The last CallPush changes nothing either: @120 still reads a
  // depth of 32.
  ASSERT_TRUE(full.started) << full.logText();
  EXPECT_EQ(full.endFrame, -1);
  EXPECT_EQ(full.reg(100), 5);
  EXPECT_EQ(full.reg(101), 6);
  EXPECT_EQ(full.reg(102), 7);
  EXPECT_EQ(full.reg(110), 1);
  EXPECT_EQ(full.reg(111), 0);
  EXPECT_EQ(full.reg(120), 32);
  EXPECT_TRUE(full.logged("CallSub stack overflow in [_system.zjs].\n")) << full.logText();
  EXPECT_TRUE(full.logged("ExtCallSub stack overflow in [_system.zjs].\n")) << full.logText();
  EXPECT_TRUE(full.boxes.empty());
}

TEST(FlowCommandsTest, CellTaskUsesTheStackOfItsListIndex) {
  std::vector<int> depths;
  ScriptRunOptions o;
  o.frames = 4;
  o.afterStart = [] {
    // Cell 9 is started first so that cell 7 lands at list index 1. That tells the list index
    // apart from the cell number: the calls of cell 7 must show up in stack 1.
    startCell(9, "idle");
    startCell(7, "cell");
  };
  o.afterFrame = [&](int) {
    depths.push_back(CallDepths[1]);
    depths.push_back(CallDepths[OutsideListStack]);
  };
  ScriptRunResult r = TESTrunScripts({{"_system.zjs", std::string(R"(:main
Call "msub"
:cell
Call "csub"
Jump "idle"
:csub
CallPop 0, 120
Wait 2
Return
:msub
CallPop 0, 121
Wait 10
Return
)") + Idle}},
                                     o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(120), 1);
  EXPECT_EQ(r.reg(121), 1);
  // The pairs are stack 1 and the stack of the main task. "csub" holds its frame for the two
  // frames of Wait 2 and is back in the third, while "msub" waits for 10 frames and keeps depth 1
  // throughout. At no point does one task's Return touch the other's stack.
  EXPECT_EQ(depths, (std::vector<int>{1, 1, 1, 1, 0, 1, 0, 1}));
  EXPECT_TRUE(r.boxes.empty());
}

TEST(FlowCommandsTest, CallsAndJumpsAcrossModules) {
  ScriptSources s = {{"_system.zjs", R"(:main
ExtCall "sub", "entry"
RegSetStr 300, 8, "after"
ExtCallSub "sub", "entry2", 100, 9
GetExtLabel "sub.zjs", "entry2", 240
GetExtLabel "sub", "nolabel", 241
GetExtLabel "nofile", "x", 242
ExtJump "sub", "final"
)"},
                     {"sub.zjs", std::string(R"(:entry
RegSetStr 200, 8, "in sub"
Wait 1
Return
:entry2
@210 = @100
Return
:final
@220 = 1
ExtJump "nofile", "x"
ExtCall "nofile", "x"
ExtCallSub "nofile", "x", 230, 1
ExtJump "_system", "nolabel"
CallPop 0, 222
@221 = 1
)") + Idle}};
  std::vector<std::string> names;
  ScriptRunOptions o;
  o.frames = 3;
  o.afterFrame = [&](int) { names.push_back(CurrentFileName); };
  ScriptRunResult r = TESTrunScripts(s, o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(regText(r, 200), "in sub");
  EXPECT_EQ(regText(r, 300), "after");
  EXPECT_EQ(r.reg(210), 9);
  EXPECT_EQ(r.reg(220), 1);
  EXPECT_EQ(r.reg(221), 1);
  // The failed ExtCall and ExtCallSub left no frame behind, and the task went on after each of
  // them.
  EXPECT_EQ(r.reg(222), 0);
  EXPECT_EQ(r.reg(230), 1);  // the values go in before the module is looked for
  EXPECT_GT(r.reg(240), 0);  // entry2's offset in sub
  EXPECT_EQ(r.reg(240) % 8, 0);
  EXPECT_EQ(r.reg(241), -1);  // without a box
  EXPECT_EQ(r.reg(242), -1);
  // In the first frame the task waits inside the module entered by ExtCall, which is named with
  // its extension. In the next two it is in the module entered by ExtJump, named without one.
  EXPECT_EQ(names, (Strings{"sub.zjs", "sub", "sub"}));
  // Only ExtJump, ExtCall and ExtCallSub show a box here: three for the missing file, then one for
  // the missing label in a module that does exist. The failed GetExtLabel lines add none.
  EXPECT_EQ(boxTexts(r), (Strings{FileNotFound, FileNotFound, FileNotFound, NotFound}));
}

TEST(FlowCommandsTest, ReturnReloadsAnEvictedModule) {
  ScriptSources s = {{"_system.zjs", std::string(":main\nExtCall \"sub\", \"e\"\n@2 = 1\n") + Idle},
                     {"sub.zjs", R"(:e
:l
@1 = @1 + 1
RegPrintf 400, 4, "m%d", @1
GetExtLabel 400, "x", 300
Loop 62, "l"
Wait 1
Return
)"}};
  // With "_system" and "sub" this makes 64 modules, more than stay loaded at once. The loop in
  // "sub" loads m1 to m62 one after another, which pushes out "_system" while a frame on the stack
  // still refers to it. A frame must therefore name its module, since the slot no longer holds it.
  for (int i = 1; i <= 62; ++i) s["m" + std::to_string(i) + ".zjs"] = ":x\nWait 1\n";
  bool evicted = false;
  ScriptRunOptions o;
  o.frames = 3;
  o.afterFrame = [&](int f) {
    // Checked while "sub" waits: slot 0 means the module is not loaded, and the depth of 1 shows
    // that the frame back into it is still there.
    if (f == 0) evicted = SCRfindSlot(-1, "_system.zjs") == 0 && CallDepths[OutsideListStack] == 1;
  };
  ScriptRunResult r = TESTrunScripts(s, o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(1), 62);
  // The label x stands before the first op, so its offset is 0; a module that could not be loaded
  // would have given -1.
  EXPECT_EQ(r.reg(300), 0);
  EXPECT_EQ(r.reg(2), 1);
  EXPECT_TRUE(evicted);
  EXPECT_TRUE(r.boxes.empty());
}

TEST(FlowCommandsTest, ReturnIntoALongModuleNameResumesAfterTheCall) {
  // "chapter01\events\bathhouse_night_002.zjs": 40 bytes, past what a short name field holds.
  ScriptSources s = {{"_system.zjs", std::string(R"(:main
ExtCall "chapter01/events/bathhouse_night_002", "e"
@100 = 1
)") + Idle},
                     {"Script/chapter01/events/bathhouse_night_002.zjs", R"(:e
Call "f"
@101 = 1
ReserveJump 1, -1, "", "g"
WaitR 1
@104 = 99
:g
@104 = @104 + 1
Return
:f
@102 = 1
Return
@103 = 1
)"}};
  // Had the reservation not been taken, the script would fall through WaitR, set @104 to 99 and
  // leave it at 100. The value 1 therefore shows that the jump arrived at "g" in the same
  // long-named module.
  ScriptRunResult r = TESTrunScripts(s, {});
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(102), 1);
  EXPECT_EQ(r.reg(103), 0);  // the code after the inner Return never runs
  EXPECT_EQ(r.reg(101), 1);  // the inner Return came back into the long-named module
  EXPECT_EQ(r.reg(104), 1);  // the reservation's default file is that whole name too
  EXPECT_EQ(r.reg(100), 1);  // and the outer Return came back to _system
  EXPECT_EQ(r.endFrame, -1) << r.logText();
  EXPECT_TRUE(r.boxes.empty()) << r.logText();
}

TEST(FlowCommandsTest, ReturnThatCannotResumeEndsTheTask) {
  struct Case {
    const char* what;
    const char* push;  // how the frame got there
    const char* log;
  };
  // 4 is not a multiple of the op size of 8. 80000 is, so that row fails on the range alone. The
  // third row pushes nothing and returns into the frame put on the stack after the start.
  const Case cases[] = {
      {"misaligned position", "CallPush \"_system\", 4\n", "Return position 4 is outside [_system.zjs].\n"},
      {"position past the code", "CallPush \"_system\", 80000\n", "Return position 80000 is outside [_system.zjs].\n"},
      {"module that cannot be loaded", "", "Return cannot load [gone.zjs].\n"},
  };
  for (const Case& c : cases) {
    ScriptRunOptions o;
    o.frames = 3;
    // The frame for "gone.zjs" lies on the stack in each run. In the first two the script pushes
    // its own frame on top, so Return takes that one and the lower frame plays no part.
    o.afterStart = [] { SCRpushFrame(OutsideListStack, "gone.zjs", 0); };
    // The main task's end ends the program in that frame; nothing after the Return runs.
    ScriptRunResult r = TESTrunScripts(
        {{"_system.zjs", std::string(":main\n") + c.push + "Return\n@100 = 1\n:later\n@101 = 1\n" + Idle}}, o);
    ASSERT_TRUE(r.started) << c.what << r.logText();
    EXPECT_EQ(r.endFrame, 0) << c.what;
    EXPECT_EQ(r.reg(100), 0) << c.what;
    EXPECT_EQ(r.reg(101), 0) << c.what;
    EXPECT_TRUE(r.logged(c.log)) << c.what << r.logText();
    EXPECT_TRUE(r.boxes.empty()) << c.what;
  }

  // A cell task's end stops only that task; the main task runs on.
  int listed = -2;
  ScriptRunOptions o;
  o.frames = 3;
  o.afterStart = [] { startCell(7, "cell"); };
  o.afterFrame = [&](int) { listed = CELLtaskIndex(7); };
  ScriptRunResult r = TESTrunScripts({{"_system.zjs", R"(:main
@1 = @1 + 1
Wait 1
Jump "main"
:cell
CallPush "_system", 4
Return
@200 = 1
)"}},
                                     o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.endFrame, -1);
  EXPECT_EQ(r.reg(200), 0);
  // The main task adds 1 and waits once in each of the three frames, so 3 means that the cell
  // task's end did not cost it a frame.
  EXPECT_EQ(r.reg(1), 3);
  EXPECT_EQ(listed, -1);
  EXPECT_TRUE(r.logged("Return position 4 is outside [_system.zjs].\n")) << r.logText();
}

TEST(FlowCommandsTest, ReserveJumpDefaultsToTheMainModuleFromTheStart) {
  // The empty file name has to stand for the main module here although the script has made no jump
  // or call between modules yet. If nothing were filled in, the jump would fail and @100 would
  // become 99.
  ScriptRunResult r = run(R"(:main
ReserveJump 1, -1, "", "j"
WaitR 1
@100 = 99
:j
@101 = 1
)");
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(100), 0);
  EXPECT_EQ(r.reg(101), 1);
  EXPECT_TRUE(r.boxes.empty()) << boxTexts(r).size();
}

TEST(FlowCommandsTest, WaitsYieldForTheirFrames) {
  std::vector<int> seen;
  ScriptRunOptions o;
  o.frames = 6;
  // Packs two registers into one number for each frame: 12 stands for @1 = 1 and @2 = 2.
  o.afterFrame = [&](int) { seen.push_back(REGget(1) * 10 + REGget(2)); };
  ScriptRunResult r = TESTrunScripts({{"_system.zjs", std::string(R"(:main
Wait 0
@2 = 1
Wait 3
@1 = 1
@2 = 2
Wait -1
Wait 1
@1 = 2
)") + Idle}},
                                     o);
  ASSERT_TRUE(r.started) << r.logText();
  // Wait 3 yields in three frames and goes on in the fourth; Wait 0 and Wait -1 do not yield.
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 12, 22, 22}));
}

TEST(FlowCommandsTest, WaitMinusOneClearsARunningCounter) {
  int seen = -1;
  ScriptRunOptions o;
  o.frames = 2;
  // Puts a long wait into the task before its first statement runs. Wait -1 has to clear it: the
  // Wait 1 behind it then yields one frame only, and @1 is set in the second. With the old counter
  // kept, the task would still be waiting.
  o.afterStart = [] { CellTable[MainTaskId]->waitCounter = 5000; };
  o.afterFrame = [&](int) { seen = REGget(1); };
  TESTrunScripts({{"_system.zjs", std::string(":main\nWait -1\nWait 1\n@1 = 1\n") + Idle}}, o);
  EXPECT_EQ(seen, 1);
}

TEST(FlowCommandsTest, LoopsCountAndRestart) {
  // Loop 3 runs its body three times and then goes on with a cleared counter. On sends the script
  // back once, when @101 is 1 and picks "top"; at 2 the list is too short. That gives 3 + 3 = 6
  // passes. Loop 0 and Loop -1 do not jump, so their bodies run once.
  ScriptRunResult r = run(R"(:top
@100 = @100 + 1
Loop 3, "top"
@101 = @101 + 1
On @101, "", "top"
:again
@102 = @102 + 1
Loop 0, "again"
:neg
@103 = @103 + 1
Loop -1, "neg"
)");
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(100), 6);  // a series of three, then a new series of three
  EXPECT_EQ(r.reg(101), 2);
  EXPECT_EQ(r.reg(102), 1);
  EXPECT_EQ(r.reg(103), 1);
  EXPECT_TRUE(r.boxes.empty());
}

TEST(FlowCommandsTest, IfBlocks) {
  // An If2 block repeats when its body reaches Continue, and ends when the condition turns false
  // or a Break is met. Counting @2 from 0 with the condition @2 < 4 ends at 4. In the last block a
  // plain If jumps to a label inside the block, so that Break has to find the right block without
  // the block having been entered through its last pass in order.
  ScriptRunResult r = run(R"(:main
@1 = 5
If2 @1 == 5
  @100 = 1
Else
  @100 = 2
EndIf
If2 @1 == 4
  @101 = 1
Else
  @101 = 2
EndIf
If2 @1
  If2 0
    @102 = 1
  Else
    If2 1
      @102 = 3
    EndIf
    @103 = 1
  EndIf
  @104 = 1
Else
  @104 = 2
EndIf
If2 0
  @105 = 1
EndIf
If2 @2 < 4
  @2 = @2 + 1
  Continue
EndIf
If2 @5 < 2
  @5 = @5 + 1
  Continue
  If2 1
    @6 = 1
  EndIf
EndIf
If2 1
  @3 = @3 + 1
  If @3 == 3, "out"
  Continue
:out
  Break
  @4 = 1
EndIf
)");
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(100), 1);
  EXPECT_EQ(r.reg(101), 2);
  EXPECT_EQ(r.reg(102), 3);
  EXPECT_EQ(r.reg(103), 1);
  EXPECT_EQ(r.reg(104), 1);
  EXPECT_EQ(r.reg(105), 0);
  EXPECT_EQ(r.reg(2), 4);  // an If2 block ending in Continue is a loop
  EXPECT_EQ(r.reg(3), 3);  // Break in an If2 loop leaves it
  EXPECT_EQ(r.reg(4), 0);
  EXPECT_EQ(r.reg(5), 2);  // Continue before a nested block loops the enclosing one
  EXPECT_EQ(r.reg(6), 0);
}

TEST(FlowCommandsTest, SwitchBlocksAndBreaks) {
  // The compiler puts a Break in front of each Case, so a section that has run leaves the whole
  // Switch and does not run on into the next one. Leaving has to skip blocks nested on the way: in
  // the Switch on 3, the If2 and its EndIf lie between Case 3 and the Break before Case 4.
  ScriptRunResult r = run(R"(:main
Switch 18
Case 18
  @100 = 1
Case 19
  @100 = 2
EndSwitch
Switch 7
Case 1
  @101 = 1
Case 2
  @101 = 2
EndSwitch
@102 = 1
Switch 2
Case 1
  @103 = 1
Case 2
  Switch 5
  Case 5
    @104 = @104 + 1
  EndSwitch
  @105 = 1
Case 5
  @106 = 1
EndSwitch
Switch 3
Case 3
  If2 1
    @107 = 1
  EndIf
Case 4
  @108 = 1
EndSwitch
Switch 1
Case 1
  @109 = 1
  Break
  @109 = 2
EndSwitch
Switch 1
Case 1
  Break
  If2 1
    @110 = 1
  EndIf
Case 2
  @110 = 2
EndSwitch
@111 = 1
If2 1
  @112 = @112 + 1
  If @112 == 3, "done"
  If2 1
    @114 = @114 + 1
  EndIf
  Continue
EndIf
:done
Break
Continue
@113 = 1
)");
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(100), 1);
  EXPECT_EQ(r.reg(101), 0);  // no case matches
  EXPECT_EQ(r.reg(102), 1);
  EXPECT_EQ(r.reg(103), 0);
  EXPECT_EQ(r.reg(104), 1);
  EXPECT_EQ(r.reg(105), 1);
  EXPECT_EQ(r.reg(106), 0);  // the inner Switch overwrote the value with 5, but Case 2 ends at Case 5
  EXPECT_EQ(r.reg(107), 1);  // a Case after a nested block
  EXPECT_EQ(r.reg(108), 0);
  EXPECT_EQ(r.reg(109), 1);  // Break in the last case
  EXPECT_EQ(r.reg(110), 0);  // Break before a nested block leaves its own block
  EXPECT_EQ(r.reg(111), 1);
  // The third pass sets @112 to 3 and jumps out before the nested block, so the counter inside
  // that block stops at 2.
  EXPECT_EQ(r.reg(112), 3);
  EXPECT_EQ(r.reg(114), 2);  // Continue after a nested block loops its own
  EXPECT_EQ(r.reg(113), 1);  // Break and Continue after the last block word do nothing
}

TEST(FlowCommandsTest, InnerSwitchOverwritesTheSwitchValue) {
  ScriptRunResult r = run(R"(:main
Switch 1
Case 1
  Switch 2
  Case 2
    @100 = 1
  EndSwitch
  Case 2
EndSwitch
)");
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(100), 1);
  // Nested Switch blocks share this one value, and the inner one leaves its 2 behind. The outer
  // "Case 2" would match it, but the Break compiled in front of that Case leaves the block first.
  EXPECT_EQ(SwitchValue, 2);
}

TEST(FlowCommandsTest, ReservedJumpsAndCalls) {
  // Kind 1 jumps, kind 2 calls and returns behind the WaitR, and kind 0 cancels. Cancelling with
  // -1 removes the reservation made with -1, while -2 clears the one made with -1 and the one made
  // with 7 together. After that WaitR goes on at once; @107 would show a reservation that
  // survived.
  ScriptRunResult r = run(R"(:main
ReserveJump 1, -1, "_system", "j"
WaitR 1
@100 = 99
:j
@100 = 1
ReserveJump 2, 1500, "", "c"
WaitR 1
@101 = 1
ReserveJump 1, -1, "_system", "bad"
ReserveJump 0, -1
WaitR 0
@102 = 1
ReserveJump 1, -1, "_system", "bad"
ReserveJump 1, 7, "_system", "bad"
ReserveJump 0, -2
WaitR 0
@103 = 1
ReserveJump 1, -1, "_system", "missing"
WaitR 0
@104 = 1
Jump "idle"
:c
@105 = 1
CallPop 0, 106
Return
:bad
@107 = 1
)");
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(100), 1);
  EXPECT_EQ(r.reg(101), 1);
  EXPECT_EQ(r.reg(102), 1);
  EXPECT_EQ(r.reg(103), 1);
  EXPECT_EQ(r.reg(104), 1);
  EXPECT_EQ(r.reg(105), 1);
  EXPECT_EQ(r.reg(106), 1);
  EXPECT_EQ(r.reg(107), 0);
  EXPECT_EQ(boxTexts(r), Strings{NotFound});
  // Taken, cancelled and failed reservations all have to free their entry, including the one whose
  // label was missing.
  for (const JumpReservation& j : JumpReservations) EXPECT_EQ(j.kind, 0);
}

TEST(FlowCommandsTest, ForcedJumps) {
  std::vector<int> seen;
  ScriptRunOptions o;
  o.frames = 5;
  o.afterFrame = [&](int) { seen.push_back(REGget(1)); };
  // Op 1 fills a slot, op 2 clears one and op 0 triggers one. In the first frame slots 9, 4 and 3
  // are triggered: 9 has no effect, 4 was cleared before, and 3 names a missing label. Slot 2 is
  // triggered in the second frame, but the statement behind it still runs, and the jump comes only
  // after the task has yielded.
  ScriptRunResult r = TESTrunScripts({{"_system.zjs", std::string(R"(:main
ForceJump 1, 2, 7, "_system", "forced", 0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9
ForceJump 1, 3, 1500, "_system", "nolabel", 0x20
ForceJump 1, 4, 1500, "_system", "forced", 0x40
ForceJump 2, 4
ForceJump 1, 9, 1500, "_system", "forced", 0x80
ForceJump 0, 9
ForceJump 0, 4
ForceJump 0, 3
Wait 1
ForceJump 0, 2
@1 = 1
Wait 1
@1 = 99
:forced
@1 = 2
)") + Idle}},
                                     o);
  ASSERT_TRUE(r.started) << r.logText();
  // The script gave 7 as the task, a cell this test does not create, and the slot holds the main
  // task.
  EXPECT_EQ(ForcedJumps[2].task, MainTaskId);
  EXPECT_EQ(ForcedJumps[2].mask, 0x10u);
  // The ninth and last value of the command line, so the full list has been stored in order.
  EXPECT_EQ(ForcedJumps[2].values[8], 9);
  EXPECT_STREQ(ForcedJumps[2].label, "forced");
  EXPECT_EQ(ForcedJumps[4].mask, 0u);  // op 2 cleared it
  EXPECT_EQ(ForcedJumpMask, 0u);
  // The failed jump (slot 3) left the task running; slot 2 jumped at the next frame start.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 2, 2}));
  EXPECT_EQ(boxTexts(r), Strings{NotFound});
}

TEST(FlowCommandsTest, ForcedJumpClearsTheTaskRecord) {
  int dst = -1, work = -1;
  ScriptRunOptions o;
  o.frames = 3;
  o.afterStart = [] {
    // The work value is set to something other than 0, so that the check at the end shows the jump
    // clearing it.
    CellTable[MainTaskId]->work[1] = 5;
    ForcedJumps[0] = ForcedJumpSlot{MainTaskId, 1, {}, "_system.zjs", "forced"};
  };
  o.afterFrame = [&](int f) {
    // Raises the bit stored as the slot's mask once the first frame is over. The jump is then due
    // when the second frame starts, before the task can go on behind its Wait and set @1.
    if (f == 0) ForcedJumpMask |= 1;
    dst = CellTable[MainTaskId]->dstSurface;
    work = CellTable[MainTaskId]->work[1];
  };
  ScriptRunResult r = TESTrunScripts({{"_system.zjs", std::string(":main\nWait 1\n@1 = 1\nJump \"idle\"\n:forced\n@2 = 1\n") + Idle}}, o);
  EXPECT_EQ(r.reg(1), 0);
  EXPECT_EQ(r.reg(2), 1);
  EXPECT_EQ(dst, 0);
  EXPECT_EQ(work, 0);
}

TEST(FlowCommandsTest, ConnectFromTheMainAndFromACellTask) {
  ScriptSources s = {{"_system.zjs", std::string(":main\nConnect \"next\"\n@100 = 99\n") + Idle},
                     {"next.zjs", std::string(":first\n@101 = @101 + 1\nConnect \"missing\"\n@102 = 1\nWait 1\n") + Idle},
                     {"third.zjs", std::string(":t\n@105 = 1\n") + Idle}};
  // Connect enters the next module at its first op: @101 becomes 1 and the code behind the Connect
  // in "_system" does not run. Connecting to a module that does not exist leaves the task where it
  // is, so @102 is set.
  ScriptRunResult r = TESTrunScripts(s, {});
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(100), 0);
  EXPECT_EQ(r.reg(101), 1);
  EXPECT_EQ(r.reg(102), 1);

  // From a cell task the main task moves and the cell task goes on.
  s["_system.zjs"] = std::string(":main\nWait 1\n@100 = 99\n") + Idle + ":cell\nConnect \"third\"\n@103 = 1\nJump \"idle\"\n";
  // A cell's Connect does not move the cell itself. The main task, which would set @100 in the
  // second frame, continues in "third" instead, and the cell runs its next statement.
  ScriptRunOptions o;
  o.frames = 3;
  o.afterStart = [] { startCell(4, "cell"); };
  std::string mainName;
  o.afterFrame = [&](int) { mainName = CellTable[MainTaskId]->taskModuleName; };
  ScriptRunResult c = TESTrunScripts(s, o);
  ASSERT_TRUE(c.started) << c.logText();
  EXPECT_EQ(c.reg(103), 1);
  EXPECT_EQ(c.reg(105), 1);
  EXPECT_EQ(c.reg(100), 0);
  EXPECT_EQ(mainName, "third");
  EXPECT_TRUE(c.boxes.empty());
}

TEST(FlowCommandsTest, ExtJumpFromACellTaskClearsItsRecord) {
  CellRecord seen{};
  ScriptRunOptions o;
  o.frames = 2;
  o.afterStart = [] {
    startCell(4, "cell");
    // Two visible fields are set before the jump so that the cleared record differs from the one
    // the cell started with.
    CellTable[4]->x = 33;
    CellTable[4]->shown = 1;
  };
  int listed = -1;
  o.afterFrame = [&](int) {
    // The record is copied out in each frame, so the checks after the run do not depend on the
    // cell still existing.
    if (CellTable[4]) seen = *CellTable[4];
    listed = CELLtaskIndex(4);
  };
  ScriptRunResult r = TESTrunScripts({{"_system.zjs", std::string(":main\n") + Idle + ":cell\nExtJump \"other\", \"o\"\n"},
                                      {"other.zjs", std::string(":o\n@@1 = 4\n") + Idle}},
                                     o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.local(4, 1), 4);
  EXPECT_EQ(seen.x, 0);
  EXPECT_EQ(seen.shown, 0);
  EXPECT_EQ(seen.dstSurface, 0);
  EXPECT_STREQ(seen.taskModuleName, "other");
  // Clearing the record must not take the task out of the running list; it keeps its first place,
  // and the local register written in "other" belongs to cell 4.
  EXPECT_EQ(listed, 0);  // the task goes on running
}

TEST(FlowCommandsTest, SkipResetRestartsThePacing) {
  int32_t lagSum = -1;
  ScriptRunOptions o;
  // Both the sum and one ring entry are filled, because a sum reset on its own would no longer
  // match the ring it is built from.
  o.afterStart = [] { FramePacing.lagSum = 40; FramePacing.lagRing[3] = 40; };
  o.afterFrame = [&](int) { lagSum = FramePacing.lagSum + FramePacing.lagRing[3]; };
  TESTrunScripts({{"_system.zjs", std::string(":main\nSkipReset\n") + Idle}}, o);
  EXPECT_EQ(lagSum, 0);
}

TEST(FlowCommandsTest, FileExistModes) {
  // Mode 0 looks for the name as given and answers 1. Mode 1 takes a name without its extension,
  // so "table" finds "table.dat". 5000 and -1 are no valid target registers; @4999, next to the
  // first of them, has to keep its 7.
  ScriptSources s = {{"_system.zjs", std::string(R"(:main
@4999 = 7
FileExist 100, 0, "Dat", "table.dat"
FileExist 101, 0, "Dat", "none.dat"
FileExist 102, 1, "Dat", "table"
FileExist 103, 1, "Dat", "none"
FileExist 5000, 0, "Dat", "table.dat"
FileExist -1, 0, "Dat", "table.dat"
)") + Idle},
                     {"Dat/table.dat", "abc"}};
  ScriptRunResult r = TESTrunScripts(s, {});
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(100), 1);
  EXPECT_EQ(r.reg(101), 0);
  EXPECT_EQ(r.reg(102), 0x10000);  // found through a row of the kind table
  EXPECT_EQ(r.reg(103), 0);
  EXPECT_EQ(r.reg(4999), 7);
}

TEST(FlowCommandsTest, DuringAReplayOnlyTheGuardedCommandsSkip) {
  int32_t lagSum = -1;
  ScriptRunOptions o;
  o.frames = 2;
  o.afterStart = [] {
    // Marks the main task as the one being replayed before its first statement runs.
    PlayModeFlags |= 0x2;
    ReplayTask = MainTaskId;
    FramePacing.lagSum = 40;
  };
  o.afterFrame = [&](int) { lagSum = FramePacing.lagSum; };
  // Waits, the reservation, SkipReset and FileExist must be passed over, while assignments, calls
  // and jumps still run. Reaching "end" within two frames is possible only if Wait 5 did not hold
  // the task, and @104 could be set only by the reserved jump, since the script jumps past that
  // label.
  ScriptSources s = {{"_system.zjs", R"(:main
@200 = 5
Wait 5
ReserveJump 1, -1, "_system", "j"
WaitR 5
SkipReset
FileExist 100, 0, "Dat", "table.dat"
DebugT 200
Call "sub"
@101 = 1
RegSet 102, 3
Jump "end"
:sub
@103 = 1
Return
:j
@104 = 1
:end
@105 = 1
ReserveJump 0, -2
)"},
                     {"Dat/table.dat", "abc"}};
  ScriptRunResult r = TESTrunScripts(s, o);
  // The flag is a global that outlives the run, so it is cleared before any assertion can leave
  // the test.
  PlayModeFlags &= ~0x2u;
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(100), 0);
  EXPECT_EQ(r.reg(200), 5);
  EXPECT_EQ(r.reg(101), 1);
  EXPECT_EQ(r.reg(102), 3);
  EXPECT_EQ(r.reg(103), 1);
  EXPECT_EQ(r.reg(104), 0);
  EXPECT_EQ(r.reg(105), 1);
  // SkipReset was passed over, so the value set before the start is still there.
  EXPECT_EQ(lagSum, 40);
}

}  // namespace

namespace {

// A jump writes the module's base name into the task's record: its first 31
// bytes at most, cut between characters, padded with zeros, whichever module
// and name came before.
TEST(FlowCommandsTest, AJumpNamesTheModuleInTheTaskRecord) {
  TESTresetScript();
  // The names differ only from byte 29 on.
  const std::string whole = std::string(29, 'a') + "\x82\xa0";     // 31 bytes: kept whole
  // The field takes 31 bytes and a closing zero. The two-byte character would occupy bytes 31 and
  // 32, so it is dropped whole and 30 bytes remain.
  const std::string cut = std::string(30, 'a') + "\x82\xa0";       // the last character would end at 32
  const std::string longer = std::string(40, 'a');
  const int a = TESTinstallModule(whole.c_str(), TestImage{});
  const int b = TESTinstallModule(cut.c_str(), TestImage{});
  const int c = TESTinstallModule(longer.c_str(), TestImage{});
  const int d = TESTinstallModule("d", TestImage{});
  // SCRfollowModule writes to the record of the current task, so the test makes one and installs
  // it by hand.
  CellRecord* rec = CELLcreate(7);
  ASSERT_NE(rec, nullptr);
  CurrentTask = rec;
  // The order puts short names behind long ones and comes back to slots used before. Slot 0 stands
  // for no module and gives an empty name.
  const struct {
    int slot;
    std::string name;
  } steps[] = {{d, "d"}, {a, whole}, {b, std::string(30, 'a')}, {c, std::string(31, 'a')}, {a, whole},
               {d, "d"}, {0, ""}, {d, "d"}};
  for (const auto& s : steps) {
    // Fills the field with a byte that must vanish, so anything left unwritten behind a short name
    // is noticed.
    std::memset(rec->taskModuleName, 'x', sizeof rec->taskModuleName);
    SCRfollowModule(s.slot);
    char expected[sizeof rec->taskModuleName] = {};
    std::memcpy(expected, s.name.data(), s.name.size());
    // Compares the whole field, not just the text up to the first zero, because the padding is
    // part of what is checked.
    EXPECT_EQ(std::memcmp(rec->taskModuleName, expected, sizeof expected), 0) << s.name;
    EXPECT_EQ(rec->taskModule, s.slot);
    EXPECT_EQ(CurrentModule, s.slot);
  }
  // A slot given another name in place is followed under the new one.
  ScriptSlot* ds = SCRslotRecord(d);
  // The slot keeps its number and only its name changes, so a name remembered by slot number alone
  // would come out as the old "d".
  std::memcpy(ds->baseName, "e\0", 2);
  SCRfollowModule(d);
  EXPECT_STREQ(rec->taskModuleName, "e");
  // The pointer refers to the record of a cell, so it is dropped before the script state is torn
  // down.
  CurrentTask = nullptr;
  TESTendScript();
}

}  // namespace
