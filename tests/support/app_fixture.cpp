/*
 * Puts the menu, save, page and app globals back to their start values and brings an engine up to
 * the running state. A static object registers resetApp at rank 4, so TESTresetEngine runs it
 * after the lower ranks and nothing here calls it directly. RunningEngineTest builds on that: the
 * base SetUp resets everything, then the window, display and scripts are started, and TearDown
 * ends the scripts before the base shuts down sound and movies.
 */
#include "support/app_fixture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/hooks.h"
#include "app/runner.h"
#include "app/window.h"
#include "game/adventure/cell_menu.h"
#include "game/adventure/config.h"
#include "game/adventure/control_menu.h"
#include "game/adventure/cursor.h"
#include "game/adventure/excmd.h"
#include "game/adventure/file_registry.h"
#include "game/adventure/globaldata.h"
#include "game/adventure/keep_lists.h"
#include "game/adventure/menu_input.h"
#include "game/adventure/menu_state.h"
#include "game/adventure/pages.h"
#include "game/adventure/save_names.h"
#include "game/adventure/slot_files.h"
#include "game/adventure/snapshot_ring.h"
#include "game/adventure/syscmd.h"
#include "game/simulation/calendar_cells.h"
#include "game/simulation/params.h"
#include "platform/display/display.h"
#include "scene/cells/composition.h"
#include "script/vm/page_words.h"
#include "script/vm/vm.h"
#include "shared/calllog.h"
#include "shared/pacing.h"
#include "support/scene_fixture.h"
#include "support/script_image.h"

// Whole arrays are zeroed through sizeof, so a table that grows is still cleared completely; the
// queue and the motion record are assigned a fresh value instead. resetApp calls this as part of
// every engine reset.
void TESTresetMenus() {
  std::memset(ExCmdTable, 0, sizeof ExCmdTable);
  ExCmdQueue = {};
  std::memset(ExCmdMoviesSuspended, 0, sizeof ExCmdMoviesSuspended);
  std::memset(ControlMenuTable, 0, sizeof ControlMenuTable);
  MenuPointerMode = MenuInputFrozen = 0;
  MenuPointerMotion = {};
  std::memset(MenuInputGenerators, 0, sizeof MenuInputGenerators);
  std::memset(MenuGeneratorKeys, 0, sizeof MenuGeneratorKeys);
  MenuGeneratorMask = 0;
  std::memset(MenuInputState, 0, sizeof MenuInputState);
}

namespace {

// The game systems, the scene, the runner and the window as at process
// start, and the hook tables as the start-up fills them.
void resetApp() {
  GlobalSaveEnabled = 0;
  std::memset(GlobalFlags, 0, sizeof GlobalFlags);
  std::memset(GlobalValues, 0, sizeof GlobalValues);
  std::memset(PageReadBits, 0, sizeof PageReadBits);
  std::memset(SelectionTable, 0, sizeof SelectionTable);
  std::memset(ScenarioFileIds, 0, sizeof ScenarioFileIds);
  std::memset(ScenarioFileNames, 0, sizeof ScenarioFileNames);
  std::memset(ScenarioFileValues, 0, sizeof ScenarioFileValues);
  std::memset(ScenarioFileStrings, 0, sizeof ScenarioFileStrings);
  SurfRestoreCount = SurfKeepCount = CellRestoreCount = CellKeepCount = 0;
  std::memset(SurfRestoreList, 0, sizeof SurfRestoreList);
  std::memset(SurfKeepList, 0, sizeof SurfKeepList);
  std::memset(CellRestoreList, 0, sizeof CellRestoreList);
  std::memset(CellKeepList, 0, sizeof CellKeepList);
  AppActive = 0;
  QuitPending = 0;
  // Starts at 1; TESTstartRunningEngine sets it to 0 later, so tests that only reset and tests
  // with a running engine begin with different values.
  EdgeClearRearm = 1;
  EngineRunning = ScriptsEnabled = 0;
  PrevAppActive = 1;
  EdgeClearCount = 0;
  FrameDrawn = 0;
  QuitAfterFrames = -1;
  LogicalFrameCount = 0;
  PageEndBreak = 0;
  ExitVoiceCode = 0;
  GlobalSaveEnabled = 0;
  SLGclearAll();
  std::memset(CfgTable, 0, sizeof CfgTable);
  SkipPageInterval = AutoCallSetting = 0;
  // The page state as at start-up: no page, an empty history, no re-display.
  CurrentPage = -1;
  PageKind = PageStartOffset = 0;
  HistoryCount = HistoryCursor = 0;
  PageRead = PreviousPageRead = AutoWaitElapsed = SkipPageCountdown = 0;
  PageTextState = ReplayPageGroup = 0;
  PageModeWord = 0;
  ReplayTask = ReplayPage = -1;
  ReplayMessageIndex = ReplayWindowCell = 0;
  std::memset(AutoCallFile, 0, sizeof AutoCallFile);
  std::memset(AutoCallLabel, 0, sizeof AutoCallLabel);
  TESTresetScene();
  std::memset(CursorName, 0, sizeof CursorName);
  std::memset(SnapshotBlock, 0, sizeof SnapshotBlock);
  SnapshotValid = 0;
  std::memset(SnapshotReservedRect, 0, sizeof SnapshotReservedRect);
  SnapshotRing.top = SnapshotRing.position = 0;
  RingPushLatch = 0;
  std::memset(SlotTimeTable, 0, sizeof SlotTimeTable);
  // The first reset runs before any test can have changed the name sets.
  static const auto defaultNames = std::to_array(SaveNameSets);
  // defaultNames is initialised on the first call alone, so each later reset copies that first set
  // back over whatever a test wrote.
  std::copy(defaultNames.begin(), defaultNames.end(), SaveNameSets);
  MENUresetCellMenus();
  TESTresetMenus();
  CalendarCells = {};
  APPinstallHooks();
}

// The constructor stores this object's address in the rank table, so it needs static lifetime. No
// display reset is given, and TESTresetLayersOfDisplay therefore passes over it.
const TestLayerReset appReset(4, resetApp);

}  // namespace

int TESTstartRunningEngine() {
  // The result is kept and handed back at the end, leaving the check to the caller, as SetUp does
  // with its assertion.
  const int made = WINcreateMain(nullptr, nullptr, 0);
  DXGLinit(MainWindow, 800, 600, 32, 0x300);
  EngineRunning = ScriptsEnabled = 1;
  TESTresetScript();
  EdgeClearRearm = 0;
  // Pacing counts from the present tick, so the time before this point is not measured as part of
  // the first frame.
  FramePacing.lastTick = TIMERnowMs(&ClockState);
  return made;
}

void RunningEngineTest::SetUp() {
  EngineTest::SetUp();
  ASSERT_EQ(TESTstartRunningEngine(), 1);
  // Starting the engine can record calls of its own; emptying the list last leaves a test with
  // just the calls it causes. If the assertion above fails, SetUp returns before this and the test
  // body is not run.
  CALLentries().clear();
}

void RunningEngineTest::TearDown() {
  TESTendScript();
  EngineTest::TearDown();
}
