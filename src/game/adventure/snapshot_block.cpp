// The snapshot block's storage and its table of rows: which live table lies
// where. Offsets are laid out from the owners' sizes in order and each is
// pinned below, so an owner whose record changes size fails the build.
#include "game/adventure/snapshot_block.h"

#include "game/adventure/menu_state.h"
#include "game/simulation/calendar_cells.h"
#include "game/simulation/event_schedule.h"
#include "platform/display/surfaces.h"
#include "platform/input/message_keys.h"
#include "scene/cells/composition.h"
#include "scene/cells/cursor_tables.h"
#include "scene/effects/chips.h"
#include "scene/effects/snapshots.h"
#include "scene/sound/music.h"
#include "scene/stand/stand.h"
#include "scene/text/faces.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "script/vm/flow.h"
#include "script/vm/page_words.h"
#include "shared/play_mode.h"
#include "shared/registers.h"

// Describes the snapshot block as consecutive rows, each tying a byte range to the live table it
// mirrors, or to a build step where a plain copy will not do. The rows are listed without offsets;
// laidOut adds those up at compile time, and the assertions compare them with the stored format.
// Slot files carry the block byte for byte, so the order and sizes of the rows are a file format:
// moving one would make existing saves read into the wrong tables.
alignas(8) uint8_t SnapshotBlock[SnapshotBlockSize];
int32_t SnapshotValid;
// Gives row 21 an owner of 16 bytes, which keeps the rows after it, from 95956 on, in place.
int32_t SnapshotReservedRect[4];

namespace {

constexpr SnapPiece Scene = SnapPiece::Scene, History = SnapPiece::History;

// Takes the owner by reference, so sizeof(T) is the whole array and not a pointer; laidOut
// replaces the 0 offset.
template <class T>
constexpr SnapshotRow whole(const T& owner, SnapPiece piece = Scene) {
  return {0, sizeof(T), &owner, piece, SnapBuild::Copy};
}
// Entries First to First + Count - 1 of a table.
template <size_t First, size_t Count, class T, size_t N>
constexpr SnapshotRow part(const T (&owner)[N]) {
  // Stops a range past the table's end at compile time: part<1, 2> needs at least 3 entries.
  static_assert(First + Count <= N);
  return {0, sizeof(T) * Count, &owner[First], Scene, SnapBuild::Copy};
}
// There is no owner address to copy from, so the size must be given and build says how the bytes
// are handled.
constexpr SnapshotRow built(uint32_t size, SnapBuild build, SnapPiece piece = Scene) {
  return {0, size, nullptr, piece, build};
}

constexpr std::array<SnapshotRow, SnapshotRowCount> laidOut(std::array<SnapshotRow, SnapshotRowCount> rows) {
  // Each row starts where the one before ended, with no padding: row 0 is 28 bytes, so row 1
  // starts at 28.
  uint32_t at = 0;
  for (SnapshotRow& r : rows) {
    r.offset = at;
    at += r.size;
  }
  return rows;
}

}  // namespace

// The assertions below index rows by their position here, so inserting or reordering one shifts
// both the numbers and the later offsets. Registers from SnapshotSavedRegisters up are not in the
// block, so a save does not hold them.
constexpr std::array<SnapshotRow, SnapshotRowCount> SnapshotRows = laidOut({{
    whole(MusicLink),                                         // 0
    whole(SurfRestoreCounts),                                 // 1
    whole(SurfRestoreFileIds),                                // 2
    whole(SurfRestoreLog),                                    // 3
    built(SnapshotCellEntries * sizeof(SnapCellEntry), SnapBuild::Cells),
    built(sizeof(ChipRecord), SnapBuild::Chip),               // 5
    whole(PageHistory, History),                              // 6
    whole(PageHistoryMarks, History),                         // 7
    whole(HistoryCount, History),                             // 8
    whole(PageStartOffset),                                   // 9
    whole(PageKind),                                          // 10
    whole(CurrentPage),                                       // 11
    whole(MessageWindowTable),                                // 12
    whole(MsgCursorCells),                                    // 13
    whole(MsgCursorCellCount),                                // 14
    whole(MsgHideState),                                      // 15
    whole(CurHideState),                                      // 16
    whole(FaceConvTable),                                     // 17
    whole(MenuState),                                         // 18
    built(SnapshotNameSize, SnapBuild::CursorName),           // 19
    part<1, 2>(CursorMode),                                   // 20: the show and forced words
    whole(SnapshotReservedRect),                              // 21
    whole(OverlaysOff),                                       // 22
    whole(SkipActive),                                        // 23
    built(CallStackCount * CallStackDepth * sizeof(SnapCallFrame), SnapBuild::CallStacks),
    built(sizeof(CallDepths), SnapBuild::CallDepths),         // 25
    part<0, SnapshotSavedRegisters>(RegisterFile),            // 26
    whole(StandSlotTable),                                    // 27
    part<0, SnapshotStandEntries>(StandBindingTable),         // 28
    part<0, SnapshotStandEntries>(StandKeyTable),             // 29
    whole(EvtSchedule),                                       // 30
    whole(CalendarCells),                                     // 31
    whole(SnapSource),                                        // 32
    whole(SnapOverlayOps),                                    // 33
    whole(SnapOverlayNames),                                  // 34
    built(SnapBufferSize, SnapBuild::Thumbnail),              // 35
    built(SnapBufferSize, SnapBuild::Keep, SnapPiece::None),  // 36: the second thumbnail
}});

