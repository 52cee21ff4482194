// The page start's capture into the snapshot block, and the thumbnail that
// the snapshot request and the shutdown refresh.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "game/adventure/keep_lists.h"
#include "game/adventure/cursor.h"
#include "game/adventure/pages.h"
#include "game/adventure/snapshot_block.h"
#include "platform/display/display.h"
#include "platform/display/picture_load.h"
#include "platform/display/scenario_files.h"
#include "platform/display/surfaces.h"
#include "platform/files/resolve.h"
#include "scene/cells/composition.h"
#include "scene/cells/lifecycle.h"
#include "scene/cells/surface_cmds.h"
#include "scene/effects/chips.h"
#include "scene/effects/snapshots.h"
#include "script/modules.h"
#include "script/vm/flow.h"
#include "script/vm/page_words.h"
#include "script/vm/vm.h"
#include "shared/debuglog.h"
#include "shared/registers.h"
#include "shared/sjis.h"

namespace {

constexpr uint32_t kSaveLog = 0x1000000;
constexpr uint32_t kFilterFileId = 0xFFFFFFFFu;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool sameNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// The registered pictures by their file part up to and including the dot
// before "BMP" or "FBX", in upper case, each with the first entry of that
// part; made once per capture, as a full log would search 320 times.
class PictureStems {
 public:
  PictureStems() {
    for (int i = 0; i < ScenarioFileCount; ++i) {
      if (ScenarioFileIds[i] == 0 || ScenarioFileNames[i][0] == 0) continue;
      const char* name = ScenarioFileNames[i];
      if (strnlen(name, ScenarioNameSize) >= ScenarioNameSize) continue;
      const char* file = PATHfileA(name);
      const char* ext = PATHextA(file);
      if (ext == file || ext[-1] != '.' || std::strlen(ext) != 3) continue;
      if (!sameNoCase(ext, "BMP", 3) && !sameNoCase(ext, "FBX", 3)) continue;
      first_.emplace(upperCopy(file, static_cast<size_t>(ext - file)), i);
    }
  }
  // The id of the first entry whose part begins the picture name, or 0.
  uint32_t find(const char* picture, size_t length) const {
    int best = -1;
    for (size_t n = 1; n <= length; ++n) {
      if (picture[n - 1] != '.') continue;
      const auto it = first_.find(upperCopy(picture, n));
      if (it != first_.end() && (best < 0 || it->second < best)) best = it->second;
    }
    return best < 0 ? 0 : ScenarioFileIds[best];
  }

