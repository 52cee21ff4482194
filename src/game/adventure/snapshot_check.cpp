// The snapshot block's check: a block comes from a save file or the ring
// file, so every number that a restore uses as an index is checked before
// anything is restored.
#include <cstring>

#include "game/adventure/menu_state.h"
#include "game/adventure/snapshot_block.h"
#include "game/simulation/calendar_view.h"
#include "game/simulation/event_schedule.h"
#include "platform/display/surfaces.h"
#include "scene/effects/snapshots.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "script/vm/flow.h"
#include "script/vm/page_words.h"

namespace {

// Decides whether a raw snapshot block may be restored, walking it at its fixed offsets and
// returning a short reason for the first field that fails, or null when none does. SAVcheckBlock
// tests the single counts and page words itself, then hands names, cells and the surface log to
// the helpers, and the event and calendar records to their own systems' checks. A count is always
// tested before the loop that it bounds. The live tables stay untouched throughout, so a refusal
// leaves nothing to undo.
constexpr int kSurfaceLimit = 1008;  // surfaces 0-1007
constexpr int kEffectKindLimit = 49;
constexpr int kClipLimit = 16;
// A saved program position has to be a multiple of this.
constexpr int kOpSize = 8;

// Copies the bytes out because the block is a plain byte array; reading through a cast pointer
// would break the aliasing rules.
int32_t word(const uint8_t* b, size_t at) {
  int32_t v;
  std::memcpy(&v, b + at, sizeof v);
  return v;
}
// Both ends are included, so index checks pass the table size less 1 while count checks pass the
// size itself.
bool within(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }
bool terminated(const uint8_t* b, size_t at, size_t size) { return std::memchr(b + at, 0, size) != nullptr; }

// An empty entry (srcSurface -1) gets no early exit: its other fields must be in range too, which
// is why the target surface has no -1 case.
const char* checkCell(const SnapCellEntry& e) {
  const CellRecord& c = e.cell;
  if (c.srcSurface != -1 && !within(c.srcSurface, 0, kSurfaceLimit - 1)) return "cell source surface";
  if (!within(c.dstSurface, 0, kSurfaceLimit - 1)) return "cell target surface";
  if (!within(c.effectKind, 0, kEffectKindLimit - 1)) return "cell effect kind";
  if (!within(c.clipIndex, 0, kClipLimit - 1)) return "cell clip index";
  if (!within(c.msgWindow, 0, MessageWindowCount - 1)) return "cell message window";
  if (!within(c.showDepth, 0, 3)) return "cell show depth";
  if (c.overlayMode != 0 && c.overlayMode != 2 && c.overlayMode != 3) return "cell overlay mode";
  // The capture stores the live position less 1, or 0xFFFFFFFF for none, which reads as -1 here.
  // So a live 17 is saved as 16 and passes, while 12 is refused because 12 % 8 is 4.
  const auto position = static_cast<int32_t>(c.taskPosition);
  if (position != -1 && (position < 0 || position % kOpSize != 0)) return "cell program position";
  if (std::memchr(c.taskModuleName, 0, sizeof c.taskModuleName) == nullptr) return "cell module name";
  return nullptr;
}

const char* checkSurfaceLog(const uint8_t* b) {
  for (int e = 0; e < SurfRestoreEntries; ++e) {
    const int32_t count = word(b, SnapshotSurfCountsAt + 4 * e);
    if (!within(count, 0, SurfRestoreDepth)) return "surface log count";
    for (int k = 0; k < count; ++k) {
      // Ids and operations share this flat index. With a depth of 4, operation 1 of entry 2 is
      // index 9, and its id lies at 348 + 36 = 384.
      const size_t at = static_cast<size_t>(e * SurfRestoreDepth + k);
      // A colour filter keeps its curve in the words that a paired load uses
      // for its partner's entry.
      if (word(b, SnapshotSurfFileIdsAt + 4 * at) == -1) continue;
      SurfRestoreRecord op;
      std::memcpy(&op, b + SnapshotSurfLogAt + at * sizeof op, sizeof op);
      // The compare is unsigned, so a negative partner number turns into a huge one and is refused
      // as well.
      if (op.word4 >= static_cast<uint32_t>(SurfRestoreEntries)) return "surface log partner entry";
    }
  }
  return nullptr;
}

const char* checkStrings(const uint8_t* b) {
  if (!terminated(b, SnapshotCursorNameAt, SnapshotNameSize)) return "cursor name";
  // Covers the frames above each stack's depth too, not just those in use. The search stops at the
  // field's end, so a name without a zero cannot lead it into the next field.
  for (int f = 0; f < CallStackCount * CallStackDepth; ++f)
    if (!terminated(b, SnapshotCallStacksAt + f * sizeof(SnapCallFrame), SnapshotNameSize)) return "call frame name";
  for (int i = 0; i < SnapOverlayCount; ++i)
    if (!terminated(b, 172020 + i * SnapNameSize, SnapNameSize)) return "snapshot overlay name";
  for (int w = 0; w < MessageWindowCount; ++w)
    if (!terminated(b, SnapshotWindowsAt + w * sizeof(MessageWindow) + offsetof(MessageWindow, rubyText),
                    sizeof MessageWindow::rubyText))
      return "message window ruby text";
  return nullptr;
}

}  // namespace