// The stored format: every row at its fixed offset.
static_assert(SnapshotRows[0].offset == SnapshotMusicAt && SnapshotRows[0].size == 28);
// Offsets are running sums, so an owner that grows by 4 bytes moves every later row by 4; the
// first assertion to fail names the row just after it.
static_assert(SnapshotRows[1].offset == SnapshotSurfCountsAt);
static_assert(SnapshotRows[2].offset == SnapshotSurfFileIdsAt);
static_assert(SnapshotRows[3].offset == SnapshotSurfLogAt);
static_assert(SnapshotRows[4].offset == SnapshotCellsAt);
static_assert(SnapshotRows[5].offset == SnapshotChipAt);
static_assert(SnapshotRows[6].offset == SnapshotHistoryAt);
static_assert(SnapshotRows[7].offset == SnapshotHistoryMarksAt);
static_assert(SnapshotRows[8].offset == SnapshotHistoryCountAt);
static_assert(SnapshotRows[9].offset == SnapshotPageStartAt);
static_assert(SnapshotRows[10].offset == SnapshotPageKindAt);
static_assert(SnapshotRows[11].offset == SnapshotCurrentPageAt);
static_assert(SnapshotRows[12].offset == SnapshotWindowsAt);
static_assert(SnapshotRows[13].offset == SnapshotHideListAt);
static_assert(SnapshotRows[14].offset == SnapshotHideCountAt);
// Worked through from here: MsgHideState takes 12 bytes, 95304 to 95316, CurHideState 4, to 95320,
// and FaceConvTable 48, which puts the menu row at 95368.
static_assert(SnapshotRows[15].offset == 95304);
static_assert(SnapshotRows[16].offset == 95316);
static_assert(SnapshotRows[17].offset == 95320);
static_assert(SnapshotRows[18].offset == SnapshotMenuAt);
// Offsets inside a record are pinned as well, since swapping two fields of equal size would leave
// the record's size and all later rows unchanged.
static_assert(SnapshotRows[18].offset + offsetof(MenuStateRecord, activeCount) == SnapshotMenuActiveCountAt);
static_assert(SnapshotRows[18].offset + offsetof(MenuStateRecord, itemStatus) == 95756);
static_assert(SnapshotRows[18].offset + offsetof(MenuStateRecord, rect) == 95884);
static_assert(SnapshotRows[19].offset == SnapshotCursorNameAt);
static_assert(SnapshotRows[20].offset == SnapshotCursorWordsAt);
static_assert(SnapshotRows[21].offset == 95940);
static_assert(SnapshotRows[22].offset == 95956);
static_assert(SnapshotRows[23].offset == 95960);
static_assert(SnapshotRows[24].offset == SnapshotCallStacksAt);
static_assert(SnapshotRows[25].offset == SnapshotCallDepthsAt);
static_assert(SnapshotRows[26].offset == SnapshotRegistersAt);
static_assert(SnapshotRows[27].offset == SnapshotStandAt);
// The 160 bytes to the next row are 20 bindings of 8; the 20 keys of 68 after them take 1360 and
// end at 167240, where the events start.
static_assert(SnapshotRows[28].offset == 165720);
static_assert(SnapshotRows[29].offset == 165880);
static_assert(SnapshotRows[30].offset == SnapshotEventsAt);
static_assert(SnapshotRows[30].offset + offsetof(EventSchedule, counts) == 167560);
static_assert(SnapshotRows[30].offset + offsetof(EventSchedule, counters) == 167580);
static_assert(SnapshotRows[30].offset + offsetof(EventSchedule, values) == 168860);
static_assert(SnapshotRows[31].offset == SnapshotCalendarAt);
static_assert(SnapshotRows[31].offset + offsetof(CalendarCellTable, count) == 171996);
static_assert(SnapshotRows[32].offset == SnapshotSnapSourceAt);
static_assert(SnapshotRows[33].offset == 172004);
static_assert(SnapshotRows[34].offset == 172020);
static_assert(SnapshotRows[35].offset == SnapshotThumbnailOffset);
static_assert(SnapshotRows[36].offset == SnapshotThumbnail2At);
// Closes the sum: the last row must end at 237860, the number of bytes SAVencodeSlot copies into a
// slot file.
static_assert(SnapshotRows[36].offset + SnapshotRows[36].size == SnapshotBlockSize);
// Owner records as stored.
static_assert(sizeof(MessageWindow) == 596 && sizeof(ChipRecord) == 408 && sizeof(StandSlot) == 140);
// Single records are checked too, because a table's total could stay the same if its records grew
// while its entry count fell.
static_assert(sizeof(StandBinding) == 8 && sizeof(StandKey) == 68 && sizeof(SurfRestoreRecord) == 24);
static_assert(sizeof(CalendarCellRecord) == 44 && sizeof(CellRecord) == 248 && sizeof(ExtParamRecord) == 80);
static_assert(sizeof(MsgCursorCells) == 256 && sizeof(MsgHideState) == 12 && sizeof(FaceConvTable) == 48);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"  // one base of plain words: the layout is fixed
// These fields could trade places without changing sizeof(CellRecord), which the size check above
// would not notice.
static_assert(offsetof(CellRecord, srcSurface) == 12 && offsetof(CellRecord, shown) == 92);
static_assert(offsetof(CellRecord, changed) == 96 && offsetof(CellRecord, effectKind) == 100);
static_assert(offsetof(CellRecord, effectRecord) == 104 && offsetof(CellRecord, taskModule) == 188);
static_assert(offsetof(CellRecord, overlayMode) == 240);
#pragma GCC diagnostic pop