 private:
  static std::string upperCopy(const char* s, size_t n) {
    std::string out(s, n);
    for (char& c : out) c = upper(c);
    return out;
  }
  std::unordered_map<std::string, int> first_;
};

// Gives each logged picture operation without a file id the id of its
// picture, so that a restore can reload it.
void nameLoggedPictures() {
  std::optional<PictureStems> stems;
  for (int e = 0; e < SurfKeepEntries; ++e) {
    // Only picture surfaces have names; a keeper slot of 1000 or more is logged as it is.
    const int32_t surface = SurfRestoreList[e] - 1;
    if (surface < 0 || surface >= PictureNameSurfaces) continue;
    const int count = static_cast<int>(std::min<uint32_t>(SurfRestoreCounts[e], SurfRestoreDepth));
    for (int k = 0; k < count; ++k) {
      const int at = e * SurfRestoreDepth + k;
      const SurfRestoreRecord& op = SurfRestoreLog[at];
      // A colour filter's id must stay -1, or a restore would load a picture in its place.
      if (SurfRestoreFileIds[at] == kFilterFileId) continue;
      if (SurfRestoreFileIds[at] != 0 && op.word0 != 0 && op.word1 != 0) continue;
      const char* picture = PictureNameTable[surface] + k * 16;
      const size_t length = strnlen(picture, static_cast<size_t>(PictureNameBytes - k * 16));
      if (length == 0) continue;
      if (!stems) stems.emplace();
      if (const uint32_t id = stems->find(picture, length)) SurfRestoreFileIds[at] = id;
    }
  }
}

bool moduleLoaded(const CellRecord& c) {
  if (SCRfindSlot(-1, c.taskModuleName) != 0) return true;
  return c.taskModule >= 1 && SCRfindSlot(c.taskModule, c.taskModuleName) != 0;
}

void buildCells(uint8_t* out) {
  for (int e = 0; e < SnapshotCellEntries; ++e) {
    SnapCellEntry entry{};
    const CellRecord* c = CellRestoreList[e] != 0 ? CELLget(CellRestoreList[e] - 1) : nullptr;
    if (c) {
      entry.cell = *c;
      entry.cell.taskPosition = c->taskPosition != 0 && moduleLoaded(*c) ? c->taskPosition - 1 : 0xFFFFFFFFu;
      // An index outside the table stores a zero image rather than another cell's record.
      if (c->effectRecord >= 1 && c->effectRecord < ExtParamRecordCount)
        entry.params = ExtParamTable[c->effectRecord];
    } else {
      entry.cell.srcSurface = -1;
    }
    std::memcpy(out + e * sizeof entry, &entry, sizeof entry);
  }
}

void buildChip(uint8_t* out) {
  std::memset(out, 0, sizeof(ChipRecord));
  for (int k = 1; k < ChipCount; ++k) {
    if (ChipTable.records[k].f[1] != k) continue;
    std::memcpy(out, &ChipTable.records[k], sizeof(ChipRecord));
    return;
  }
}

// A name cut between characters to 31 bytes, zero-filled.
void putName(uint8_t* out, const char* name, size_t room) {
  const size_t n = SJIScutLength(name, strnlen(name, room), SnapshotNameSize - 1);
  std::memset(out, 0, SnapshotNameSize);
  std::memcpy(out, name, n);
}

void putFrame(uint8_t* out, int stack, int depth, const char* module, size_t room, int32_t position) {
  uint8_t* f = out + (stack * CallStackDepth + depth) * sizeof(SnapCallFrame);
  putName(f, module, room);
  std::memcpy(f + SnapshotNameSize, &position, sizeof position);
}

// The live stacks, and the page itself as one more frame on stack 50 so that
// a restore pops it to find where to resume.
void buildCallStacks(uint8_t* out) {
  for (int s = 0; s < CallStackCount; ++s)
    for (int d = 0; d < CallStackDepth; ++d)
      putFrame(out, s, d, CallStacks[s][d].module, sizeof CallStacks[s][d].module, CallStacks[s][d].position);
  putFrame(out, OutsideListStack, CallDepths[OutsideListStack], CurrentFileName, sizeof CurrentFileName,
           PageStartOffset);
}

void buildThumbnail(uint8_t* out) {
  SNAPcopyScreen(ThumbnailBuffer, SnapSource, SnapWidth, SnapHeight, 2, 2, SnapOverlayOps, SnapOverlayNames);
  std::memcpy(out, ThumbnailBuffer, SnapBufferSize);
}

void takeRow(const SnapshotRow& r) {
  uint8_t* out = SnapshotBlock + r.offset;
  switch (r.build) {
    case SnapBuild::Copy: std::memcpy(out, r.owner, r.size); break;
    case SnapBuild::Cells: buildCells(out); break;
    case SnapBuild::Chip: buildChip(out); break;
    case SnapBuild::CursorName: putName(out, CursorName, sizeof CursorName); break;
    case SnapBuild::CallStacks: buildCallStacks(out); break;
    case SnapBuild::CallDepths: {
      int32_t depths[CallStackCount];
      std::memcpy(depths, CallDepths, sizeof depths);
      ++depths[OutsideListStack];
      std::memcpy(out, depths, sizeof depths);
      break;
    }
    case SnapBuild::Thumbnail: buildThumbnail(out); break;
    case SnapBuild::Keep: break;
  }
}

}  // namespace

int SAVtakeSnapshotScene() {
  // The page's frame goes just above stack 50's top: with the stack full
  // there is no room, and the block keeps the last capture.
  const int32_t depth = CallDepths[OutsideListStack];
  if (depth < 0 || depth >= CallStackDepth) {
    SYSdebugLog(0, kSaveLog, "SAVtakeSnapshot: call stack full at page 0x%X; the last snapshot is kept\n",
                static_cast<unsigned>(CurrentPage));
    return 0;
  }
  // The loader thread appends to the surface log and reads the registry and
  // the surfaces.
  DXGLpauseLoader(1);
  nameLoggedPictures();
  for (const SnapshotRow& r : SnapshotRows)
    if (r.piece == SnapPiece::Scene) takeRow(r);
  DXGLpauseLoader(0);
  SnapshotValid = 1;
  return 1;
}

void SAVtakeSnapshotHistory() {
  for (const SnapshotRow& r : SnapshotRows)
    if (r.piece == SnapPiece::History) takeRow(r);
}

int SAVtakeSnapshot() {
  SAVtakeSnapshotHistory();
  return SAVtakeSnapshotScene();
}

int SAVtakeThumbnail() {
  if (!SnapshotValid) return 0;
  if (RegisterFile[160] == 0) return 1;
  // Register 1502 at 0: the thumbnail shows the window cells of group B 3,
  // drawn into the back buffer.
  const bool withWindows = RegisterFile[1502] == 0;
  if (withWindows) {
    CELLsetShowGroup(1, 3, 1, 0);
    SnapSource = 309;
    OverlaysOff = 0;
  }
  BackBufferToggle = 0;
  CELLcomposeThumbnail();
  SNAPcopyScreen(ThumbnailBuffer, 309, SnapWidth, SnapHeight, 2, 2, SnapOverlayOps, SnapOverlayNames);
  std::memcpy(SnapshotBlock + SnapshotThumbnailOffset, ThumbnailBuffer, SnapBufferSize);
  if (withWindows) {
    CELLsetShowGroup(1, 3, 0, 0);
    SnapSource = 1001;
  }
  return 1;
}
