// Cell lifecycle commands as compiled scripts: making, copying, deleting,
// showing and grouping cells, overlay roles, cell scripts and work words.
#include <gtest/gtest.h>

#include <cstring>

#include "scene_run.h"
#include "shared/registers.h"

namespace {

using Strings = std::vector<std::string>;

// The check is a plain function pointer, so the lambdas in the tables cannot capture anything and
// work from the SceneRun they are given.
struct Case {
  const char* name;
  const char* script;
  int frames;
  void (*check)(const SceneRun&);
};

void runTable(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].name);
    SceneRun r = TESTrunScene(cases[i].script, cases[i].frames);
    ASSERT_TRUE(r.result.started) << r.result.logText();
    cases[i].check(r);
  }
}

// Script registers are 32-bit integers, and a float copied into one keeps its bit pattern. Copying
// the bytes reads it back without breaking the aliasing rules.
float bitsToFloat(int32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

TEST(LifecycleCommandsTest, MakeCopyDeleteShowAndGroup) {
  const Case cases[] = {
      {"CMake with only a cell", ":main\nCMake 3\n", 1,
       [](const SceneRun& r) {
         // Omitted arguments must give a hidden cell with neutral drawing values, not a record of
         // zeros: alpha 256, tone 255 and both halves of the group unset would otherwise be lost.
         const CellRecord& c = r.last.cell(3);
         EXPECT_EQ(c.srcSurface, 0);
         EXPECT_EQ(c.shown, 0);
         EXPECT_EQ(c.changed, 0);
         EXPECT_EQ(c.alpha, 256);
         EXPECT_EQ(c.tone, 255);
         EXPECT_EQ(c.colourKey, 0xFFFFFFu);
         EXPECT_EQ(c.dstSurface, 1001);
         EXPECT_EQ(c.groupA, 0xFFFFFFFFu);
       }},
      {"CMake with every field", ":main\nCMake 4, 7, 1, 2, 30, 40, 100, 200, 5, 9\nCMakeZ 5, 7, 1, 2, 30, 40, 100, 200, 5\n",
       1,
       [](const SceneRun& r) {
         const CellRecord& c = r.last.cell(4);
         EXPECT_EQ(c.srcSurface, 7);
         EXPECT_EQ(c.srcX, 1);
         EXPECT_EQ(c.srcH, 40);
         EXPECT_EQ(c.x, 100);
         EXPECT_EQ(c.y, 200);
         EXPECT_EQ(c.z, 5);
         EXPECT_EQ(c.order, 9);
         // CMakeZ ends with z and has no order, which stays 0.
         EXPECT_EQ(r.last.cell(5).order, 0);
         EXPECT_EQ(r.last.cell(5).z, 5);
       }},
      {"CMake outside the cells and on the main task", ":main\nCMake 1500\nCMake -1\nCMake 1501\n", 2,
       [](const SceneRun& r) {
         // Cell 1500 belongs to the main task. None of the three commands may replace it, and the
         // script goes on after them.
         EXPECT_EQ(r.last.cell(1500).taskModule != 0, true);  // the main task runs on
         EXPECT_EQ(r.result.endFrame, -1);
       }},
      {"CChk and CAChk",
       ":main\nCMake 3\nCChk 100, 3\nCChk 101, 4\nCChk 102, -1\nCChk 103, 1500\nCAChk 104, 3\nCAnime 3, \"c\"\n"
       "CAChk 105, 3\nCChk -1, 3\nCChk 6000, 3\nJump \"idle\"\n:c\nWait 1000\n",
       1,
       [](const SceneRun& r) {
         // CChk stores the cell's number if it exists and -1 if not. Asking for cell -1 means the
         // running one, here 1500. The two calls with register numbers -1 and 6000 have nowhere to
         // store and must do no harm.
         EXPECT_EQ(r.result.reg(100), 3);
         EXPECT_EQ(r.result.reg(101), -1);
         EXPECT_EQ(r.result.reg(102), 1500);
         EXPECT_EQ(r.result.reg(103), 1500);
         // CAChk tells whether the cell has a running script, so cell 3 gives 0 before CAnime and
         // 1 after it.
         EXPECT_EQ(r.result.reg(104), 0);
         EXPECT_EQ(r.result.reg(105), 1);
       }},
      {"CErase one and all", ":main\nCMake 1\nCMake 2\nCMake 3\nCErase 2\nCChk 100, 2\nCErase\nCChk 101, 1\n", 1,
       [](const SceneRun& r) {
         // Register 100 shows the erase of a single cell, register 101 the erase without an
         // argument, which takes the remaining cells.
         EXPECT_EQ(r.result.reg(100), -1);
         EXPECT_EQ(r.result.reg(101), -1);
         EXPECT_EQ(r.result.endFrame, -1);  // the main task is not a cell
       }},
      {"CCopy copies the drawing words only",
       ":main\nCMake 1, 7, 1, 2, 3, 4, 50, 60, 7, 8\nCShow 1, 1\nCTone 1, 100\nCGroup 1, 5, 6\nCOvl 1, 1, 0\n"
       "CWrk 1, 2, 77\nCClip 1, 1, 2, 3, 4\nCMake 2\nCCopy 2, 1\nCCopy 2, 99\nCCopyReg 200, 1\nCCopyReg 4990, 1\n",
       1,
       [](const SceneRun& r) {
         // Position, tone, group and work words are copied, while the shown state, overlay role
         // and clip stay as cell 2 had them. The second CCopy names the missing cell 99 and must
         // not disturb the result.
         const CellRecord& d = r.last.cell(2);
         EXPECT_EQ(d.srcSurface, 7);
         EXPECT_EQ(d.x, 50);
         EXPECT_EQ(d.order, 8);
         EXPECT_EQ(d.tone, 100);
         EXPECT_EQ(d.groupA, 5u);
         EXPECT_EQ(d.work[2], 77);
         EXPECT_EQ(d.shown, 0);
         EXPECT_EQ(d.changed, 0);
         EXPECT_EQ(d.overlayMode, 0);
         EXPECT_EQ(d.clipIndex, 0);
         // CCopyReg writes word n of the cell to register first + n: dstSurface is word 0,
         // srcSurface word 3 and ratio word 10. The copy from 4990 therefore stops with word 9 in
         // register 4999.
         EXPECT_EQ(r.result.reg(200), 1001);     // dstSurface
         EXPECT_EQ(r.result.reg(203), 7);        // srcSurface
         EXPECT_EQ(bitsToFloat(r.result.reg(210)), 1.0f);  // ratio
         EXPECT_EQ(r.result.reg(223), 100);      // tone, the first word after the gap
         EXPECT_EQ(r.result.reg(230), 77);       // work[2]
         EXPECT_EQ(r.result.reg(234), 0);        // nothing past the 34 words
         EXPECT_EQ(r.result.reg(4993), 7);       // srcSurface of the second copy
         EXPECT_EQ(r.result.reg(4999), 8);       // its order; the rest is dropped
       }},
      {"CShow marks on a change only", ":main\nCMake 1\nCShow 1, 0\nCChk 100, 1\nCShow 1, -3\n", 1,
       [](const SceneRun& r) { EXPECT_EQ(r.last.cell(1).shown, -3); }},
      {"COvl modes",
       ":main\nCMake 1\nCMake 2\nCMake 3\nCOvl 1, 1, 9\nCOvl 2, 2, 1\nCOvl 3, 2, 1\nCOvl 3, 7, 5\nCOvl 3, 0, 5\n", 1,
       [](const SceneRun& r) {
         // The stored mode is one more than the command's for 1 and 2. Mode 1 takes no partner, so
         // its 9 is ignored.
         EXPECT_EQ(r.last.cell(1).overlayMode, 2);
         EXPECT_EQ(r.last.cell(1).partner, 0);
         EXPECT_EQ(r.last.cell(2).overlayMode, 3);
         EXPECT_EQ(r.last.cell(2).partner, 1);
         EXPECT_EQ(r.last.cell(3).overlayMode, 0);
         // Mode 0 ends the overlay but keeps the old partner, and the unknown mode 7 did not store
         // its 5 either.
         EXPECT_EQ(r.last.cell(3).partner, 1);
       }},
  };
  runTable(cases, std::size(cases));
}

TEST(LifecycleCommandsTest, ShowGroupsPushAndRestore) {
  // The values are sampled from the live table after each frame, because the final record would
  // show only the last step.
  std::vector<int32_t> shown1, depth1, shown3;
  SceneRun r = TESTrunScene(R"(:main
CMake 1
CMake 2
CMake 3
CGroup 1, 4, 0
CGroup 2, 4, 0
CGroup 3, 1, 0
CShow 1, 1
CShowGroup 0, 4, 0, 1
Wait 1
CShowGroup 0, 4, 1, 1
Wait 1
CShowGroup 0, 4, 0, 1
Wait 1
CShowGroup 0, 4, 1, 1
Wait 1
CShowGroup 0, 4, -1, 0
Wait 1
CShowGroup 0, 4, -1, 0
Wait 1
CShowGroup 0, 4, -1, 0
Wait 1
CShowGroup 0, 4, -1, 0
Wait 1
CShowGroup 5, 0, 0, 0
)",
                            9, [&](int) {
                              shown1.push_back(CellTable[1]->shown);
                              depth1.push_back(CellTable[1]->showDepth);
                              shown3.push_back(CellTable[3]->shown);
                            });
  ASSERT_TRUE(r.result.started);
  // The fourth push saves nothing, so the fourth restore keeps the value.
  EXPECT_EQ(shown1, (std::vector<int32_t>{0, 1, 0, 1, 1, 0, 1, 1, 0}));
  EXPECT_EQ(depth1, (std::vector<int32_t>{1, 2, 3, 3, 2, 1, 0, 0, 0}));
  // Cell 3 is in group 1, so commands for group 4 must pass it by.
  EXPECT_EQ(shown3, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.last.cell(2).shown, 0);  // selector 5 took every cell
}

