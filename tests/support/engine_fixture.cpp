#include "support/engine_fixture.h"
#include "support/scene_fixture.h"
#include "support/script_image.h"

#include <unistd.h>

#include <cstring>
#include <random>

#include "game/adventure/cursor.h"
#include "game/adventure/globaldata.h"
#include "game/adventure/pages.h"
#include "game/adventure/syscmd.h"
#include "shared/calllog.h"
#include "shared/debuglog.h"
#include "app/entry.h"
#include "app/hooks.h"
#include "shared/environment.h"
#include "shared/pacing.h"
#include "app/runner.h"
#include "app/window.h"
#include "platform/display/display.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/movie/movie.h"
#include "platform/sound/sound.h"
#include "scene/cells/composition.h"
#include "shared/registers.h"

void TESTresetEngine() {
  // A start-up that failed half way leaves the sound device open; its audio
  // thread must be gone before the clock is replaced.
  MOVterm();  // decoder threads read the clock
  OGGshutdown();
  DSLrelease();
  HOSTstart(true);
  HOSTuseVirtualClock(1000);
  HOSTheadlessBoxAnswers().clear();
  HOSTheadlessBoxesShown().clear();
  CALLentries().clear();
  CALLclearResults();
  CALLsetRecording(true);
  SYSsetDebugLogSink(nullptr);
  REGclearAll();
  for (int i = 0; i < GlobalFlagCount; ++i)
    if (SAVgetGlobalFlag(i)) SAVclearGlobalFlag(i);
  for (int i = 0; i < GlobalValueCount; ++i)
    if (SAVgetGlobalValue(i)) SAVsetGlobalValue(i, 0);
  CALLentries().clear();

  // Window, runner and pacing state as at process start.
  MainWindow = nullptr;
  FullScreenFlag = 0;
  ScreenWidth = 800;
  ScreenHeight = 600;
  DisplaySwitching = DisplayResetting = 0;
  AppActive = 0;
  QuitPending = 0;
  EdgeClearRearm = 1;
  EngineRunning = ScriptsEnabled = 0;
  WheelAccum = 0;
  PrevAppActive = 1;
  EdgeClearCount = 0;
  ImeEventFlag = 0;
  RequestedFrames = 0;
  FrameDrawn = 0;
  QuitAfterFrames = -1;
  LogicalFrameCount = 0;
  FramePacing = {};
  FrameStats = {};
  MaxCatchUpFrames = 8;
  FlipWaitVblank = 1;
  PlayModeFlags = 0;
  SkipActive = 0;
  PageEndBreak = 0;
  ExitVoiceCode = 0;
  GlobalSaveEnabled = 0;
  DisplayLost = 0;
  DisplayDevice = {};
  DeviceRecreating = 0;
  TESTresetScene();
  APPinstallHooks();
  std::memset(CursorName, 0, sizeof CursorName);
  InputState = {};
  SYSmarkMainThread();
}

void EngineTest::TearDown() {
  CALLsetRecording(false);
  MOVterm();
  OGGshutdown();
  DSLrelease();
  SYSsetDebugLogSink(nullptr);
  HOSTuseRealClock();
}

void RunningEngineTest::SetUp() {
  EngineTest::SetUp();
  ASSERT_EQ(WINcreateMain(nullptr, nullptr, 0), 1);
  DXGLinit(MainWindow, 800, 600, 32, 0x300);
  EngineRunning = ScriptsEnabled = 1;
  TESTresetScript();
  EdgeClearRearm = 0;
  FramePacing.lastTick = TIMERnowMs(&ClockState);
  CALLentries().clear();
}

void RunningEngineTest::TearDown() {
  TESTendScript();
  EngineTest::TearDown();
}

HeadlessVideo& TESTvideo() { return static_cast<HeadlessVideo&>(HOSTvideo()); }
HeadlessEvents& TESTevents() { return static_cast<HeadlessEvents&>(HOSTevents()); }

std::vector<std::string> TESTcalls() { return CALLentries(); }

std::vector<std::string> TESTcallsMatching(const std::vector<std::string>& prefixes) {
  std::vector<std::string> out;
  for (const auto& c : CALLentries())
    for (const auto& p : prefixes)
      if (c.compare(0, p.size(), p) == 0) {
        out.push_back(c);
        break;
      }
  return out;
}

TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("qarn-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}
