// Stand-ins for the platform layer's parts that are not built yet. Each
// records its call and gives a neutral result (or what a test set). Each
// later part deletes its block here when it lands.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/app/calllog.h"
#include "platform/display/display.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/movie/movie.h"

// ---- display ----
DisplayDeviceRec DisplayDevice;
int32_t DeviceRecreating;
int32_t DisplayLost;
int32_t BackBufferToggle;

uint32_t* DXGLstandinBackBuffer() {
  static std::vector<uint32_t> pixels(800 * 600, 0);
  return pixels.data();
}
int DXGLinit(WindowHandle window, int width, int height, int bpp, uint32_t flags) {
  CALLrecord("DXGLinit(%d,%d,%d,0x%X)", width, height, bpp, flags);
  DisplayDevice = {window, width, height, bpp, flags};
  return CALLresult("DXGLinit", 1);
}
void DXGLterm() { CALLrecord("DXGLterm"); }
int DXGLreset(WindowHandle window, int width, int height, int bpp, uint32_t flags) {
  CALLrecord("DXGLreset(%d,%d,%d,0x%X)", width, height, bpp, flags);
  DisplayDevice = {window, width, height, bpp, flags};
  return 1;
}
int DXGLsaveSurfaces() {
  CALLrecord("DXGLsaveSurfaces");
  return 1;
}
int DXGLflip(int toggle, const Rect* rects, int count) {
  if (!rects) {
    CALLrecord("DXGLflip(%d,whole)", toggle);
  } else {
    CALLrecord("DXGLflip(%d,%d rects)", toggle, count);
  }
  if (!HOSTvideo().exists()) return 0;
  if (!rects) return HOSTvideo().present(DXGLstandinBackBuffer(), 800 * 4, nullptr) ? 1 : 0;
  Rect box = rects[0];
  for (int i = 1; i < count; ++i) {
    box.left = std::min(box.left, rects[i].left);
    box.top = std::min(box.top, rects[i].top);
    box.right = std::max(box.right, rects[i].right);
    box.bottom = std::max(box.bottom, rects[i].bottom);
  }
  return HOSTvideo().present(DXGLstandinBackBuffer(), 800 * 4, &box) ? 1 : 0;
}
int DXGLloadSurf(int slot, const char* name, uint32_t flags, int cacheAge) {
  CALLrecord("DXGLloadSurf(%d,%s,%u,%d)", slot, name, flags, cacheAge);
  return 0;
}
int DXGLmakeSurf(int slot, int width, int height, uint32_t flags) {
  CALLrecord("DXGLmakeSurf(%d,%d,%d,%u)", slot, width, height, flags);
  return 1;
}
int DXGLsetFov(float fov) {
  CALLrecord("DXGLsetFov(%.2f)", static_cast<double>(fov));
  return 1;
}
int DXGLsetCamera(const float position[3], float distance, const float angles[3]) {
  CALLrecord("DXGLsetCamera(%.1f,%.1f,%.1f,%.1f,%.7f,%.7f,%.1f)", static_cast<double>(position[0]),
             static_cast<double>(position[1]), static_cast<double>(position[2]), static_cast<double>(distance),
             static_cast<double>(angles[0]), static_cast<double>(angles[1]), static_cast<double>(angles[2]));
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
