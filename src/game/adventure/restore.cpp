// The restore: tears down what a load does not keep, then rebuilds the
// scene, sound, text, menus, stand animations, events and script state from
// a checked snapshot block and sets the main task at the saved page.
#include "game/adventure/restore.h"

#include <algorithm>
#include <cstring>

#include "game/adventure/cell_menu.h"
#include "game/adventure/cursor.h"
#include "game/adventure/file_registry.h"
#include "game/adventure/keep_lists.h"
#include "game/adventure/page_index.h"
#include "game/adventure/pages.h"
#include "platform/display/picture_load.h"
#include "platform/display/surfaces.h"
#include "platform/files/resolve.h"
#include "scene/cells/composition.h"
#include "scene/cells/surface_cmds.h"
#include "scene/effects/chips.h"
#include "scene/effects/filters.h"
#include "scene/effects/snapshots.h"
#include "scene/sound/music.h"
#include "scene/sound/pcm_channels.h"
#include "scene/stand/stand.h"
#include "scene/text/message_window.h"
#include "script/commands/flow_support.h"
#include "script/modules.h"
#include "script/vm/flow.h"
#include "script/vm/page_words.h"
#include "script/vm/vm.h"
#include "shared/debuglog.h"
#include "shared/play_mode.h"
#include "shared/registers.h"
#include "shared/sjis.h"

