// The block check that guards every restore: a real capture passes, and
// each index a restore uses is refused, one field at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/adventure/keep_lists.h"
#include "game/adventure/snapshot_block.h"
#include "game/simulation/event_schedule.h"
#include "platform/display/surfaces.h"
#include "scene/effects/snapshots.h"
#include "scene/text/message_window.h"
#include "script/vm/flow.h"
#include "support/engine_fixture.h"

// The cell record is one base of plain words: its field offsets are fixed.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

using SnapshotCheckTest = EngineTest;

// Byte offset of the fourth saved cell entry, 9308 + 3 * 328 = 10292. The cases add CellRecord
// offsets straight to it, which works only while the cell record is the first member of
// SnapCellEntry.
constexpr size_t kEntry3 = SnapshotCellsAt + 3 * sizeof(SnapCellEntry);

// Takes one capture as the good block, then damages a fresh copy of it for each case, so a refusal
// can only come from the field under test.
TEST_F(SnapshotCheckTest, ARealCaptureIsAcceptedAndEachBadFieldRefused) {
  // 31 is the highest window a cell may name: the table below has 32 refused.
  CELLcreate(5)->msgWindow = 31;
  CELLcreate(9)->overlayMode = 3;
  // Keep lists store the id plus one, so 6 is cell 5 and 10 is cell 9. Cell 9 goes into entry 3,
  // the entry the cases below damage.
  CellRestoreList[0] = 6;
  CellRestoreList[3] = 10;
  SurfRestoreList[0] = 21;
  SurfRestoreCounts[0] = 2;
  // With file id 0, word4 of this record is checked as a partner entry, and the case that sets it
  // to 80 is refused.
  SurfRestoreFileIds[0] = 0;
  SurfRestoreFileIds[1] = 0xFFFFFFFFu;  // a colour filter's curve may fill word 4
  SurfRestoreLog[1].word4 = 0x7F7F7F7F;
  // Both steps are asserts because every later result depends on starting from an accepted block.
  ASSERT_EQ(SAVtakeSnapshot(), 1);
  ASSERT_EQ(SAVcheckBlock(SnapshotBlock), nullptr);
  const std::vector<uint8_t> good(SnapshotBlock, SnapshotBlock + SnapshotBlockSize);

  // A 32-bit value to write at a byte offset from the block's start, and the exact text the check
  // must return for it.
  struct Case {
    size_t at;
    int32_t value;
    const char* reason;
  };
  const Case cases[] = {
      {SnapshotHistoryCountAt, 8001, "history count"},
      {SnapshotHistoryCountAt, -1, "history count"},
      {SnapshotPageKindAt, 16, "page kind"},
      {SnapshotCurrentPageAt, 0x30000000 + 24000, "current page"},
      {SnapshotCurrentPageAt, -2, "current page"},
      {SnapshotCallDepthsAt + 4 * 7, 33, "call depth"},
      {SnapshotCallDepthsAt + 4 * 7, -1, "call depth"},
      {SnapshotCallDepthsAt + 4 * OutsideListStack, 0, "page frame missing"},
      {kEntry3 + offsetof(CellRecord, srcSurface), 1008, "cell source surface"},
      {kEntry3 + offsetof(CellRecord, srcSurface), -2, "cell source surface"},
      {kEntry3 + offsetof(CellRecord, dstSurface), -1, "cell target surface"},
      {kEntry3 + offsetof(CellRecord, effectKind), 49, "cell effect kind"},
      {kEntry3 + offsetof(CellRecord, clipIndex), 16, "cell clip index"},
      {kEntry3 + offsetof(CellRecord, msgWindow), 32, "cell message window"},
      {kEntry3 + offsetof(CellRecord, showDepth), 4, "cell show depth"},
      {kEntry3 + offsetof(CellRecord, overlayMode), 1, "cell overlay mode"},
      {kEntry3 + offsetof(CellRecord, taskPosition), 12, "cell program position"},
      {kEntry3 + offsetof(CellRecord, taskPosition), -8, "cell program position"},
      {SnapshotSurfCountsAt + 4, 5, "surface log count"},
      {SnapshotSurfCountsAt, -1, "surface log count"},
      {SnapshotSurfLogAt + offsetof(SurfRestoreRecord, word4), 80, "surface log partner entry"},
      {SnapshotSnapSourceAt, 1008, "snapshot source"},
      {SnapshotSnapSourceAt, -2, "snapshot source"},
      {SnapshotHideCountAt, 33, "hide list count"},
      {SnapshotHideListAt, 1500, "hide list cell"},  // with the count at 1, below
      {SnapshotMenuActiveCountAt, 17, "menu active count"},
      {SnapshotEventsAt + offsetof(EventSchedule, counts) + 4 * 2, 17, "an event list's count is outside 0-16"},
      {SnapshotEventsAt + 4 * 5, 1024, "an event list names a row outside 0-1023"},
  };
  for (const Case& c : cases) {
    // Undoes the previous case's damage, which could otherwise be reported first.
    std::memcpy(SnapshotBlock, good.data(), good.size());
    // Entry 0 of the hide list is in use only when the count is at least 1.
    if (c.at == SnapshotHideListAt) {
      const int32_t one = 1;
      std::memcpy(SnapshotBlock + SnapshotHideCountAt, &one, 4);
    }
    std::memcpy(SnapshotBlock + c.at, &c.value, 4);
    const char* why = SAVcheckBlock(SnapshotBlock);
    // If the check wrongly accepts the block, why is null; EXPECT_STREQ reports that as a failure
    // and the loop goes on.
    EXPECT_STREQ(why, c.reason) << "offset " << c.at << " value " << c.value;
  }

  // Fixed strings must end within their fields.
  const size_t strings[] = {SnapshotCursorNameAt, SnapshotCallStacksAt + 40 * 32 * sizeof(SnapCallFrame),
                            kEntry3 + offsetof(CellRecord, taskModuleName), 172020 + 3 * SnapNameSize,
                            SnapshotWindowsAt + 31 * sizeof(MessageWindow) + offsetof(MessageWindow, rubyText)};
  // Paired by index with the offsets above. Filling all 32 bytes of a name leaves no room for the
  // ending zero.
  const size_t lengths[] = {32, 32, 32, SnapNameSize, 8};
  for (size_t i = 0; i < std::size(strings); ++i) {
    std::memcpy(SnapshotBlock, good.data(), good.size());
    std::memset(SnapshotBlock + strings[i], 'a', lengths[i]);
    // Any reason will do here; only the refusal matters.
    EXPECT_NE(SAVcheckBlock(SnapshotBlock), nullptr) << "string at " << strings[i];
  }
}

}  // namespace
