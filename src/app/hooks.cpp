/*
 * Fills the function tables through which the lower layers call upward, then has the script
 * machine's command table assembled. The small local functions adapt cell records, the snapshot
 * buffer and the window procedure to the signatures the tables expect. WinMain runs this before
 * anything else, so the tables are filled before the window and the engine start.
 */
#include "app/hooks.h"

#include "compositor/draw_hooks.h"
#include "compositor/kernels.h"
#include "game/adventure/cursor.h"
#include "game/adventure/globaldata.h"
#include "game/adventure/pages.h"
#include "game/adventure/snapshot_block.h"
#include "game/adventure/stand_sources.h"
#include "game/game_hooks.h"
#include "platform/display/display_hooks.h"
#include "platform/input/input_hooks.h"
#include "platform/launch/launch_hooks.h"
#include "platform/movie/movie_hooks.h"
#include "scene/scene_hooks.h"
#include "scene/stand/stand.h"
#include "script/script_hooks.h"
#include "script/vm/cells.h"
#include "app/window.h"

namespace {

// The range test comes first so that CellTable is not read past its end; a -1 passed in arrives as
// 4294967295 and fails it too.
bool cellExists(uint32_t cell) { return cell < static_cast<uint32_t>(CellCount) && CellTable[cell]; }

int cellSurface(int cell) {
  const CellRecord* c = CELLget(cell);
  return c ? c->srcSurface : -1;
}

void cellChanged(int cell) {
  if (CellRecord* c = CELLget(cell)) c->changed = 1;
}

void hideCell(int cell) {
  if (CellRecord* c = CELLget(cell)) c->shown = 0;
}

uint8_t* snapshotThumbnail() { return SnapshotBlock + SnapshotThumbnailOffset; }

void dispatch(uint32_t message, uint64_t wParam, int64_t lParam) { WINmainProc(MainWindow, message, wParam, lParam); }

}  // namespace

void APPinstallHooks() {
  DisplayHooks.copy = DRAWplainCopy;
  InputHooks.setPlayMode = PAGEsetPlayMode;
  MovieHooks = {cellSurface, cellChanged, hideCell};
  LaunchHooks.dispatch = dispatch;
  DrawHooks.cellExists = cellExists;
  ScriptHooks.load = SAVload;
  SceneHooks.updateCursor = INPupdateCursor;
  SceneHooks.snapshotThumbnail = snapshotThumbnail;
  SceneHooks.setGlobalValue = SAVsetGlobalValue;
  SceneHooks.getGlobalFlag = SAVgetGlobalFlag;
  StandHooks = {SAVgetGlobalValue, FDBcharacterRow, PAGEblendOrigin};
  GameHooks = {WINtoWindowed, WINtoFullScreen};
  APPassembleCommands();
}