const char* SAVcheckBlock(const uint8_t* b) {
  if (!within(word(b, SnapshotHistoryCountAt), 0, PageHistorySize)) return "history count";
  if (!within(word(b, SnapshotPageKindAt), 0, PageKindCount - 1)) return "page kind";
  // The top four bits are masked off before the compare, so 0x10000005 is tested as page 5. A
  // value of -1 is let through first, as its masked form would be 0x0FFFFFFF.
  const int32_t page = word(b, SnapshotCurrentPageAt);
  if (page != -1 && (static_cast<uint32_t>(page) & 0x0FFFFFFFu) >= static_cast<uint32_t>(PageCount))
    return "current page";
  // A depth equal to CallStackDepth is valid: the capture adds one frame to stack 50, so a live
  // depth one below the limit is saved as the limit.
  for (int s = 0; s < CallStackCount; ++s)
    if (!within(word(b, SnapshotCallDepthsAt + 4 * s), 0, CallStackDepth)) return "call depth";
  // The page's own frame is on stack 50.
  if (word(b, SnapshotCallDepthsAt + 4 * OutsideListStack) < 1) return "page frame missing";
  if (const char* why = checkStrings(b)) return why;
  for (int e = 0; e < SnapshotCellEntries; ++e) {
    SnapCellEntry entry;
    std::memcpy(&entry, b + SnapshotCellsAt + e * sizeof entry, sizeof entry);
    if (const char* why = checkCell(entry)) return why;
  }
  if (const char* why = checkSurfaceLog(b)) return why;
  const int32_t source = word(b, SnapshotSnapSourceAt);
  if (source != -1 && !within(source, 0, kSurfaceLimit - 1)) return "snapshot source";
  const int32_t hidden = word(b, SnapshotHideCountAt);
  if (!within(hidden, 0, MsgCursorCellMax)) return "hide list count";
  // Entries are 8 bytes apart and only the first word of each is a cell index; entry 3 is read at
  // 95044 + 24 = 95068.
  for (int i = 0; i < hidden; ++i)
    if (!within(word(b, SnapshotHideListAt + 8 * i), 0, MainTaskId - 1)) return "hide list cell";
  if (!within(word(b, SnapshotMenuActiveCountAt), 0, 16)) return "menu active count";
  // Owner records whose systems check their own fields.
  EventSchedule events;
  std::memcpy(&events, b + SnapshotEventsAt, sizeof events);
  if (const char* why = EVTcheckSchedule(events)) return why;
  // Static, so the table takes no stack space, but calls from two threads would share it.
  static CalendarCellTable calendar;
  std::memcpy(&calendar, b + SnapshotCalendarAt, sizeof calendar);
  if (const char* why = EVTcheckCalendarCells(calendar)) return why;
  return nullptr;
}
