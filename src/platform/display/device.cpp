// The display device: the mode table, the primary (the screen image), the two
// back buffers and the bridge, and the rebuild that carries every surface's
// pixels across a window/full-screen switch.
#include <cstdlib>
#include <cstring>

#include "shared/calllog.h"
#include "platform/display/display.h"
#include "platform/host/video.h"

DisplayDeviceRec DisplayDevice;
int32_t DeviceRecreating;
int32_t DisplayLost;
int32_t BackBufferToggle;
int32_t SurfacesSaved;
DisplayModeTableRec DisplayModeTable = {{}, 0, -1};
PixelFormatRec ModePixelFormat;
PixelFormatRec PrimaryPixelFormat;
int32_t UseBridgeSurface;

namespace {

bool deviceReady = false;
// Records of the system slots 1000-1007 whose saved pixels cross a reset.
SurfRec SystemSurfaceBackup[8];

int initQuiet(WindowHandle window, int width, int height, int bpp, uint32_t flags);

// Without a device the loader stays paused; DXGLinit lets it go again.
int termQuiet() {
  DXGLholdLoader(true);
  return DXGLreleaseDevice();
}

int saveQuiet() {
  if (SurfacesSaved) return 0;
  DXGLpauseLoader(1);
  for (int s = 0; s < PrimarySlot; ++s) DXGLsaveToMemory(s);
  std::memset(SystemSurfaceBackup, 0, sizeof SystemSurfaceBackup);
  for (int s = PrimarySlot; s < SurfaceCount; ++s) {
    if (s != BackBufferSlot && s < 1004) continue;
    SurfRec* r = SURFget(s);
    if (!r || !DXGLsaveToMemory(s) || SURFisHeap(r)) continue;
    SystemSurfaceBackup[s - PrimarySlot] = *r;
    // The backup owns the saved copy and the tile table from here on.
    r->dibOrSaved = nullptr;
    r->tiles = nullptr;
    r->tileFlags = 0;
  }
  SurfacesSaved = 1;
  return 1;
}

}  // namespace

std::vector<DisplayModeRec>& DXGLhostModes() {
  static std::vector<DisplayModeRec> modes{DXGLdefaultHostMode()};
  return modes;
}

DisplayModeRec DXGLdefaultHostMode() {
  return {800, 600, 60, 32, {32, 0x40, 0, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0}};
}

bool DXGLdeviceReady() { return deviceReady; }

int DXGLinit(WindowHandle window, int width, int height, int bpp, uint32_t flags) {
  CALLrecord("DXGLinit(%d,%d,%d,0x%X)", width, height, bpp, flags);
  return initQuiet(window, width, height, bpp, flags);
}

namespace {
int initQuiet(WindowHandle window, int width, int height, int bpp, uint32_t flags) {
  termQuiet();
  const int ok =
      DXGLcreateDevice(window, flags) && DXGLsetMode(width, height, bpp) && DXGLcreatePrimary(width, height) ? 1 : 0;
  DXGLholdLoader(false);
  return ok;
}
}  // namespace

int DXGLterm() {
  CALLrecord("DXGLterm");
  return termQuiet();
}

int DXGLcreateDevice(WindowHandle window, uint32_t flags) {
  DXGLreleaseDevice();
  DisplayDevice = {};
  DisplayDevice.window = window;
  DisplayDevice.flags = flags;
  // The presenter's renderer and texture are made again with the device: a
  // reset of the render device drops them.
  if (window && window->exists() && !window->resetPresenter()) return 0;
  deviceReady = true;
  DXGLenumModes();
  const int32_t* l = PictureCacheLimits.limit;
  DXGLsetCacheBudget(l[0], l[1], l[2], l[3], l[4]);
  return 1;
}

int DXGLenumModes() {
  DisplayModeTable.count = 0;
  for (const DisplayModeRec& m : DXGLhostModes()) {
    if (DisplayModeTable.count >= DisplayModeMax) break;
    DisplayModeTable.modes[DisplayModeTable.count++] = m;
  }
  if (DisplayModeTable.count == 0) DisplayModeTable.count = -1;
  return 1;
}

int DXGLfindMode(int width, int height, int bpp) {
  for (int i = 0; i < DisplayModeTable.count && i < DisplayModeMax; ++i) {
    const DisplayModeRec& m = DisplayModeTable.modes[i];
    if (m.width == width && m.height == height && m.bitsPerPixel == bpp) return i;
  }
  return -2;
}

