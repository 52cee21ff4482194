// Cell drawing-state commands as compiled scripts: each row's fields, marks
// and waits.
#include <gtest/gtest.h>

#include <cstring>

#include "compositor/ext_params.h"
#include "scene/cells/cell_draw.h"
#include "scene_run.h"
#include "shared/registers.h"

namespace {

using Check = void (*)(const CellRecord& shown, const CellRecord& hidden, const ScriptRunResult& r);

// Cell 1 (shown, at (100, 100), 10 x 10) and cell 2 (hidden) are drawn once
// so that they start unchanged; then drawing stops, so the body's marks stay
// to be seen.
SceneRun runBody(const std::string& body, int frames = 2, std::function<void(int)> probe = nullptr) {
  // Wait 1 gives up frame 0, so the body starts in frame 1, and a probe for frame 1 sees the state
  // after the body has run up to its own first wait. The default of two frames is enough for a
  // body without waits; one that waits must ask for more. The newline at the end closes the body's
  // last command.
  return TESTrunScene(":main\nCMake 1, 0, 0, 0, 10, 10, 100, 100\nCShow 1, 1\nCMake 2\nWait 1\nForceNoDraw 1\n" + body +
                          "\n",
                      frames, std::move(probe));
}

// One row of the table. The check is a plain function pointer, so its lambda cannot capture and
// must get what it needs from the two cells and the run result.
struct Case {
  const char* name;
  const char* body;
  Check check;
};

// Each row has its own run through runBody, and its check reads the last snapshot of both cells,
// so it sees the sum of all the commands in the row.
TEST(StateCommandsTest, FieldsAndMarks) {
  const Case cases[] = {
      {"ChangeZ does not mark", "ChangeZ 1, 7", [](const CellRecord& c, const CellRecord&, const ScriptRunResult&) {
         EXPECT_EQ(c.z, 7);
         EXPECT_EQ(c.changed, 0);
       }},
      {"CUpdate marks", "CUpdate 1", [](const CellRecord& c, const CellRecord&, const ScriptRunResult&) {
         EXPECT_EQ(c.changed, 1);
       }},
      {"CShow of the shown value does not mark", "CShow 1, 1",
       [](const CellRecord& c, const CellRecord&, const ScriptRunResult&) { EXPECT_EQ(c.changed, 0); }},
      {"CShow of another value marks", "CShow 1, 0\nCShow 2, 0",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult&) {
         EXPECT_EQ(c.shown, 0);
         EXPECT_EQ(c.changed, 1);
         EXPECT_EQ(h.changed, 0);  // already hidden
       }},
      {"CDrawMode codes", "CDrawMode 1, 0x10\nCDrawMode 1, 1, 1\nCDrawMode 1, 0x10, 2\nCDrawMode 1, 100, 255\nCDrawMode 2, 3, 3\nCDrawMode 2, 0, 9",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult& r) {
         // The third argument picks the operation. Without it 0x10 is stored, operation 1 adds bit
         // 1 for 0x11, and operation 2 takes 0x10 away again, which leaves 1.
         EXPECT_EQ(c.drawFlags, 1u);
         EXPECT_EQ(c.changed, 1);
         // Operation 255 reads: the second argument is then the number of the register that
         // receives the flags.
         EXPECT_EQ(r.reg(100), 1);
         // Operation 3 turns 0 into 3, and the unknown operation 9 leaves that alone although its
         // value is 0.
         EXPECT_EQ(h.drawFlags, 3u);
         EXPECT_EQ(h.changed, 0);  // hidden: not marked
       }},
      {"CPos with unchanged values does not mark", "CPos 1\nCPos 1, 100, 100, 0, 0\nCPos 1, 100, 100, 0, 0, 1, 1",
       [](const CellRecord& c, const CellRecord&, const ScriptRunResult&) { EXPECT_EQ(c.changed, 0); }},
      {"CPos with ratio 1/2 on a cell at 0.5", "CPos 1, 100, 100, 0, 0, 1, 2\nCUpdate 2\nForceNoDraw 0\nWait 1\nForceNoDraw 1\nCPos 1, 100, 100, 0, 0, 2, 4",
       [](const CellRecord& c, const CellRecord&, const ScriptRunResult&) {
         // The first CPos changes the ratio and so marks the cell; the body turns drawing on for
         // one frame to clear that mark. 2 / 4 then gives the same 0.5, so what counts is the
         // quotient and not the two numbers.
         EXPECT_EQ(c.ratio, 0.5f);
         EXPECT_EQ(c.changed, 0);
       }},
      {"CPos moves and marks", "CPos 1, 5, 6, 7, 8\nCPos 2, 5, 6",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult&) {
         EXPECT_EQ(c.x, 5);
         EXPECT_EQ(c.order, 8);
         EXPECT_EQ(c.changed, 1);
         EXPECT_EQ(h.x, 5);
         EXPECT_EQ(h.changed, 0);  // a hidden cell moves unmarked
       }},
      {"CPosZ", "CPosZ 1, 100, 100, 0\nCPosZ 2, 1, 2, 3",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult&) {
         EXPECT_EQ(c.changed, 0);
         EXPECT_EQ(h.z, 3);
       }},
      {"CPosM sets then adds", "CPosM 1, 0x33, 10, 20, 0, 0\nCPosM 2, 0x80, 0, 0, 0, 5, 1, 4",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult&) {
         // The low four bits of the mask choose fields to set and the high four fields to add to.
         // With 0x33, x and y are first set to 10 and 20, replacing 100 and 100, and the same
         // values are then added, giving 20 and 40.
         EXPECT_EQ(c.x, 20);
         EXPECT_EQ(c.y, 40);
         EXPECT_EQ(c.changed, 1);
         // 0x80 is the adding bit of the fourth field, so 5 is added to an order of 0. The last
         // two arguments are the ratio, 1 / 4.
         EXPECT_EQ(h.order, 5);
         EXPECT_EQ(h.ratio, 0.25f);
       }},
      {"CDrawSurf and CSurf", "CDrawSurf 1, 1001\nCSurf 2, 7\nCSurf 1, 5000\nCDrawSurf 1, -1",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult&) {
         EXPECT_EQ(c.changed, 0);  // unchanged value; out-of-table numbers ignored
         EXPECT_EQ(c.srcSurface, 0);
         EXPECT_EQ(c.dstSurface, 1001);
         EXPECT_EQ(h.srcSurface, 7);
         // A new source surface marks even a hidden cell, unlike the moves and CDrawMode.
         EXPECT_EQ(h.changed, 1);
       }},
      {"CSrc with width 0 keeps the size", "CSrc 1, 3, 4, 0, 99",
       [](const CellRecord& c, const CellRecord&, const ScriptRunResult&) {
         EXPECT_EQ(c.srcX, 3);
         // A width of 0 holds back the height too: the 99 is dropped, while the new source
         // position is still taken.
         EXPECT_EQ(c.srcW, 10);
         EXPECT_EQ(c.srcH, 10);
         EXPECT_EQ(c.changed, 1);
       }},
      {"CSrcC keeps 0x80000000 fields", "CSrcC 1, 0x80000000, 0x80000000, 0x80000000, 0x80000000, 0x80000000, 0x80000000\nCSrcC 2, 0x80000000, 2, 0x80000000, 0x80000000, 5, 0x80000000",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult&) {
         EXPECT_EQ(c.changed, 0);
         // The fields come in the order source x, y, width, height, then anchor x and y, so 2
         // lands in the second and 5 in the fifth.
         EXPECT_EQ(h.srcY, 2);
         EXPECT_EQ(h.anchorX, 5);
         EXPECT_EQ(h.changed, 1);
       }},
      {"CReduct", "CReduct 1, 32768\nCReduct 2, 3, 2",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult&) {
         // The divisor is 65536 when left out, so 32768 means one half, and all axes get the same
         // scale. With a divisor given, 3 / 2 is 1.5.
         EXPECT_EQ(c.zoomX, 0.5f);
         EXPECT_EQ(c.zoomZ, 0.5f);
         EXPECT_EQ(h.zoomY, 1.5f);
         EXPECT_EQ(c.changed, 1);
       }},
      {"CReduct and CReductXY by 0 change nothing", "CReduct 1, 5, 0\nCReductXY 1, 1, 2, 3, 0",
       [](const CellRecord& c, const CellRecord&, const ScriptRunResult&) {
         // A divisor of 0 leaves the scale at 1.0 and sets no mark.
         EXPECT_EQ(c.zoomX, 1.0f);
         EXPECT_EQ(c.changed, 0);
       }},
      {"CReductXY defaults to the current scale", "CReduct 1, 81920\nCReductXY 1, 65536\nCReductXY 2, 1, 2, 3, 4",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult&) {
         // 81920 / 65536 makes every axis 1.25. CReductXY then gives only x, so x becomes 1.0 and
         // y stays at 1.25.
         EXPECT_EQ(c.zoomX, 1.0f);
         EXPECT_EQ(c.zoomY, 1.25f);
         EXPECT_EQ(h.zoomZ, 0.75f);
       }},
      {"CTone toward white and black", "CTone 1, 384\nCTone 2, 256",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult&) {
         // From 256 up the tone runs back down toward white as 511 minus the value: 384 gives 127,
         // and 256 gives the full 255. Smaller values, such as 40 in the next row, are stored as
         // they are with black as the colour.
         EXPECT_EQ(c.tone, 127);
         EXPECT_EQ(c.toneColour, 0xFFFFFFu);
         EXPECT_EQ(h.tone, 255);
         EXPECT_EQ(h.toneColour, 0xFFFFFFu);
         EXPECT_EQ(c.changed, 1);
       }},
      {"CTone down and CToneC", "CTone 1, 40\nCToneC 2, 0x123456, 9",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult&) {
         EXPECT_EQ(c.tone, 40);
         EXPECT_EQ(c.toneColour, 0u);
         EXPECT_EQ(h.toneColour, 0x123456u);
         EXPECT_EQ(h.tone, 9);
       }},
      {"CMove", "CMove 1, 0, 0\nCMove 2, 3, -4",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult&) {
         // The offsets are relative, so 0, 0 leaves a cell at (100, 100) where it is and sets no
         // mark.
         EXPECT_EQ(c.changed, 0);
         EXPECT_EQ(h.x, 3);
         EXPECT_EQ(h.y, -4);
         EXPECT_EQ(h.changed, 0);
       }},
      {"CAlpha and CAlphaM", "CAlpha 1, 77\nCAlphaM 2, 128, 0",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult&) {
         EXPECT_EQ(c.alpha, 77);
         EXPECT_EQ(c.alphaMode, 1);
         // Mode 0 stores 256 as the alpha whatever was passed, here 128; CAlpha by itself selects
         // mode 1.
         EXPECT_EQ(h.alpha, 256);
         EXPECT_EQ(h.alphaMode, 0);
         EXPECT_EQ(h.changed, 1);
       }},
      {"CAlphaM modes 1-3 and beyond", "CAlphaM 1, 64, 2\nCAlphaM 2, 9, -1",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult&) {
         EXPECT_EQ(c.alphaMode, 2);
         EXPECT_EQ(c.alpha, 64);
         // A mode outside the known range, here -1, falls back to 0.
         EXPECT_EQ(h.alphaMode, 0);
       }},
      {"CCKey does not mark", "CCKey 1, 0xFF00FF00",
       [](const CellRecord& c, const CellRecord&, const ScriptRunResult&) {
         EXPECT_EQ(c.colourKey, 0xFF00FF00u);
         EXPECT_EQ(c.changed, 0);
       }},
      {"CClip shares an entry", "CClip 1, 1, 2, 3, 4\nCClip 2, 1, 2, 3, 4\nCClip 99, 5, 6, 7, 8",
       [](const CellRecord& c, const CellRecord& h, const ScriptRunResult&) {
         EXPECT_EQ(c.clipIndex, 1);
         EXPECT_EQ(h.clipIndex, 1);
         EXPECT_EQ(c.changed, 0);
         // Entry 0 is there before the body runs, and both cells share entry 1. The clip for cell
         // 99, which does not exist, must not use up an entry, or the count would be 3.
         EXPECT_EQ(ClipRectCount, 2);
       }},
      {"CAdjMsg with smooth text", "CSrc 1, 10, 20, 30, 40\nCAdjMsg 1, 4, 6",
       [](const CellRecord& c, const CellRecord&, const ScriptRunResult&) {
         // Position and size are doubled and the two arguments are then taken off the position: 10
         // * 2 - 4 is 16 and 20 * 2 - 6 is 34, while 30 x 40 becomes 60 x 80.
         EXPECT_EQ(c.srcX, 16);
         EXPECT_EQ(c.srcY, 34);
         EXPECT_EQ(c.srcW, 60);
         EXPECT_EQ(c.srcH, 80);
       }},
      {"commands on missing cells change nothing", "CPos 9, 1\nCTone -1, 3\nCMove 1501, 1, 1\nCReduct 1500, 2",
       [](const CellRecord& c, const CellRecord&, const ScriptRunResult&) { EXPECT_EQ(c.changed, 0); }},
      {"CRedraw, CStencil, CReductR, CRotate do nothing", "CRedraw 1\nCStencil 1, 2\nCReductR 1, 2, 3\nCRotate 1, 2",
       [](const CellRecord& c, const CellRecord&, const ScriptRunResult&) { EXPECT_EQ(c.changed, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Four frames, because the ratio row waits inside its body and its last CPos runs in frame 2.
    SceneRun r = runBody(c.body, 4);
    ASSERT_TRUE(r.result.started) << r.result.logText();
    // Both cells must be in the snapshot before the check reads them. A failed ASSERT leaves the
    // whole test, so the rows after it are not run.
    ASSERT_TRUE(r.last.has(1) && r.last.has(2));
    c.check(r.last.cell(1), r.last.cell(2), r.result);
  }
}

TEST(StateCommandsTest, ExtendedDrawAndParameters) {
  // -1 is none of the expected values, so a probe that did not run makes the checks below fail.
  int32_t kind = -1, record = -1, p3 = -1;
  SceneRun r = runBody(R"(CExtDraw 1, 2
CExtPrm 1, 3, 40
CExtPrm 1, 3, 2, 16
CExtPrm 1, 3, 100, 255
CExtPrm 2, 3, 101, 255
CExtDraw 2, 48
CExtDraw 2, -2
Wait 1
CExtDraw 1, -1
CExtPrm 1, 0, 102, 255
)",
                       3, [&](int f) {
                         // The record must be read in frame 1: after its Wait the body drops the
                         // effect in frame 2, and the last snapshot no longer has it.
                         if (f == 1) {
                           kind = CellTable[1]->effectKind;
                           record = CellTable[1]->effectRecord;
                           p3 = DRAWextParamRecord(record)->params[3];
                         }
                       });
  // The kind is stored as the effect number plus one, so that 0 can mean no effect; CExtDraw 1, -1
  // therefore clears it.
  EXPECT_EQ(kind, 3);
  EXPECT_GT(record, 0);
  // 40 is stored first, then operation 16 adds 2.
  EXPECT_EQ(p3, 42);
  EXPECT_EQ(r.result.reg(100), 42);
  EXPECT_EQ(r.result.reg(101), 0);  // no record: 0
  EXPECT_EQ(r.last.cell(2).effectKind, 0);  // 48 and -2 refused
  EXPECT_EQ(r.last.cell(1).effectKind, 0);
  EXPECT_EQ(r.last.cell(1).effectRecord, 0);
  EXPECT_EQ(r.result.reg(102), 0);
}