namespace {

constexpr uint32_t kSaveLog = 0x1000000;
constexpr uint32_t kContinuationPage = 0x1, kNotInHistory = 0x20000;
// Each warm-up frame of a restored emitter runs the whole chip update once.
constexpr int32_t kChipWarmUpLimit = 600;
// Bits 10 and 26 are the requests for skip and automatic mode, 11 and 27 the modes in force.
constexpr uint32_t kSkipAndAutoBits = (1u << 10) | (1u << 11) | (1u << 26) | (1u << 27);
constexpr uint32_t kStandActive = 1u << 31, kStandStepDone = 1u << 29;

// Copies the bytes out instead of casting, so the offset needs no alignment.
int32_t word(const uint8_t* b, size_t at) {
  int32_t v;
  std::memcpy(&v, b + at, sizeof v);
  return v;
}

// Copies rows first to last of the block back into their owners.
void copyBack(const uint8_t* b, int first, int last) {
  // Both ends are included, and rows in the range that are not plain copies are passed over;
  // SAVrestore handles those it needs one by one.
  for (int i = first; i <= last; ++i) {
    const SnapshotRow& r = SnapshotRows[static_cast<size_t>(i)];
    if (r.build == SnapBuild::Copy) std::memcpy(const_cast<void*>(r.owner), b + r.offset, r.size);
  }
}
const SnapshotRow& row(SnapBuild build) {
  // The result is dereferenced unchecked, so the kind asked for must have a row in SnapshotRows.
  return *std::find_if(SnapshotRows.begin(), SnapshotRows.end(), [&](const SnapshotRow& r) { return r.build == build; });
}
int rowIndex(const void* owner) {
  for (int i = 0; i < SnapshotRowCount; ++i)
    if (SnapshotRows[static_cast<size_t>(i)].owner == owner) return i;
  // copyBack cannot take -1 as a start, so an owner named in SAVrestore must stay in SnapshotRows.
  return -1;
}

bool kept(const int32_t* list, int n) {
  for (int e = 0; e < SurfKeepEntries; ++e)
    if (list[e] == n + 1) return true;
  return false;
}

void tearDown() {
  // What the keep lists name survives the load; the other surfaces and cells go before anything is
  // rebuilt, so no stale one shows through where the block has no entry.
  for (int s = 0; s < KeepSurfaceLimit; ++s)
    if (!kept(SurfKeepList, s)) DXGLdeleteSurf(s);
  for (int c = 0; c < KeepCellLimit; ++c)
    if (CellTable[c] && !kept(CellKeepList, c)) CELLdelete(c);
  CHIPdelete(0);
}

void restartMusic(const uint8_t* b) {
  // The link is copied before the test, so a block without music also replaces the link of the
  // flow being left.
  std::memcpy(&MusicLink, b + SnapshotMusicAt, sizeof MusicLink);
  const MusicLinkRecord link = MusicLink;
  if (link.fileId == 0) return;
  if (const char* name = PAGEfileName(static_cast<uint32_t>(link.fileId)))
    SNDplayMusic(name, link.replay.channel, link.replay.loopStart, link.replay.loopEnd, link.replay.left,
                 link.replay.right);
}

// ---- surfaces ----

struct SurfLogCopy {
  uint32_t counts[SurfRestoreEntries];
  uint32_t ids[SurfRestoreEntries * SurfRestoreDepth];
  SurfRestoreRecord ops[SurfRestoreEntries * SurfRestoreDepth];
};

// The cast keeps the sign: 0x0280FFF0 gives -16, with the 0x0280 above it dropped, so a picture
// may start left of or above the surface.
int16_t low(uint32_t w) { return static_cast<int16_t>(w & 0xFFFF); }

// Repeats operation j of list entry e. The file id picks the kind: below 1 the operation has no
// picture file and makes or filters the surface, otherwise the two words' upper halves and word 5
// tell a whole load, a pair and a blend apart.
void replayOperation(const SurfLogCopy& log, int e, int j) {
  const int s = SurfRestoreList[e] - 1;
  const int at = e * SurfRestoreDepth + j;
  const SurfRestoreRecord& op = log.ops[at];
  const auto f = static_cast<int32_t>(log.ids[at]);
  if (f < 1) {
    if ((low(op.word0) == 0 || low(op.word1) == 0)) {
      // A record with a zero width or height cannot be a creation; with id -1 it is a colour
      // filter run on the surface in place.
      if (f == -1) {
        int32_t curve[12];
        const uint32_t words[3] = {op.colourKey, op.word4, op.word5};
        // The twelve curve values are packed one to a byte, lowest byte first: k = 5 takes bits
        // 8-15 of words[1], which is op.word4.
        for (int k = 0; k < 12; ++k) curve[k] = static_cast<int32_t>((words[k / 4] >> (8 * (k % 4))) & 0xFF);
        DRAWcolFilter(s, s, static_cast<int32_t>(op.flags & 0xFF), static_cast<int32_t>((op.flags >> 8) & 0xFF),
                      curve);
      }
    } else {
      DXGLmakeSurf(s, op.word0 & 0xFFFF, op.word1 & 0xFFFF, op.flags);
    }
    SCNclearPictureNames(s);
    return;
  }
  const char* name = PAGEfileName(static_cast<uint32_t>(f));
  // An id that no longer has a registered name skips this one operation; the rest of the log still
  // runs.
  if (!name) return;
  // The loader logs a whole load with its size in the low halves and nothing
  // above them; a blend or a pair carries the picture's size above.
  if ((op.word0 >> 16) == 0 && (op.word1 >> 16) == 0) {
    DXGLloadSurf(s, name, 0, 0x100);
    SCNsetPictureName(s, j, name);
    return;
  }
  // A pair names its second picture in word 5; word 4, the partner's list
  // entry, may well be 0.
  if (op.word5 >= 1) {
    // Word 4 indexes SurfRestoreList and is not a surface number, so it is bounded first and then
    // turned into a surface by the list's plus-one rule. An empty entry gives -1 and is refused
    // below.
    const int partner = op.word4 < static_cast<uint32_t>(SurfKeepEntries) ? SurfRestoreList[op.word4] - 1 : -1;
    const char* second = PAGEfileName(op.word5);
    if (partner < 0 || partner >= KeepSurfaceLimit || !second) return;
    DXGLloadSurfPair(s, partner, low(op.word0), low(op.word1), name, second, op.flags, 0x100);
    SCNsetPictureName(s, j, name);
    SCNsetPictureName(partner, j, second);
    return;
  }
  DXGLloadSurfBlend(s, low(op.word0), low(op.word1), name, op.flags, static_cast<int>(op.colourKey), 0x100, 0);
  SCNsetPictureName(s, j, name);
}

void rebuildSurfaces(const uint8_t* b) {
  SurfLogCopy log;
  // The replay works from this private copy, because the operations it repeats write to the live
  // log while it runs.
  std::memcpy(log.counts, b + SnapshotSurfCountsAt, sizeof log.counts);
  std::memcpy(log.ids, b + SnapshotSurfFileIdsAt, sizeof log.ids);
  std::memcpy(log.ops, b + SnapshotSurfLogAt, sizeof log.ops);
  // The loader thread appends to the live log.
  DXGLpauseLoader(1);
  std::memcpy(SurfRestoreCounts, log.counts, sizeof log.counts);
  std::memcpy(SurfRestoreFileIds, log.ids, sizeof log.ids);
  std::memcpy(SurfRestoreLog, log.ops, sizeof log.ops);
  // The replays below log themselves, so a rebuilt surface's log starts
  // empty; a keeper's log stays as stored.
  const auto picture = [](int e) { return SurfRestoreList[e] >= 1 && SurfRestoreList[e] <= KeepSurfaceLimit; };
  for (int e = 0; e < SurfKeepEntries; ++e)
    if (picture(e)) SurfRestoreCounts[e] = 0;
  DXGLpauseLoader(0);
  // Every picture entry gets its first operation before any entry gets its second. A later pair
  // also draws on its partner, which belongs to another entry and must have its base by then.
  for (int e = 0; e < SurfKeepEntries; ++e)
    if (picture(e) && log.counts[e] >= 1) replayOperation(log, e, 0);
  for (int e = 0; e < SurfKeepEntries; ++e) {
    if (!picture(e)) continue;
    // Operations lie SurfRestoreDepth to an entry, so a larger stored count would read on into the
    // next entry's records.
    const int count = static_cast<int>(std::min<uint32_t>(log.counts[e], SurfRestoreDepth));
    for (int j = 1; j < count; ++j) replayOperation(log, e, j);
  }
}

// ---- cells ----

bool restoredCell(const SnapCellEntry& entry) { return entry.cell.effectKind == 1 || entry.cell.srcSurface != -1; }

SnapCellEntry cellEntry(const uint8_t* b, int e) {
  SnapCellEntry entry;
  std::memcpy(&entry, b + SnapshotCellsAt + e * sizeof entry, sizeof entry);
  return entry;
}

int loadModule(const char* name) {
  char file[ModuleFileNameSize];
  SAVmoduleFileName(file, name);
  return SCRloadModule(-1, file);
}

bool rebuildCells(const uint8_t* b) {
  // Entry e of the block belongs to the cell that CellRestoreList[e] names, plus one; empty or
  // out-of-range entries are skipped. Only a task module that does not load ends the loop with
  // false, leaving the cells built so far in place.
  for (int e = 0; e < SnapshotCellEntries; ++e) {
    const int c = CellRestoreList[e] - 1;
    if (c < 0 || c >= KeepCellLimit) continue;
    const SnapCellEntry entry = cellEntry(b, e);
    if (!restoredCell(entry)) continue;
    CellRecord* rec = CELLcreate(c);
    if (!rec) continue;
    *rec = entry.cell;
    // The copied record still carries the task fields of the session that saved it, and a module
    // slot number means nothing in this one. They are blanked, and CELLstartScript sets up the
    // task afresh.
    rec->textPosition = 0;
    std::memset(rec->taskModuleName, 0, sizeof rec->taskModuleName);
    rec->taskModule = 0;
    rec->taskPosition = 0;
    // All ones marks a cell without a task. Other values are code offsets, which SCRcodePosition
    // turns into positions in the newly loaded module.
    if (entry.cell.taskPosition != 0xFFFFFFFFu) {
      const int slot = loadModule(entry.cell.taskModuleName);
      if (slot == 0) {
        SYSdebugLog(0, kSaveLog, "SAVrestore: module [%s] of cell %d does not load; the restore stops\n",
                    entry.cell.taskModuleName, c);
        return false;
      }
      // CELLstartScript is given no slot, so CurrentModule points at the cell's module during the
      // call and is put back afterwards.
      const int saved = CurrentModule;
      CurrentModule = slot;
      CELLstartScript(c, entry.cell.taskModuleName, SCRcodePosition(entry.cell.taskPosition));
      CurrentModule = saved;
    }
    if (entry.cell.effectRecord != 0) {
      // The record claimed now is the cell's: only the parameters come from
      // the block, as a stored owner would let the sweep free it.
      rec->effectRecord = DRAWallocExtParams(c);
      if (rec->effectRecord != 0)
        std::memcpy(ExtParamTable[rec->effectRecord].params, entry.params.params, sizeof entry.params.params);
    }
    // SAVrestore raises changed again for all cells at its end, so what lasts from this branch is
    // that the cell starts hidden.
    if (rec->overlayMode == 3) {
      rec->changed = 0;
      rec->shown = 0;
    } else {
      rec->changed = 1;
    }
  }
  return true;
}

void rebuildChip(const uint8_t* b) {
  ChipRecord stored;
  std::memcpy(&stored, b + SnapshotChipAt, sizeof stored);
  // A stored f[1] of 0 or less means there is nothing to rebuild.
  if (stored.f[1] <= 0) return;
  const int32_t n = CHIPalloc(0);
  if (n == 0) return;
  ChipRecord& r = ChipTable.records[n];
  r = stored;
  // The new record's number may differ from the saved one, so both fields that hold it are
  // overwritten after the copy.
  r.f[0] = n;
  r.f[1] = n;
  CHIPresetCamera(&r);
  // A stored 5000 runs 600 updates and a negative value none, so a bad block cannot stall the
  // load.
  const int32_t frames = std::clamp(stored.f[6], 0, kChipWarmUpLimit);
  for (int32_t i = 0; i < frames; ++i) CHIPupdateAll();
}

// ---- script state ----

void restoreCallStacks(const uint8_t* b) {
  for (int s = 0; s < CallStackCount; ++s)
    for (int d = 0; d < CallStackDepth; ++d) {
      SnapCallFrame f;
      std::memcpy(&f, b + SnapshotCallStacksAt + (s * CallStackDepth + d) * sizeof f, sizeof f);
      CallFrame& live = CallStacks[s][d];
      std::memset(live.module, 0, sizeof live.module);
      // A stored name may fill its field without a terminator, so strnlen bounds the copy, and the
      // clearing before it leaves no rest of an older name.
      std::memcpy(live.module, f.module, strnlen(f.module, sizeof f.module));
      live.position = f.position;
    }
  std::memcpy(CallDepths, b + SnapshotCallDepthsAt, sizeof CallDepths);
}

void restartLoopingSound() {
  char name[20] = {};
  // The sound's name lies in the register bytes from register 40 on and its parameters in 45 to
  // 49, so the registers must be restored first. At most 19 bytes are taken, and the cut avoids
  // splitting a two-byte character.
  std::memcpy(name, REGbytes(40), sizeof name - 1);
  name[SJIScutLength(name, sizeof name, sizeof name - 1)] = 0;
  if (name[0]) SNDplayPcm(name, RegisterFile[45], RegisterFile[46], RegisterFile[47], RegisterFile[48], RegisterFile[49]);
}

void setBaseName(CellRecord* task, int slot) {
  const ScriptSlot* s = SCRslotRecord(slot);
  std::memset(task->taskModuleName, 0, sizeof task->taskModuleName);
  // A slot without a record leaves the name empty.
  SCRcopyName(task->taskModuleName, sizeof task->taskModuleName, s ? s->baseName : "");
}

// The first page of the saved page's group, stepping back over continuation
// pages while they stay in the page's own module.
uint32_t groupStart(uint32_t page) {
  while (page > 0 && (PageArgs[page] & kContinuationPage) && PageScriptIds[page - 1] == PageScriptIds[page]) --page;
  // If pages 13 and 14 continue page 12 in the same module, 14 leads back to 12. The page given
  // must be below PageCount, as the tables are read unchecked.
  return page;
}

// The main task's code position for the saved page in slot, or 0.
uint32_t pagePosition(const ScriptSlot* s, int32_t currentPage, int32_t frameOffset) {
  // Outside any page the frame's own offset is the restart point, accepted only if it falls on an
  // op of the module.
  if (currentPage == -1) {
    const uint32_t position = SCRcodePosition(static_cast<uint32_t>(frameOffset));
    return SCRopIndex(s, position) >= 0 ? position : 0;
  }
  // A page the index does not hold would restart at the module's start.
  const uint32_t page = groupStart(static_cast<uint32_t>(currentPage) & 0x0FFFFFFFu);
  if (PageScriptIds[page] == 0) return 0;
  // PAGEstartOp returns -1 for an offset that does not fit this module, which becomes 0 here.
  // Callers take 0 as a failure, so a valid page must not yield it.
  const int64_t op = PAGEstartOp(s, page);
  return op >= 0 ? SCRcodePosition(static_cast<uint32_t>(op) * sizeof(ScriptOp)) : 0;
}

bool restartMainTask() {
  CellRecord* main = CellTable[MainTaskId];
  const int32_t depth = CallDepths[OutsideListStack];
  if (!main || depth < 1 || depth > CallStackDepth) return false;
  // The top frame of the saved stack is the page's own and names the module to restart in. It is
  // read before the depth drops below it.
  const CallFrame frame = CallStacks[OutsideListStack][depth - 1];
  const int slot = loadModule(frame.module);
  const ScriptSlot* s = SCRslotRecord(slot);
  if (slot == 0 || !s) {
    SYSdebugLog(0, kSaveLog, "SAVrestore: page module [%s] does not load; the restore stops\n", frame.module);
    return false;
  }
  // The page's frame comes off, so the restarted page start can write it again at the same depth.
  CallDepths[OutsideListStack] = depth - 1;
  if (CurrentPage != -1) {
    const uint32_t first = groupStart(static_cast<uint32_t>(CurrentPage) & 0x0FFFFFFFu);
    // The restart runs the whole group again, so the page number goes back to the group's first
    // while the top four bits stay: 0x1000000E becomes 0x1000000C when 13 and 14 continue 12.
    CurrentPage = static_cast<int32_t>((static_cast<uint32_t>(CurrentPage) & 0xF0000000u) | first);
  }
  const uint32_t position = pagePosition(s, CurrentPage, frame.position);
  if (position == 0) {
    SYSdebugLog(0, kSaveLog, "SAVrestore: page 0x%X lies outside module [%s]; the restore stops\n",
                static_cast<unsigned>(CurrentPage), frame.module);
    return false;
  }
  main->taskModule = slot;
  setBaseName(main, slot);
  main->taskPosition = position;
  main->textPosition = 0;
  // A wait of the flow the load replaced would cut the page's first wait short.
  main->waitCounter = 0;
  SCRcopyName(CurrentFileName, sizeof CurrentFileName, frame.module);
  CurrentModule = slot;
  return true;
}

void callAfterLoad() {
  CellRecord* main = CellTable[MainTaskId];
  // Needs restartMainTask to have run: the page position set there becomes the return address of
  // the routine called here.
  if (main && LoadCallLabel[0]) {
    char file[ModuleFileNameSize];
    SAVmoduleFileName(file, LoadCallFile);
    int slot = 0;
    // A missing label keeps the page position; the lookup's box reports it.
    const uint32_t position = CallDepths[OutsideListStack] < CallStackDepth
                                  ? SCRfindExtLabel(&slot, -1, file, LoadCallLabel, 1)
                                  : 0;
    if (position != 0) {
      // The frame must be pushed while CurrentFileName and taskPosition still describe the page;
      // the lines below overwrite both with the routine's.
      SCRpushFrame(OutsideListStack, CurrentFileName, static_cast<int32_t>(SCRcodeOffset(main->taskPosition)));
      main->taskPosition = position;
      main->taskModule = slot;
      setBaseName(main, slot);
      SCRcopyName(CurrentFileName, sizeof CurrentFileName, file);
      CurrentModule = slot;
      JumpTarget = position;
    } else {
      SYSdebugLog(0, kSaveLog, "SAVrestore: no call after the load (%s in %s)\n", LoadCallLabel, file);
    }
  }
  // Cleared whether or not the call was made, so one request serves a single load.
  LoadCallFile[0] = 0;
  LoadCallLabel[0] = 0;
}

void settleStandSlots() {
  for (StandSlot& slot : StandSlotTable) {
    if (!(slot.slotFlags & kStandActive)) continue;
    for (const int32_t key : slot.keys) {
      // The first key out of range ends a slot's list; one key with bit 0 set before that is
      // enough to mark the step done.
      if (key < 0 || key >= StandKeyCount) break;
      if (StandKeyTable[key].keyFlags & 1) {
        slot.slotFlags |= kStandStepDone;
        break;
      }
    }
  }
  STANDupdate(0, -1);
}

}  // namespace