int DXGLsetMode(int width, int height, int bpp) {
  // Full screen is the desktop at the logical size (the window code switches
  // it); the mode entry only supplies the pixel format, as in a window.
  const int depths[] = {bpp, 32, 24, 16, 15};
  int chosen = -2;
  for (int d : depths) {
    chosen = DXGLfindMode(width, height, d);
    if (chosen >= 0) break;
  }
  if (chosen < 0) return 0;
  DisplayModeTable.chosen = (DisplayDevice.flags & 4u) ? chosen : -1;
  ModePixelFormat = DisplayModeTable.modes[chosen].format;
  DisplayDevice.width = width;
  DisplayDevice.height = height;
  DisplayDevice.bpp = bpp;
  return 1;
}

int DXGLcreatePrimary(int width, int height) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    SurfRec* r = DXGLcreateSurf(width, height, SurfHostKindWanted);
    if (!r) continue;
    DXGLdeleteSurf(PrimarySlot);
    DXGLfreeRec(SURFexchange(PrimarySlot, r));
    PrimaryPixelFormat = ModePixelFormat;
    UseBridgeSurface = 1;
    if (!DXGLcreateBackBuffers(width, height)) {
      DXGLdeleteSurf(PrimarySlot);
      continue;
    }
    return 1;
  }
  return 0;
}

int DXGLcreateBackBuffers(int width, int height) {
  DXGLdeleteSurf(BridgeSlot);
  DXGLdeleteSurf(SecondBackSlot);
  DXGLdeleteSurf(BackBufferSlot);
  // A back buffer that cannot be made stays empty; presenting reports it.
  for (int s : {BackBufferSlot, SecondBackSlot}) {
    SurfRec* r = DXGLcreateSurf(width, height, SurfDibKind);
    if (r) DXGLfreeRec(SURFexchange(s, r));
  }
  if (UseBridgeSurface) {
    SurfRec* r = DXGLcreateSurf(width, height, SurfHostKindWanted);
    if (!r) return 0;
    DXGLfreeRec(SURFexchange(BridgeSlot, r));
  }
  return 1;
}

int DXGLreleaseDevice() {
  DXGLclearCache();
  for (int s = 0; s < PrimarySlot; ++s) {
    if (!DeviceRecreating) {
      DXGLdeleteSurf(s);
      continue;
    }
    SurfRec* r = SURFget(s);
    if (r && r->surface) {
      DXGLlockRec(r, 0);
      std::free(r->surface->memory);
      delete r->surface;
      r->surface = nullptr;
    }
  }
  DXGLdeleteSurf(BridgeSlot);
  DXGLdeleteSurf(SecondBackSlot);
  DXGLdeleteSurf(BackBufferSlot);
  DXGLdeleteSurf(PrimarySlot);
  deviceReady = false;
  return 1;
}

int DXGLsaveSurfaces() {
  CALLrecord("DXGLsaveSurfaces");
  return saveQuiet();
}

int DXGLrecreateDevice(WindowHandle window, int width, int height, int bpp, uint32_t flags) {
  if (!SurfacesSaved) return 0;
  DeviceRecreating = 1;
  initQuiet(window, width, height, bpp, flags);
  CAMsetFocal(ViewParams.focal);
  DXGLbuildView(CameraState.position, CameraState.distance, CameraState.angles);
  DeviceRecreating = 0;
  return 1;
}

int DXGLrestoreSurfaces() {
  if (!SurfacesSaved) return 0;
  for (int s = 0; s < PrimarySlot; ++s) DXGLrestoreFromMemory(s);
  for (int s = PrimarySlot; s < SurfaceCount; ++s) {
    SurfRec& b = SystemSurfaceBackup[s - PrimarySlot];
    if (!b.dibOrSaved) continue;
    SurfRec* placeholder = SURFget(s) ? DXGLallocRec() : nullptr;
    if (!placeholder) {
      std::free(b.dibOrSaved);
      if (b.tileFlags & 0x80000000u) std::free(b.tiles);
      b = {};
      continue;
    }
    // The slot's current surface goes; the saved record takes its place and
    // is re-created from its copy as any saved picture slot is.
    *placeholder = b;
    placeholder->surface = nullptr;
    placeholder->pixels = nullptr;
    DXGLfreeRec(SURFexchange(s, placeholder));
    b = {};
    DXGLrestoreFromMemory(s);
  }
  DXGLpauseLoader(0);
  SurfacesSaved = 0;
  return 1;
}

int DXGLreset(WindowHandle window, int width, int height, int bpp, uint32_t flags) {
  CALLrecord("DXGLreset(%d,%d,%d,0x%X)", width, height, bpp, flags);
  saveQuiet();
  DXGLrecreateDevice(window, width, height, bpp, flags);
  DXGLrestoreSurfaces();
  return 1;
}

int DXGLmodeSwitchHook() { return 1; }
