// The page start's capture of script-built scenes, field by field: the
// surface log named from the registry, cell entries with holes, relative
// positions and effect parameters, the first emitter, the page frame on
// stack 50, registers 0-1999, and the two pieces taken apart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/adventure/cursor.h"
#include "game/adventure/keep_lists.h"
#include "game/adventure/menu_state.h"
#include "game/adventure/pages.h"
#include "game/adventure/snapshot_block.h"
#include "platform/display/surfaces.h"
#include "scene/cells/composition.h"
#include "scene/cells/surface_cmds.h"
#include "scene/effects/chips.h"
#include "scene/effects/snapshots.h"
#include "scene/sound/music.h"
#include "script/vm/flow.h"
#include "script/vm/page_words.h"
#include "script/vm/vm.h"
#include "platform/host/headless.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/picture_writer.h"
#include "support/script_harness.h"

namespace {

int32_t blockWord(size_t at) {
  int32_t v;
  std::memcpy(&v, SnapshotBlock + at, 4);
  return v;
}

SnapCellEntry blockCell(int e) {
  SnapCellEntry entry;
  std::memcpy(&entry, SnapshotBlock + SnapshotCellsAt + e * sizeof entry, sizeof entry);
  return entry;
}

SnapCallFrame blockFrame(int stack, int depth) {
  SnapCallFrame f;
  std::memcpy(&f, SnapshotBlock + SnapshotCallStacksAt + (stack * CallStackDepth + depth) * sizeof f, sizeof f);
  return f;
}

std::string bmpFile() {
  const std::vector<uint8_t> b = BMPTencode(4, 4, 24, std::vector<uint32_t>(16, 0x336699u));
  return std::string(b.begin(), b.end());
}

// Runs the scene script and captures after its first frame.
ScriptRunResult captureAfter(const std::string& body, const std::function<void()>& before = nullptr,
                             bool capture = true) {
  ScriptRunOptions o;
  o.frames = 2;
  o.afterFrame = [&](int frame) {
    if (frame != 0) return;
    if (before) before();
    if (capture) SAVtakeSnapshot();
  };
  const ScriptRunResult r = TESTrunScripts(
      {{"_system.zjs", ":main\n" + body + "\n:idle\nWait 1000\nJump \"idle\"\n:task\nWait 1000\nJump \"task\"\n"},
       {"Graph/bg01.bmp", bmpFile()}},
      o);
  EXPECT_TRUE(r.started) << r.logText();
  return r;
}

TEST(SnapshotCaptureTest, SurfacesAreNamedFromTheRegistry) {
  // pic.FBX comes first but only bg01.BMP's file part begins "bg01.bmp";
  // bg01.png is no picture kind the search knows, and BG01.fbx comes later.
  std::vector<SurfRestoreRecord> log;
  const ScriptRunResult r = captureAfter("IFileSet 1, \"pic.FBX\"\nIFileSet 3, \"bg01.png\"\nIFileSet 2, \"bg01.BMP\"\n"
                                         "IFileSet 4, \"BG01.fbx\"\n"
                                         "ISurfSet 20\nISurfSet 21\nLoadPic 20, \"bg01.bmp\"\nSMake 21, 8, 8",
                                         [&] {
                                           // As a blend at (0, 0) logs it: no id, zero words.
                                           SurfRestoreCounts[0] = 1;
                                           SurfRestoreLog[0] = {0, 0, 0, 0xFFFFFF, 0, 0};
                                           SurfRestoreFileIds[0] = 0;
                                           log.assign(SurfRestoreLog, SurfRestoreLog + 8);
                                         });
  ASSERT_FALSE(r.logged("Error")) << r.logText();
  EXPECT_EQ(SurfRestoreList[0], 21);
  EXPECT_EQ(blockWord(SnapshotSurfCountsAt), 1);
  EXPECT_EQ(blockWord(SnapshotSurfFileIdsAt), 3);  // stored id of 2
  // A made surface has no picture name: its id stays 0.
  EXPECT_EQ(blockWord(SnapshotSurfCountsAt + 4), 1);
  EXPECT_EQ(blockWord(SnapshotSurfFileIdsAt + 4 * SurfRestoreDepth), 0);
  EXPECT_EQ(std::memcmp(SnapshotBlock + SnapshotSurfLogAt, log.data(), log.size() * sizeof log[0]), 0);
}

TEST(SnapshotCaptureTest, AColourFilterKeepsItsMarkAndHighSurfacesTheirLog) {
  captureAfter("IFileSet 2, \"bg01.BMP\"\nISurfSet 20\nISurfSet 999", [] {
    // A filter logged on a surface named bg01.bmp, and a keeper above the picture surfaces.
    SurfRestoreCounts[0] = 1;
    SurfRestoreFileIds[0] = 0xFFFFFFFFu;
    SurfRestoreLog[0] = {0, 0, 0x105, 0, 0, 0};
    std::strcpy(PictureNameTable[20], "bg01.bmp");
    SurfRestoreList[2] = 1001;
    SurfRestoreCounts[2] = 1;
  });
  EXPECT_EQ(blockWord(SnapshotSurfFileIdsAt), -1);
  EXPECT_EQ(blockWord(SnapshotSurfFileIdsAt + 4 * 2 * SurfRestoreDepth), 0);
}

TEST(SnapshotCaptureTest, CellEntriesInListOrder) {
  int32_t modulePosition = 0;
  uint32_t livePosition = 0;
  captureAfter("IChrSet 5\nIChrSet 6\nIChrSet 7\nIChrSet 8\nIChrSet 9\nIChrReset 6\n"
               "CMake 5, 20, 0, 0, 4, 4, 10, 20\nCMake 7, 20, 0, 0, 4, 4, 30, 40\nCMake 8, 20\n"
               "CExtDraw 5, 3\nCExtPrm 5, 0, 77, 0\nCAnime 7, \"task\"",
               [&] {
                 CellRecord* c8 = CELLget(8);
                 std::strcpy(c8->taskModuleName, "gone");
                 c8->taskPosition = 17;
                 c8->effectRecord = 5000;  // outside the table: a zero image
                 livePosition = CELLget(7)->taskPosition;
                 modulePosition = static_cast<int32_t>(livePosition) - 1;
               });
  const SnapCellEntry e0 = blockCell(0), e1 = blockCell(1), e2 = blockCell(2), e3 = blockCell(3),
                      e4 = blockCell(4), e9 = blockCell(79);
  EXPECT_EQ(e0.cell.x, 10);
  EXPECT_EQ(e0.cell.srcSurface, 20);
  ASSERT_NE(e0.cell.effectRecord, 0);
  EXPECT_EQ(std::memcmp(&e0.params, &ExtParamTable[e0.cell.effectRecord], sizeof e0.params), 0);
  EXPECT_EQ(e0.params.params[0], 77);
  EXPECT_EQ(e0.cell.taskPosition, 0xFFFFFFFFu);  // no task: no position
  // A hole and a listed cell that does not exist: zero but for source -1.
  for (const SnapCellEntry* e : {&e1, &e4, &e9}) {
    SnapCellEntry expected{};
    expected.cell.srcSurface = -1;
    EXPECT_EQ(std::memcmp(e, &expected, sizeof expected), 0);
  }
  EXPECT_EQ(e2.cell.y, 40);
  ASSERT_NE(livePosition, 0u);
  EXPECT_EQ(static_cast<int32_t>(e2.cell.taskPosition), modulePosition);
  EXPECT_EQ(e3.cell.taskPosition, 0xFFFFFFFFu);       // its module is not loaded
  const ExtParamRecord zero{};
  EXPECT_EQ(std::memcmp(&e3.params, &zero, sizeof zero), 0);
  // Entry 3 lies at its fixed place.
  EXPECT_EQ(blockWord(9308 + 3 * 328 + 12), 20);
}

TEST(SnapshotCaptureTest, PageFrameRegistersAndOwners) {
  captureAfter("@1999 = 5\n@2000 = 6\n@7 = 8", [] {
    ChipTable.records[2].f[1] = 3;  // a particle of 3 comes first
    ChipTable.records[3].f[1] = 3;  // the first emitter, its own parent
    ChipTable.records[3].f[5] = 9;
    ChipTable.records[4].f[1] = 4;
    std::strcpy(CallStacks[OutsideListStack][0].module, "caller.zjs");
    CallStacks[OutsideListStack][0].position = 64;
    std::strcpy(CallStacks[OutsideListStack][1].module, std::string(40, 'x').c_str());
    CallDepths[OutsideListStack] = 1;
    CallDepths[3] = 2;
    PageStartOffset = 96;
    CurrentPage = 0x20000007;
    MusicLink = {5, 2, {3, 10, 20, 90, 80}};
    MenuState.activeCount = 4;
    std::strcpy(CursorName, "hand.cur");
    CursorMode[1] = 11;
    CursorMode[2] = 12;
  });
  SnapCallFrame caller = blockFrame(OutsideListStack, 0), page = blockFrame(OutsideListStack, 1);
  EXPECT_STREQ(caller.module, "caller.zjs");
  EXPECT_EQ(caller.position, 64);
  EXPECT_STREQ(page.module, CurrentFileName);
  EXPECT_EQ(page.position, 96);
  EXPECT_EQ(blockWord(SnapshotCallDepthsAt + 4 * OutsideListStack), 2);  // one deeper than live
  EXPECT_EQ(blockWord(SnapshotCallDepthsAt + 4 * 3), 2);
  EXPECT_EQ(CallDepths[OutsideListStack], 1);
  EXPECT_EQ(std::string(CallStacks[OutsideListStack][1].module), std::string(40, 'x'));  // live frame untouched
  EXPECT_EQ(blockWord(SnapshotRegistersAt + 4 * 1999), 5);
  EXPECT_EQ(blockWord(SnapshotRegistersAt + 4 * 7), 8);
  EXPECT_EQ(blockWord(SnapshotStandAt), 0);  // register 2000 is not stored: the stand table follows
  EXPECT_EQ(blockWord(SnapshotChipAt + 4 * 1), 3);
  EXPECT_EQ(blockWord(SnapshotChipAt + 4 * 5), 9);
  EXPECT_EQ(blockWord(SnapshotCurrentPageAt), 0x20000007);
  EXPECT_EQ(blockWord(SnapshotPageStartAt), 96);
  EXPECT_EQ(blockWord(SnapshotMusicAt), 5);
  EXPECT_EQ(blockWord(SnapshotMusicAt + 8 + 16), 80);
  EXPECT_EQ(blockWord(SnapshotMenuActiveCountAt), 4);
  EXPECT_STREQ(reinterpret_cast<const char*>(SnapshotBlock + SnapshotCursorNameAt), "hand.cur");
  EXPECT_EQ(blockWord(SnapshotCursorWordsAt), 11);
  EXPECT_EQ(blockWord(SnapshotCursorWordsAt + 4), 12);
  EXPECT_EQ(SnapshotValid, 1);
  EXPECT_EQ(SAVcheckBlock(SnapshotBlock), nullptr);
}

TEST(SnapshotCaptureTest, LongNamesAreCutWithinTheirFields) {
  captureAfter("", [] {
    std::memset(CursorName, 'c', sizeof CursorName - 1);
    std::memset(CallStacks[2][0].module, 'm', sizeof CallStacks[2][0].module - 1);
  });
  EXPECT_EQ(strnlen(reinterpret_cast<const char*>(SnapshotBlock + SnapshotCursorNameAt), 32), 31u);
  EXPECT_EQ(std::string(blockFrame(2, 0).module), std::string(31, 'm'));
}

TEST(SnapshotCaptureTest, AFullStackTakesNoScenePiece) {
  captureAfter("@7 = 8", [] {
    std::memset(SnapshotBlock, 0xAB, SnapshotBlockSize);
    CallDepths[OutsideListStack] = CallStackDepth;
    HistoryCount = 3;
    PageHistory[2] = 0x10000005;
  });
  // The history piece is taken; everything of the scene piece keeps the old bytes.
  EXPECT_EQ(blockWord(SnapshotHistoryCountAt), 3);
  EXPECT_EQ(blockWord(SnapshotHistoryAt + 8), 0x10000005);
  EXPECT_EQ(blockWord(SnapshotRegistersAt + 4 * 7), static_cast<int32_t>(0xABABABABu));
  EXPECT_EQ(blockWord(SnapshotCallDepthsAt + 4 * OutsideListStack), static_cast<int32_t>(0xABABABABu));
  EXPECT_EQ(SnapshotValid, 0);
  EXPECT_EQ(CallDepths[OutsideListStack], CallStackDepth);
}

TEST(SnapshotCaptureTest, ThePiecesAreTakenApart) {
  captureAfter("", [] {
    HistoryCount = 2;
    PageHistory[1] = 44;
    PageHistoryMarks[1] = 0xFF;
    SAVtakeSnapshotHistory();
    HistoryCount = 9;  // the scene piece leaves the history as it was
    RegisterFile[5] = 6;
    SAVtakeSnapshotScene();
  }, false);
  EXPECT_EQ(blockWord(SnapshotHistoryCountAt), 2);
  EXPECT_EQ(blockWord(SnapshotHistoryAt + 4), 44);
  EXPECT_EQ(SnapshotBlock[SnapshotHistoryMarksAt + 1], 0xFF);
  EXPECT_EQ(blockWord(SnapshotRegistersAt + 20), 6);
  // The second thumbnail area is never written by a capture.
  for (int i = 0; i < SnapBufferSize; ++i) ASSERT_EQ(SnapshotBlock[SnapshotThumbnail2At + i], 0) << i;
}

}  // namespace

