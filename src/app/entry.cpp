#include "app/entry.h"

#include <cstdio>

#include "game/adventure/globaldata.h"
#include "shared/appinfo.h"
#include "shared/debuglog.h"
#include "shared/environment.h"
#include "shared/pacing.h"
#include "app/hooks.h"
#include "app/runner.h"
#include "app/window.h"
#include "platform/files/files.h"
#include "platform/files/scramble_settings.h"
#include "platform/host/host.h"
#include "platform/host/instance_lock.h"
#include "platform/host/launcher.h"
#include "platform/host/messages.h"
#include "platform/input/input.h"
#include "scene/text/text_settings.h"
#include "shared/registers.h"

int32_t FpkSlotCount;

namespace {

const char* const kArchives[14] = {
    "QARN_AD9.fpk", "QARN_AD8.fpk", "QARN_AD7.fpk", "QARN_AD6.fpk", "QARN_AD5.fpk",
    "QARN_AD4.fpk", "QARN_AD3.fpk", "QARN_AD2.fpk", "QARN_AD1.fpk", "QARN_Sys.fpk",
    "QARN_Grp.fpk", "QARN_Snd.fpk", "QARN_Vo1.fpk", "QARN_Bgm.fpk",
};

int cleanUp(int code) {
  // 0x1000 (SYSend) is carried by no code: the window procedure shut down.
  if (code != ExitAnotherCopy && code != ExitComFailed && code != ExitNoEnvironment) FPKunmountAll();
  return code;
}

}  // namespace

bool SYSdispatchMessages() {
  HostMsg m;
  while (HOSTevents().poll(&m)) {
    if (m.message == WM_QUIT) return false;
    INPtakeMessage(m);
    WINmainProc(MainWindow, m.message, m.wParam, m.lParam);
  }
  return true;
}

bool SYSloopTurn() {
  if (!SYSdispatchMessages()) return false;
  HOSTreapChildren();  // programs started without a wait leave no zombies
  const int32_t now = TIMERnowMs(&ClockState);
  int32_t wait = 0;
  int frames = SYSpaceTurn(now, &wait);
  if (frames < 0) {
    if (wait > 0) HOSTclock().sleepMs(wait);
    else if (HOSTclock().isVirtual()) HOSTclock().advance(1);  // time always moves
    return true;
  }
  SYSrunFrames(frames);
  return true;
}

int WinMain(const EntryOptions& options) {
  APPinstallHooks();
  SYSmarkMainThread();
  if (options.instanceLock && !HOSTacquireInstanceLock()) return ExitAnotherCopy;

  HostGameFolder = options.gameFolder;
  if (!SYSinitEnvironment()) return cleanUp(ExitNoEnvironment);
  const VideoGeometry desktop = HOSTvideo().geometry();
  DesktopBpp = desktop.depth;
  DesktopWidth = desktop.screenWidth;
  DesktopHeight = desktop.screenHeight;

  FILEsetKeyMode(0);
  FILEsetKey(ScrambleStartKey);
  FILEsetStampMode(2);

  FpkSlotCount = 0;
  for (int i = 0; i < 14; ++i) FpkSlotCount += FPKmount(kArchives[i], i < 9 ? 0 : 1, FpkSlotCount);

  APPsetDefaults();
  ScreenWidth = 800;
  ScreenHeight = 600;

  SAVsetGlobalFlag(11);
  SAVsetGlobalValue(31, 0);
  SAVsetGlobalValue(32, 1);
  SAVreadGlobal();
  FullScreenFlag = SAVgetGlobalFlag(21);
  RegisterFile[9] = SAVgetGlobalValue(32);
  TextSmoothOff = RegisterFile[9] == 0 ? 1 : 0;
  RegisterFile[8] = SAVgetGlobalValue(31);
  TextSizeMode = RegisterFile[8];
  UseKeyboard = UseMouse = UseJoysticks = 1;
  RegisterFile[11] = 0;
  GlobalSaveEnabled = 0;

  if (!WINcreateMain(nullptr, nullptr, 0)) return cleanUp(ExitNoWindow);
  if (!SYSstart(0)) return cleanUp(ExitNoEngine);

  EngineRunning = 1;
  ScriptsEnabled = 1;
  FramePacing.lastTick = TIMERnowMs(&ClockState);
  SYSdebugLog(0, 0, "Engine started: %s", APPtitle());

  while (SYSloopTurn()) {
  }
  SYSdebugLog(0, 0, "Engine ended after %lld frames", static_cast<long long>(LogicalFrameCount));
  return cleanUp(ExitNormal);
}

int SYSexitStatus(int code) {
  switch (code) {
    case ExitNormal: return 0;
    case ExitAnotherCopy: return 1;
    case ExitComFailed: return 16;
    case ExitNoEnvironment: return 17;
    case ExitNoWindow: return 18;
    case ExitNoEngine: return 19;
    default: return 1;
  }
}

bool SYSdumpRegisters(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  for (int i = 0; i < RegisterCount; ++i) std::fprintf(f, "%d %d\n", i, RegisterFile[i]);
  return std::fclose(f) == 0;
}
