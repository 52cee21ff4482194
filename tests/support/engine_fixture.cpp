/*
 * Resets the engine between tests and gives access to the headless backend, the recorded calls and
 * temporary folders. TESTresetEngine stops sound and movies, starts the headless host, restores
 * the platform globals, then runs the registered layer resets by rising rank. The higher layers
 * add themselves through static TestLayerReset objects.
 */
#include "support/engine_fixture.h"

#include <unistd.h>

#include <cstring>
#include <random>

#include "shared/appinfo.h"
#include "shared/calllog.h"
#include "shared/debuglog.h"
#include "shared/environment.h"
#include "shared/pacing.h"
#include "platform/display/display.h"
#include "platform/host/host.h"
#include "platform/host/main_window.h"
#include "platform/input/ime.h"
#include "shared/play_mode.h"
#include "support/platform_fakes.h"
#include "platform/input/input.h"
#include "platform/movie/movie.h"
#include "platform/sound/sound.h"
#include "shared/registers.h"

namespace {
// Zeroed before any constructor runs, so registrations from other source files may come in any
// order.
TestLayerReset* layerResets[8];
}  // namespace

// A rank outside 0 to 7 is ignored, and a second object with the same rank replaces the first.
TestLayerReset::TestLayerReset(int rank, void (*engine)(), void (*display)()) : engine(engine), display(display) {
  if (rank >= 0 && rank < 8) layerResets[rank] = this;
}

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
  APPsetDefaults();  // as the entry fills them at start-up

  // Window, pacing and display state as at process start.
  MainWindow = nullptr;
  FullScreenFlag = 0;
  ScreenWidth = 800;
  ScreenHeight = 600;
  DisplaySwitching = DisplayResetting = 0;
  WheelAccum = 0;
  ImeEventFlag = 0;
  ImeSettings = {-1, -1, -1, 32};  // no wish for the input method's switches, as at process start
  RequestedFrames = 0;
  FramePacing = {};
  FrameStats = {};
  MaxCatchUpFrames = 8;
  FlipWaitVblank = 1;
  PlayModeFlags = 0;
  SkipActive = 0;
  DisplayLost = 0;
  DisplayDevice = {};
  DeviceRecreating = 0;
  TESTfakeHigherLayers();
  for (TestLayerReset* r : layerResets)
    if (r && r->engine) r->engine();
  // Drops the calls recorded by the resets themselves.
  CALLentries().clear();
  InputState = {};
  SYSmarkMainThread();
}

void TESTresetLayersOfDisplay() {
  for (TestLayerReset* r : layerResets)
    if (r && r->display) r->display();
}

// Movies and sound stop while the virtual clock is still in place; the real clock returns last.
void EngineTest::TearDown() {
  CALLsetRecording(false);
  MOVterm();
  OGGshutdown();
  DSLrelease();
  SYSsetDebugLogSink(nullptr);
  HOSTuseRealClock();
}

// The cast holds only while the headless backend is running, so call this after TESTresetEngine.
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

// The process id and a random number keep the folders of parallel test runs apart.
TempDir::TempDir() {
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("qarn-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken rights away from the folder, which would block its removal. Errors go to
  // ec, so these two calls do not throw from the destructor for file system failures.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}