const char* SAVpreflight(const uint8_t* b) {
  // Tries beforehand what could make SAVrestore give up after it has torn the scene down, and
  // returns the reason or null. The scene is not touched, but the modules it loads stay loaded.
  for (int e = 0; e < SnapshotCellEntries; ++e) {
    const int c = CellRestoreList[e] - 1;
    if (c < 0 || c >= KeepCellLimit) continue;
    const SnapCellEntry entry = cellEntry(b, e);
    if (!restoredCell(entry) || entry.cell.taskPosition == 0xFFFFFFFFu) continue;
    const int slot = loadModule(entry.cell.taskModuleName);
    if (slot == 0) return "a cell's module does not load";
    if (SCRopIndex(SCRslotRecord(slot), SCRcodePosition(entry.cell.taskPosition)) < 0)
      return "a cell position lies outside its module";
  }
  // Depth and frame are read from the block itself, as the live call stacks still belong to the
  // running game.
  const int32_t depth = word(b, SnapshotCallDepthsAt + 4 * OutsideListStack);
  if (depth < 1 || depth > CallStackDepth) return "page frame missing";
  SnapCallFrame frame;
  std::memcpy(&frame, b + SnapshotCallStacksAt + (OutsideListStack * CallStackDepth + depth - 1) * sizeof frame,
              sizeof frame);
  // One byte longer than the stored field, so a name that fills it still ends in a zero.
  char name[SnapshotNameSize + 1] = {};
  std::memcpy(name, frame.module, sizeof frame.module);
  const int slot = loadModule(name);
  if (slot == 0) return "the page's module does not load";
  if (pagePosition(SCRslotRecord(slot), word(b, SnapshotCurrentPageAt), frame.position) == 0)
    return "the page lies outside its module";
  // Only the module is tried here. A label missing from it does not stop the load: callAfterLoad
  // logs it and keeps the page position.
  if (LoadCallLabel[0]) {
    char file[ModuleFileNameSize];
    SAVmoduleFileName(file, LoadCallFile);
    if (SCRloadModule(-1, file) == 0) return "the call after the load names a module that does not load";
  }
  return nullptr;
}

