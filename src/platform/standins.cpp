// Stand-ins for the platform layer's parts that are not built yet. Each
// records its call and gives a neutral result (or what a test set). Each
// later part deletes its block here when it lands.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/app/calllog.h"
#include "platform/display/display.h"
#include "platform/files/files.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/movie/movie.h"
#include "platform/sound/sound.h"

// ---- files: archives and scrambler ----
int FPKmount(const char* archiveName, int tryAlternate, int firstSlot) {
  CALLrecord("FPKmount(%s,%d,%d)", archiveName, tryAlternate, firstSlot);
  return CALLresult("FPKmount", 0);
}
void FPKunmountAll() { CALLrecord("FPKunmountAll"); }
int FILEsetKeyMode(int mode) {
  CALLrecord("FILEsetKeyMode(%d)", mode);
  return mode;
}
void FILEsetKey(uint32_t value) { CALLrecord("FILEsetKey(0x%08X)", value); }
int FILEsetStampMode(int mode) {
  CALLrecord("FILEsetStampMode(%d)", mode);
  return mode;
}

// ---- display ----
int DXGLloadSurf(int slot, const char* name, uint32_t flags, int cacheAge) {
  CALLrecord("DXGLloadSurf(%d,%s,%u,%d)", slot, name, flags, cacheAge);
  return 0;
}
int DXGLsetCacheBudget() { return 1; }
int DXGLclearCache() { return 1; }
int DXGLpauseLoader(int) { return 1; }

// ---- sound ----
int32_t SoundAvailable;
int DSLcreate(WindowHandle, int bufferMs) {
  CALLrecord("DSLcreate(%d)", bufferMs);
  return CALLresult("DSLcreate", 0);
}
void DSLrelease() { CALLrecord("DSLrelease"); }
int OGGstartup() {
  CALLrecord("OGGstartup");
  return 1;
}
void OGGshutdown() { CALLrecord("OGGshutdown"); }
int OGGrefresh() {
  CALLrecord("OGGrefresh");
  return 1;
}

// ---- input and input method ----
InputStateRec InputState;
int32_t UseKeyboard, UseMouse, UseJoysticks;
ImeSettingsRec ImeSettings;
int INPinit(WindowHandle) {
  CALLrecord("INPinit");
  return 1;
}
int INPterm() {
  CALLrecord("INPterm");
  return 1;
}
int INPrecreate(WindowHandle) {
  CALLrecord("INPrecreate");
  return 1;
}
int INPacquire(int on) {
  CALLrecord("INPacquire(%d)", on);
  return 1;
}
void INPupdate() { CALLrecord("INPupdate"); }
void INPclearEdges(int g1, int g2, int g3, int g4) { CALLrecord("INPclearEdges(%d,%d,%d,%d)", g1, g2, g3, g4); }
int IMEattach(WindowHandle) {
  CALLrecord("IMEattach");
  return 1;
}
int IMEdetach() {
  CALLrecord("IMEdetach");
  return 1;
}
int IMEsync() {
  CALLrecord("IMEsync");
  return 1;
}
int IMEwndProc(HostMsg* msg, int64_t*) {
  CALLrecord("IMEwndProc(0x%X)", msg->message);
  return 0;
}

// ---- movies ----
int32_t MovieClosing;
int MOVinit() {
  CALLrecord("MOVinit");
  return 1;
}
void MOVterm() { CALLrecord("MOVterm"); }
int MOVpollEvents() { return CALLresult("MOVpollEvents", 0); }
int MOVsuspendAll() {
  CALLrecord("MOVsuspendAll");
  return 1;
}
int MOVresumeAll() {
  CALLrecord("MOVresumeAll");
  return 1;
}
int MOVanyPlaying() { return CALLresult("MOVanyPlaying", 0); }
int MOVclose(int slot) {
  CALLrecord("MOVclose(%d)", slot);
  return 1;
}