TEST(StateCommandsTest, WaitsResumeAfterTheirFrames) {
  struct WaitCase {
    const char* name;
    const char* body;
    // The command runs in frame 1, so the resume frame is 1 plus its wait count: 3 gives 4. CSrcA
    // and CSrcAC take the count as their second argument, CCellA as its last.
    int resumeFrame;  // the frame in which @100 is set
  } cases[] = {
      {"CSrcA 3", "CSrcA 1, 3, 1, 2, 3, 4", 4},
      {"CSrcA 0 goes on at once", "CSrcA 1, 0, 1, 2, 3, 4", 1},
      {"CSrcA below 0 changes nothing and goes on", "CSrcA 1, -1, 1, 2, 3, 4", 1},
      {"CSrcAC 2", "CSrcAC 1, 2, 1, 2, 3, 4, 5, 6", 3},
      {"CCellA 2", "CCellA 1, 0, 2", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int seen = -1;
    int32_t srcX = -1;
    SceneRun r = TESTrunScene(std::string(":main\nCMake 1, 0, 0, 0, 10, 10\nWait 1\n") + c.body + "\n@100 = 1\n", 6,
                              [&](int f) {
                                // Keeps the first frame in which the register is set; later frames
                                // must not overwrite it.
                                if (seen < 0 && RegisterFile[100] == 1) seen = f;
                                if (f == 1) srcX = CellTable[1]->srcX;
                              });
    EXPECT_EQ(seen, c.resumeFrame);
    // The row is picked by the first 11 letters of its name, so renaming it changes which check it
    // gets.
    if (std::strncmp(c.name, "CSrcA below", 11) == 0) {
      EXPECT_EQ(srcX, 0);
    } else if (c.name[1] == 'S') {
      // The second letter separates the CSrcA and CSrcAC rows from CCellA. The source is read in
      // frame 1, before a waiting script goes on, which shows that the wait follows the change.
      EXPECT_EQ(srcX, 1);  // the change comes in the first run
    }
  }
}

TEST(StateCommandsTest, TileCommandsPickFromTheTable) {
  // CellTSet runs the lines at the label like a subroutine, and the CellI of width 0 ends the
  // table and returns. The Jump keeps the script from running into the table a second time, where
  // that last CellI would have no caller to return to.
  SceneRun r = TESTrunScene(R"(:main
SMake 5, 64, 16
CellTSet 5, "tiles"
@100 = 1
CMake 1, 5
CShow 1, 1
CCell 1, 2
CMake 2, 5
CCell 2, 1, 5
CCell 2, 7
CMake 3
CCell 3, 0, 5
Jump "idle"
:tiles
CellI 0, 0, 16, 16, 8, 8
CellI 16, 0, 16, 16, 8, 8
CellI 32, 0, 16, 16, 1, 2
CellI 0, 0, 0, 0, 0, 0
)",
                            2);
  ASSERT_TRUE(r.result.started) << r.result.logText();
  EXPECT_EQ(r.result.reg(100), 1);  // returned to the line after CellTSet
  // Tile numbers start at 0, so tile 2 is the third CellI line, with source x 32 and anchor (1,
  // 2).
  EXPECT_EQ(r.last.cell(1).srcX, 32);
  EXPECT_EQ(r.last.cell(1).anchorY, 2);
  EXPECT_EQ(r.last.cell(2).srcX, 16);  // index 7 is past the table
  EXPECT_EQ(r.last.cell(3).srcX, 0);
  // The third argument of CCell names the surface whose table is used, so cell 3 gets the first
  // tile of surface 5.
  EXPECT_EQ(r.last.cell(3).srcW, 16);
  EXPECT_EQ(r.last.cell(3).srcSurface, 0);  // the surface is not changed
}

}  // namespace
