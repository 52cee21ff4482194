/*
 * Brings the engine up, runs batches of logical frames and takes the engine down again. The paced
 * loop gives SYSrunFrames a frame count; input, system commands, script tasks and effects step
 * once per frame, and one picture is composed for the whole batch. A quit request in register 10
 * or from the script tasks destroys the window, and the window procedure's WM_DESTROY handling
 * then calls SYSend. SYSstart expects MainWindow to exist already.
 */
#include "app/runner.h"

#include "compositor/kernels.h"
#include "game/adventure/globaldata.h"
#include "game/adventure/pages.h"
#include "game/adventure/snapshot_ring.h"
#include "scene/sound/pcm_channels.h"
#include "scene/sound/sys_voices.h"
#include "game/adventure/excmd.h"
#include "game/adventure/syscmd.h"
#include "shared/calllog.h"
#include "shared/pacing.h"
#include "app/window.h"
#include "platform/display/display.h"
#include "platform/host/audio.h"
#include "platform/host/host.h"
#include "platform/host/input_devices.h"
#include "platform/input/input.h"
#include "platform/input/ime.h"
#include "platform/movie/movie.h"
#include "platform/sound/sound.h"
#include "scene/cells/composition.h"
#include "scene/effects/chips.h"
#include "scene/text/fonts.h"
#include "shared/registers.h"
#include "shared/settings.h"
#include "script/vm/random.h"
#include "script/vm/vm.h"
#include "shared/arith.h"

int32_t PrevAppActive = 1;
int32_t EdgeClearCount;
int64_t QuitAfterFrames = -1;
int64_t LogicalFrameCount;

// Gives 0 when the display or the start-up script fails, and 1 otherwise. Missing sound is no
// failure: it only leaves SoundAvailable at 0.
int SYSstart(int keepScripts) {
  SoundAvailable = 0;
  HOSTsetAudioFrames(HOSTsettings().audioFrames);
  if (DSLcreate(MainWindow, 2048)) SoundAvailable = 1;
  OGGstartup();
  if (!DXGLinit(MainWindow, 800, 600, 32, FullScreenFlag ? 0x304u : 0x300u)) return 0;
  const float at[3] = {0.0f, 0.0f, 0.0f};
  const float angles[3] = {0.5235988f, 0.7853982f, 0.0f};
  DXGLsetFov(0.25f);
  DXGLsetCamera(at, 20.0f, angles);
  DRAWselectKernels();
  CALLrecord("ShowWindow");
  if (MainWindow) MainWindow->show(true);
  WINresize(0);
  INPinit(MainWindow);
  CALLrecord("warpMouse(400,300)");
  INPsetCursorPos(400, 300);  // logical coordinates, also in full screen; the input layer sees it too
  MOVinit();
  IMEattach(MainWindow);
  CALLrecord("imeDefaults");
  ImeSettings.wantEnable = ImeSettings.wantOpen = ImeSettings.wantAccept = 0;
  ImeSettings.maxCompLength = 200;
  ImeState.forcedConversion = ImeState.forcedSentence = 0;
  // A nonzero keepScripts leaves the script engine, fonts and random seeds as they are, matching
  // SYSend, which then does not release the engine and the fonts.
  if (!keepScripts) {
    SCRinit();
    // The fonts and the glyph sheet live as long as the script engine.
    FNTcreateAll();
    RedrawRequest = 0;
    if (!SCRstartMain("_system.zjs")) return 0;
    RNDseedFast();
    RNDmtSeedFromTime();
  }
  DXGLloadSurf(998, "cur.fbx", 0, -1);
  DXGLloadSurf(999, "cur.fbx", 0, -1);
  DXGLmakeSurf(997, 800, 600, 0);
  SNDloadPcm("SEcmove", 31);
  SNDloadPcm("SEok", 30);
  SNDloadPcm("SEcancel", 29);
  // Key presses made before start-up must not be seen as new.
  CALLrecord("flushKeys");
  HOSTevents().flushKeys();
  return 1;
}