void SAVmoduleFileName(char* out, const char* name) {
  // The four bytes held back are the room for ".zjs" below.
  SCRcopyName(out, ModuleFileNameSize - 4, name);
  SCRfixPath(out);
  if (*PATHextA(out) == 0) std::strcat(out, ".zjs");
}

int SAVrestore(const uint8_t* b) {
  // A return of 0 from here on comes after the teardown, so the former scene cannot be resumed.
  SNDstopMusic(1);
  tearDown();
  restartMusic(b);
  rebuildSurfaces(b);
  if (!rebuildCells(b)) return 0;
  rebuildChip(b);

  // Also brings back CurrentPage, which the history step below and restartMainTask both read. The
  // ranges copied here and below follow the order of SnapshotRows, so a row moved there changes
  // what they cover.
  copyBack(b, rowIndex(&PageHistory), rowIndex(&CurrentPage));
  // The page records itself again when it restarts; an empty history stays empty.
  if (CurrentPage != -1 && !(PageArgs[static_cast<uint32_t>(CurrentPage) & 0x0FFFFFFFu] & kNotInHistory) &&
      HistoryCount > 0)
    --HistoryCount;

  copyBack(b, rowIndex(&MessageWindowTable), rowIndex(&SkipActive));
  MENUendInGameRun();
  std::memcpy(CursorName, b + row(SnapBuild::CursorName).offset, sizeof CursorName);
  CursorName[sizeof CursorName - 1] = 0;

  restoreCallStacks(b);
  // A range of one row: the registers, needed by restartLoopingSound further down.
  copyBack(b, rowIndex(&RegisterFile[0]), rowIndex(&RegisterFile[0]));

  copyBack(b, rowIndex(&StandSlotTable), rowIndex(&SnapOverlayNames));
  STANDresetTargets();
  std::memcpy(ThumbnailBuffer, b + row(SnapBuild::Thumbnail).offset, SnapBufferSize);
  std::memcpy(SnapBuffer2, b + row(SnapBuild::Keep).offset, SnapBufferSize);

  restartLoopingSound();
  // Comes after the call stacks and CurrentPage are back, since it takes the module from the one
  // and the page from the other.
  if (!restartMainTask()) return 0;
  callAfterLoad();

  // The requests go along with the modes, because PAGEsetPlayMode would put a request left
  // standing back in force at its next call.
  PlayModeFlags &= ~kSkipAndAutoBits;
  // Covers the kept cells too, which rebuildCells may not have touched.
  for (int c = 0; c < KeepCellLimit; ++c)
    if (CellTable[c]) CellTable[c]->changed = 1;
  INPloadCursor(CursorName);
  INPupdateCursor(1);
  // Works on the stand slots copied back above, so it has to follow that copy.
  settleStandSlots();
  return 1;
}