TEST(LifecycleCommandsTest, ShowGroupRestoresEachCell) {
  // The two cells are shown with different values, 1 and 5. One restore for the group must give
  // each cell back its own value, so the saved values cannot be shared by the group.
  SceneRun r = TESTrunScene(R"(:main
CMake 1
CMake 2
CGroup 1, 4, 0
CGroup 2, 4, 0
CShow 1, 1
CShow 2, 5
CShowGroup 0, 4, 0, 1
@100 = 1
CShowGroup 0, 4, -1, 0
)",
                            1);
  EXPECT_EQ(r.last.cell(1).shown, 1);
  EXPECT_EQ(r.last.cell(2).shown, 5);
  EXPECT_EQ(r.last.cell(2).showDepth, 0);
  EXPECT_EQ(r.last.cell(1).changed, 0);  // the composition drew it since
}

TEST(LifecycleCommandsTest, CellScriptsRunRestartAndStop) {
  // Each cell script calls "sub" and waits there with one return address on its stack. Cell 2 is
  // then restarted at "t2b", which makes no call, and cell 1 is stopped, so the task list closes
  // up around the gap.
  SceneRun r = TESTrunScene(R"(:main
CMake 1
CMake 2
CMake 3
CAnime 1, "t1"
CAnime 2, "t2"
CAnime 3, "t3"
Wait 1
CAnime 2, "t2b"
Wait 1
CAStop 1
Jump "idle"
:t1
@101 = @101 + 1
Call "sub"
:t2
@102 = @102 + 1
Call "sub"
:t2b
@112 = @112 + 1
Wait 1000
:t3
@103 = @103 + 1
Call "sub"
:sub
Wait 1000
)",
                            3);
  ASSERT_TRUE(r.result.started);
  // A count of 1 shows that the other cells' restarts and stops did not run this script from its
  // label again.
  EXPECT_EQ(r.result.reg(101), 1);
  EXPECT_EQ(r.result.reg(112), 1);
  // Cell 2 restarted in place with an empty stack; stopping cell 1 keeps
  // cell 3's stack as it moves up.
  EXPECT_EQ(r.last.tasks, (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(r.last.depths[0], 0);
  EXPECT_EQ(r.last.depths[1], 1);
}

TEST(LifecycleCommandsTest, MissingLabelsAndFiles) {
  SceneRun r = TESTrunScene(":main\nCMake 1\nCAnime 1, \"nowhere\"\nCExtAnime 1, \"nofile\", \"x\"\nCExtAnime 1, "
                            "\"other.zjs\", \"nolabel\"\nCExtAnime 1, \"sub\\\\other.txt\", \"go\"\nCAChk 100, 1\n",
                            2, nullptr, {{"Script/sub/other.zjs", ":go\n@200 = 7\nWait 1000\n"}});
  ASSERT_TRUE(r.result.started);
  // Three of the starts fail, yet a single box appears. The script goes on after each failure, and
  // the fourth start succeeds.
  EXPECT_EQ(r.boxes(), Strings{"Label label not found.\n"});
  EXPECT_EQ(r.result.reg(100), 1);
  EXPECT_EQ(r.result.reg(200), 7);
  // The extension given in the script is replaced: "other.txt" is loaded as other.zjs, with its
  // folder kept.
  EXPECT_STREQ(r.last.cell(1).taskModuleName, "sub\\other.zjs");
}

TEST(LifecycleCommandsTest, ExtScriptNameStepsOverDoubleByteCharacters) {
  // 0x95 0x5C is one character: its trail byte is no folder separator, so
  // the name's extension starts at the '.' before it.
  SceneRun r = TESTrunScene(":main\nCMake 1\nCExtAnime 1, \"a.\x95\\b\", \"go\"\n", 2, nullptr,
                            {{"Script/a.zjs", ":go\n@200 = 9\nWait 1000\n"}});
  // If 0x5C counted as a separator, the '.' would belong to a folder name and a.zjs would not be
  // found.
  EXPECT_EQ(r.result.reg(200), 9) << r.result.logText();
}

TEST(LifecycleCommandsTest, StopAndEraseFromACellTask) {
  struct StopCase {
    const char* name;
    const char* body;
    bool stopped;  // the cell's own script went no further
    bool cellGone;
  } cases[] = {
      {"CAStop flag 1 all", "CAStop -1, 1", true, false},
      {"CAStop own cell flag 1", "CAStop 1, 1", true, false},
      {"CAStop flag -1", "CAStop", false, false},
      {"CAStop another cell flag 1", "CAStop 2, 1", false, false},
      {"CErase without argument", "CErase", true, true},
      {"CErase own cell", "CErase 1", true, true},
      {"CInit ends the slice", "CInit", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The body runs inside cell 1's script while the main task idles. Register 100 is set right
    // after it with no wait between, so a 0 means that the script stopped within the same slice.
    const std::string src = std::string(":main\nCMake 1\nCMake 2\nCAnime 1, \"t\"\nJump \"idle\"\n:t\n") + c.body +
                            "\n@100 = 1\nWait 1\n@101 = 1\nWait 1000\n";
    SceneRun r = TESTrunScene(src, 3);
    ASSERT_TRUE(r.result.started);
    EXPECT_EQ(r.result.reg(100), c.stopped ? 0 : 1);
    // Stopping a script leaves its cell in place, whereas CErase and CInit remove the cell as
    // well.
    EXPECT_EQ(r.last.has(1), !c.cellGone);
    EXPECT_EQ(r.result.endFrame, -1);
  }
}

TEST(LifecycleCommandsTest, FiftyFirstCellTaskIsRefused) {
  // The loop makes cells 0 to 50 and starts a script in each, which is one more than the 50 tasks
  // allowed for cells.
  std::string src = ":main\n@1 = 0\n:mk\nCMake @1\nCAnime @1, \"t\"\n@1 = @1 + 1\nLoop 51, \"mk\"\nJump \"idle\"\n:t\nWait 1000\n";
  SceneRun r = TESTrunScene(src, 2);
  ASSERT_TRUE(r.result.started) << r.result.logText();
  EXPECT_EQ(r.last.tasks.size(), 50u);
  EXPECT_TRUE(r.last.has(50));
  // The last cell is still made and only its script is refused, so its task position stays at 0.
  EXPECT_EQ(r.last.cell(50).taskPosition, 0u);
}

TEST(LifecycleCommandsTest, WorkWordsAndLocalRegisters) {
  // The fourth argument selects the operation: none stores, 16 adds, 17 subtracts, 18 multiplies,
  // 19 divides and 255 copies the word into the register named by the third. Word 0 thus goes 10,
  // 13, 52 and is read into register 100.
  SceneRun r = TESTrunScene(R"(:main
CMake 1
CWrk 1, 0, 10
CWrk 1, 0, 3, 16
CWrk 1, 0, 4, 18
CWrk 1, 1, 5
CWrk 1, 1, 0, 19
CWrk 1, 2, 0x80000000
CWrk 1, 2, -1, 19
CWrk 1, 3, 7
CWrk 1, 3, 0, 35
CWrk 1, 0, 100, 255
CWrk 1, 0, -1, 255
CWrk 1, 4, 9
CWrk -1, 0, 42
CWrk 1500, 1, 43
CLWrk 1, 63, 5
CLWrk 1, 63, 2, 17
CLWrk 1, 64, 5
CLWrk -1, 0, 11
CLWrk 1500, 1, 12
CLWrk 77, 2, 13
CLWrk 77, 2, 101, 255
CLWrk 1501, 0, 1
)",
                            1);
  ASSERT_TRUE(r.result.started);
  const CellRecord& c = r.last.cell(1);
  EXPECT_EQ(c.work[0], 52);
  EXPECT_EQ(c.work[1], 0);  // divided by 0
  // Its true quotient, 2147483648, does not fit an int32_t, so the result is 0 as it is for a
  // divisor of 0.
  EXPECT_EQ(c.work[2], 0);  // the smallest number by -1
  EXPECT_EQ(c.work[3], 0);
  EXPECT_EQ(r.result.reg(100), 52);
  // Both -1 and 1500 name the main task's cell here, since the main task runs the command.
  EXPECT_EQ(r.last.cell(1500).work[0], 42);
  EXPECT_EQ(r.last.cell(1500).work[1], 43);
  // 5 less 2 in local register 63. The number 64 after it lies past the last one and is ignored.
  EXPECT_EQ(r.result.local(1, 63), 3);
  EXPECT_EQ(r.result.local(1500, 0), 11);
  EXPECT_EQ(r.result.local(1500, 1), 12);
  // Cell 77 was not made, so local registers exist without their cell.
  EXPECT_EQ(r.result.local(77, 2), 13);
  EXPECT_EQ(r.result.reg(101), 13);
}

}  // namespace