void SYSend(int keepScripts) {
  // A failed thumbnail skips only the push; the ring is written either way. This comes before
  // DXGLterm, while the display is still up.
  if (RegisterFile[23] & 0x10000) {
    if (SAVtakeThumbnail()) SAVpushRing();
    // The ring outlives the run only through this file.
    SAVwriteRing();
  }
  // The voice starts here but is waited for only after the window is hidden, and before the sound
  // layers are closed below.
  SYSspeakVoiceCode(ExitVoiceCode);
  if (!keepScripts) {
    FNTreleaseGlyphSheet();
    FNTdeleteAll();
    SCRterm();
  }
  IMEdetach();
  MOVterm();
  DXGLterm();
  DXGLstopLoader();
  CALLrecord("HideWindow");
  if (MainWindow) MainWindow->show(false);
  if (ExitVoiceCode != 0) {
    // A looping voice must not hold shutdown for ever.
    uint64_t start = HOSTclock().nowMs();
    while (SNDisSysVoicePlaying() && HOSTclock().nowMs() - start < static_cast<uint64_t>(ExitVoiceWaitMs))
      HOSTclock().sleepMs(8);
  }
  OGGshutdown();
  DSLrelease();
  INPterm();
}


// Gives 0 after composing a picture and 1 when the run is ending or scripts are off. Three
// requested frames mean up to three logic steps but a single composition.
int SYSrunFrames(int frames) {
  Clock local;
  TIMERinit(&local);
  const int32_t start = TIMERnowMs(&local);
  IMEsync();
  if (ImeEventFlag) {
    INPclearEdges(1, 1, 0, 0);
    ImeEventFlag = 0;
  }
  FrameStats.framesRun = 0;
  RequestedFrames = frames;
  // WINdestroyMain runs the shutdown at once and queues WM_QUIT; the main loop ends when its next
  // turn reads that message.
  auto destroy = [&]() {
    QuitPending = 1;
    WINdestroyMain();
    TIMERterm(&local);
    return 1;
  };
  while (frames > 0) {
    --frames;
    // Tested before the frame runs: a limit of 5 lets five frames through and quits on the sixth
    // pass, and a limit of 0 runs none.
    if (QuitAfterFrames >= 0 && LogicalFrameCount >= QuitAfterFrames) RegisterFile[10] = 1;
    if (RegisterFile[10] == 1) return destroy();
    if (!ScriptsEnabled) {
      TIMERterm(&local);
      return 1;
    }
    INPupdate();
    // The edges stay cleared for about a second after start-up, an Alt+Enter
    // switch and every re-activation; the requested frame count is kept.
    if ((AppActive && !PrevAppActive) || EdgeClearRearm) {
      EdgeClearRearm = 0;
      EdgeClearCount = 1000 / FramePeriodMs;
    }
    if (EdgeClearCount > 0) {
      INPclearEdges(1, 1, 0, 0);
      --EdgeClearCount;
    }
    PrevAppActive = AppActive;
    if (DisplayLost) {
      WINrestoreDisplay();
      RedrawAllFlag = 1;
      DisplayLost = 0;
      INPclearEdges(1, 1, 0, 0);
    }
    DXGLserviceLoader();  // a retry box the picture loader waits for
    uint32_t r = SYSupdateExCmd();
    // Bit 0 of the result holds back scripts, menu, chips and stands, yet the frame still counts.
    if (!(r & 1)) {
      if (SCRrunTasks()) return destroy();
      MENUupdate();
      CHIPupdateAll();
      STANDupdate(1, -1);
    }
    ++FrameStats.framesRun;
    ++LogicalFrameCount;
    FrameDrawn = 0;
    // Drops the rest of the batch, so the state reached now is composed before more logic runs.
    if (PageEndBreak) {
      PageEndBreak = 0;
      break;
    }
  }
  FrameStats.logicMs = ARIsub(TIMERnowMs(&local), start);
  if (!ScriptsEnabled) {
    TIMERterm(&local);
    return 1;
  }

  CELLcompose();
  // With start 100, logic done at 104 and drawing done at 110, logicMs is 4 and drawMs is 110 - 4
  // - 100 = 6.
  FrameStats.drawMs = ARIsub(ARIsub(TIMERnowMs(&local), FrameStats.logicMs), start);
  RedrawRequest = 0;
  TIMERterm(&local);
  return 0;
}