namespace {

// The thumbnail re-renders the scene without presenting it. Cell 5 draws a
// small picture into surface 309 while hidden; the thumbnail shows it.
TEST(SnapshotThumbnailTest, ShowsTheWindowCellsForOneUnpresentedFrame) {
  const std::vector<uint8_t> png = PNGTfromPixels(16, 16, std::vector<uint32_t>(256, 0xFFCC3311u));
  ScriptRunOptions o;
  o.frames = 1;
  struct Seen {
    int before = -1, off = -1, kept = -1, withWindows = -1;
    int presentsChanged = -1, shownAfter = -1, sourceAfter = -1, overlaysAfter = -1, thumbMatches = -1;
    uint8_t blue = 0, red = 0;
  } seen;
  o.afterFrame = [&](int) {
    CellRecord* c = CELLget(5);
    ASSERT_NE(c, nullptr);
    seen.before = SAVtakeThumbnail();
    SAVtakeSnapshot();
    std::memset(SnapshotBlock + SnapshotThumbnailOffset, 0xAB, SnapBufferSize);
    RegisterFile[160] = 0;
    const int presents = TESTvideo().presentCount_;
    seen.off = SAVtakeThumbnail();
    seen.kept = SnapshotBlock[SnapshotThumbnailOffset] == 0xAB && TESTvideo().presentCount_ == presents;
    RegisterFile[160] = 1;
    RegisterFile[1502] = 0;
    c->dstSurface = 309;
    c->shown = 0;
    OverlaysOff = 1;
    seen.withWindows = SAVtakeThumbnail();
    seen.presentsChanged = TESTvideo().presentCount_ != presents;
    seen.shownAfter = c->shown;
    seen.sourceAfter = SnapSource;
    seen.overlaysAfter = OverlaysOff;
    std::vector<uint8_t> direct(SnapBufferSize);
    SNAPcopyScreen(direct.data(), 309, SnapWidth, SnapHeight, 2, 2, SnapOverlayOps, SnapOverlayNames);
    seen.thumbMatches = std::memcmp(direct.data(), SnapshotBlock + SnapshotThumbnailOffset, SnapBufferSize) == 0;
    seen.blue = SnapshotBlock[SnapshotThumbnailOffset];
    seen.red = SnapshotBlock[SnapshotThumbnailOffset + 2];
  };
  const ScriptRunResult r = TESTrunScripts(
      {{"_system.zjs", ":main\nSMake 309, 800, 600\nLoadPic 20, \"dot\"\nCMake 5, 20, 0, 0, 16, 16, 0, 0\n"
                       ":idle\nWait 1000\nJump \"idle\"\n"},
       {"Graph/dot.png", std::string(png.begin(), png.end())}},
      o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(seen.before, 0);  // before any capture
  EXPECT_EQ(seen.off, 1);
  EXPECT_EQ(seen.kept, 1);    // register 160 at 0: nothing composed, the thumbnail kept
  EXPECT_EQ(seen.withWindows, 1);
  EXPECT_EQ(seen.presentsChanged, 0);
  EXPECT_EQ(seen.shownAfter, 0);
  EXPECT_EQ(seen.sourceAfter, 1001);
  EXPECT_EQ(seen.overlaysAfter, 0);
  EXPECT_EQ(seen.thumbMatches, 1);
  EXPECT_EQ(seen.blue, 0x11);  // the cell was drawn while shown
  EXPECT_EQ(seen.red, 0xCC);
}

}  // namespace
