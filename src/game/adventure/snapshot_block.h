// The game state that a page start takes: one flat little-endian record of
// fixed offsets, which is also what every slot save file and the ring file
// store. Most of it is other modules' tables copied whole; SnapshotRows
// says where each lies.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "compositor/ext_params.h"
#include "script/vm/cells.h"

inline constexpr int SnapshotBlockSize = 237860;

// Where the pieces lie that the capture builds rather than copies, and the
// ones that tests and the restore look at.
inline constexpr int SnapshotMusicAt = 0;
inline constexpr int SnapshotSurfCountsAt = 28;
inline constexpr int SnapshotSurfFileIdsAt = 348;
inline constexpr int SnapshotSurfLogAt = 1628;
inline constexpr int SnapshotCellsAt = 9308;
inline constexpr int SnapshotChipAt = 35548;
inline constexpr int SnapshotHistoryAt = 35956;
inline constexpr int SnapshotHistoryMarksAt = 67956;
inline constexpr int SnapshotHistoryCountAt = 75956;
inline constexpr int SnapshotPageStartAt = 75960;
inline constexpr int SnapshotPageKindAt = 75964;
inline constexpr int SnapshotCurrentPageAt = 75968;
inline constexpr int SnapshotWindowsAt = 75972;
inline constexpr int SnapshotHideListAt = 95044;
inline constexpr int SnapshotHideCountAt = 95300;
inline constexpr int SnapshotMenuAt = 95368;
inline constexpr int SnapshotMenuActiveCountAt = 95752;
inline constexpr int SnapshotCursorNameAt = 95900;
inline constexpr int SnapshotCursorWordsAt = 95932;
inline constexpr int SnapshotCallStacksAt = 95964;
inline constexpr int SnapshotCallDepthsAt = 154716;
inline constexpr int SnapshotRegistersAt = 154920;
inline constexpr int SnapshotStandAt = 162920;
inline constexpr int SnapshotEventsAt = 167240;
inline constexpr int SnapshotCalendarAt = 169180;
inline constexpr int SnapshotSnapSourceAt = 172000;
inline constexpr int SnapshotThumbnailOffset = 173060;  // 120 x 90 x 3 bytes
inline constexpr int SnapshotThumbnail2At = 205460;

inline constexpr int SnapshotCellEntries = 80;
inline constexpr int SnapshotSavedRegisters = 2000;
inline constexpr int SnapshotStandEntries = 20;  // bindings and keys 0-19
inline constexpr int SnapshotNameSize = 32;      // module and cursor names

// One cell entry: the record (taskPosition relative to the module's code,
// -1 when the module was not loaded; srcSurface -1 marks an empty entry) and
// its effect parameters, zero without a record.
struct SnapCellEntry {
  CellRecord cell;
  ExtParamRecord params;
};
static_assert(sizeof(SnapCellEntry) == 328);

// A call frame as saved: the module name cut to 31 bytes.
struct SnapCallFrame {
  char module[SnapshotNameSize];
  int32_t position;
};
static_assert(sizeof(SnapCallFrame) == 36);

extern uint8_t SnapshotBlock[SnapshotBlockSize];
extern int32_t SnapshotValid;  // 0 until the first capture
// A rectangle that nothing sets, stored and restored with every page.
extern int32_t SnapshotReservedRect[4];

// Which capture fills a row; None rows are left as they are.
enum class SnapPiece : uint8_t { Scene, History, None };
// Rows the capture builds by hand instead of copying the owner whole.
enum class SnapBuild : uint8_t { Copy, Cells, Chip, CursorName, CallStacks, CallDepths, Thumbnail, Keep };
struct SnapshotRow {
  uint32_t offset, size;
  const void* owner;  // the live table of a Copy row
  SnapPiece piece;
  SnapBuild build;
};
inline constexpr int SnapshotRowCount = 37;
extern const std::array<SnapshotRow, SnapshotRowCount> SnapshotRows;

// The scene piece (everything but the history); refused (the block keeps
// the last capture, 0 returned) while stack 50 is full, as there is no room
// for the page's own frame. Sets SnapshotValid.
int SAVtakeSnapshotScene();
// The history piece: the page history, its marks and its count.
void SAVtakeSnapshotHistory();
// Both pieces.
int SAVtakeSnapshot();

// Null when a restore may use every index the block holds, else why not.
const char* SAVcheckBlock(const uint8_t* block);
