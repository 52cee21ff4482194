#include "app/entry.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/adventure/globaldata.h"
#include "shared/appinfo.h"
#include "shared/clock.h"
#include "shared/cp932.h"
#include "shared/debuglog.h"
#include "shared/environment.h"
#include "shared/pacing.h"
#include "shared/play_mode.h"
#include "app/hooks.h"
#include "app/runner.h"
#include "app/window.h"
#include "platform/display/display.h"
#include "platform/files/files.h"
#include "platform/files/scramble_settings.h"
#include "platform/host/audio.h"
#include "platform/host/host.h"
#include "platform/host/instance_lock.h"
#include "platform/host/launcher.h"
#include "platform/host/messages.h"
#include "platform/input/input.h"
#include "platform/movie/movie.h"
#include "scene/text/text_settings.h"
#include "shared/registers.h"

int32_t FpkSlotCount;
void (*SYSturnHook)();

namespace {

const char* const kArchives[14] = {
    "QARN_AD9.fpk", "QARN_AD8.fpk", "QARN_AD7.fpk", "QARN_AD6.fpk", "QARN_AD5.fpk",
    "QARN_AD4.fpk", "QARN_AD3.fpk", "QARN_AD2.fpk", "QARN_AD1.fpk", "QARN_Sys.fpk",
    "QARN_Grp.fpk", "QARN_Snd.fpk", "QARN_Vo1.fpk", "QARN_Bgm.fpk",
};

int cleanUp(int code) {
  // 0x1000 (SYSend) is carried by no code: the window procedure shut down.
  if (code != ExitAnotherCopy && code != ExitComFailed && code != ExitNoEnvironment && code != ExitNoLock)
    FPKunmountAll();
  return code;
}

// The one stderr line of a failed start.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  std::fprintf(stderr, "qarn: %s\n", text);
}

constexpr const char* kCompilePrefix = "Script Compile Error:";

// A compiler entry ("message\n[line]\n", engine text) on one UTF-8 line.
std::string compileLine(const std::string& entry) {
  std::string out;
  for (char c : HOSTtoUtf8(entry.substr(std::strlen(kCompilePrefix)))) {
    if (c == '\n' || c == '\r') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Says why SYSstart gave 0: the display comes first, then the start-up script.
void sayWhyNoEngine(bool caught, const std::string& compileError) {
  if (!DXGLdeviceReady() || !DXGLisValid(PrimarySlot))
    say("the display could not start");
  else if (!compileError.empty())
    say("the start-up script _system.zjs does not compile: %s", compileLine(compileError).c_str());
  else if (caught)
    say("there is no readable start-up script (Script\\_system.zjs or ScrBin\\_system.zjx)");
  else
    say("the start-up script _system.zjs is missing or does not compile");
}

// Locks first: a second copy must touch nothing. The environment comes
// later, so the game folder is named here for the lock's fallback place.
int takeLock(const EntryOptions& options) {
  if (!options.instanceLock) return 0;
  std::string detail;
  switch (HOSTacquireInstanceLock(&detail)) {
    case InstanceLock::Held: return 0;
    case InstanceLock::Busy:
      say("another copy is running (it holds %s)", detail.c_str());
      return ExitAnotherCopy;
    case InstanceLock::Unavailable:
      say("no single-copy lock could be made: %s", detail.c_str());
      return ExitNoLock;
  }
  return 0;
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
  if (SYSturnHook) SYSturnHook();
  if (!SYSdispatchMessages()) return false;
  HOSTreapChildren();  // programs started without a wait leave no zombies
  HostClock& clock = HOSTclock();
  if (clock.isVirtual()) {
    // On the virtual clock the movies' decoders and then the null sound
    // device catch up here, one after the other, never while a frame runs:
    // what a run hears and shows does not hang on its threads' speed.
    MOVsyncAll();
    HOSTstepAudio();
  }
  // One reading serves the pacing (as TIMERnowMs gives it) and the deadline.
  const uint64_t hostNow = clock.nowMs();
  const int32_t now = static_cast<int32_t>(static_cast<uint32_t>(hostNow));
  int32_t wait = 0;
  int frames = SYSpaceTurn(now, &wait);
  if (frames < 0) {
    if (clock.isVirtual()) {
      // Reproducible runs keep their steps: the rest less a millisecond, then one.
      if (wait > 0) clock.sleepMs(wait);
      else clock.advance(1);  // time always moves
    } else {
      // To the millisecond at which the period is over: the last millisecond
      // is slept too, not spun, so an idle game costs next to nothing.
      clock.sleepUntilMs(hostNow + static_cast<uint64_t>(wait) + 1u);
    }
    return true;
  }
  SYSrunFrames(frames);
  return true;
}

int WinMain(const EntryOptions& options) {
  APPinstallHooks();
  SYSmarkMainThread();
  HostGameFolder = options.gameFolder;
  if (const int refused = takeLock(options)) return refused;

  if (!SYSinitEnvironment()) return cleanUp(ExitNoEnvironment);  // it says why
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
  // The skip and automatic keys are live from the start.
  PlayModeFlags = 0x1000100;

  if (!WINcreateMain(nullptr, nullptr, 0)) {
    say("the window could not be made");
    return cleanUp(ExitNoWindow);
  }
  // Only the start-up holds the sink: every later entry would pay for it.
  std::string compileError;
  if (options.catchCompileErrors)
    SYSsetDebugLogSink([&compileError](int, uint32_t, const std::string& text) {
      if (compileError.empty() && text.rfind(kCompilePrefix, 0) == 0) compileError = text;
    });
  const int started = SYSstart(0);
  if (options.catchCompileErrors) SYSsetDebugLogSink(nullptr);
  if (!started) {
    sayWhyNoEngine(options.catchCompileErrors, compileError);
    return cleanUp(ExitNoEngine);
  }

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
    case ExitNoLock: return 19;
    default: return 1;
  }
}

bool SYSdumpRegisters(const std::string& path) {
  FILE* f = HOSTcreateRegularFile(path);
  if (!f) return false;
  for (int i = 0; i < RegisterCount; ++i) std::fprintf(f, "%d %d\n", i, RegisterFile[i]);
  return std::fclose(f) == 0;
}
