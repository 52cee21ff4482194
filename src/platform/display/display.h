// Display device, surface table, drawing and presentation (interface used by
// the start-up, the frame runner, the window switches, the compositor and the
// scene).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/display/camera.h"
#include "platform/display/picture_cache.h"
#include "platform/display/picture_load.h"
#include "platform/display/surfaces.h"
#include "shared/types.h"

class Video;
using WindowHandle = Video*;

struct DisplayDeviceRec {
  WindowHandle window;
  int32_t width, height, bpp;
  uint32_t flags;  // 0x4 full screen, 0x100 emulation (no effect here)
};
extern DisplayDeviceRec DisplayDevice;

extern int32_t DeviceRecreating;  // 1 while the display is being re-created
extern int32_t DisplayLost;       // set by the presentation when the screen was lost
extern int32_t BackBufferToggle;  // which back buffer slot 1001 means (always 0)
// While non-zero nothing is composed or presented (ForceNoDraw, the movie layer).
extern int32_t NoDrawFlag;
// The offset at which the present shows the back buffer (ScreenPos).
extern int32_t ScreenShake[2];
extern int32_t SurfacesSaved;     // 1 between saving and restoring the surfaces

// The pixel format of a display mode (the layout of the host's 32 bytes).
struct PixelFormatRec {
  uint32_t size, flags, fourCC, rgbBitCount, redMask, greenMask, blueMask, alphaMask;
};
static_assert(sizeof(PixelFormatRec) == 32);

struct DisplayModeRec {
  int32_t width, height, refreshRate, bitsPerPixel;
  PixelFormatRec format;
};
inline constexpr int DisplayModeMax = 4096;
struct DisplayModeTableRec {
  DisplayModeRec modes[DisplayModeMax];
  int32_t count;   // -1 when the enumeration found none
  int32_t chosen;  // index of the mode chosen last; -1 in a window
};
extern DisplayModeTableRec DisplayModeTable;
extern PixelFormatRec ModePixelFormat;
extern PixelFormatRec PrimaryPixelFormat;
extern int32_t UseBridgeSurface;

// The modes the host offers to the enumeration: one, 800 x 600 x 32. Tests
// replace the list.
std::vector<DisplayModeRec>& DXGLhostModes();
DisplayModeRec DXGLdefaultHostMode();

int DXGLinit(WindowHandle window, int width, int height, int bpp, uint32_t flags);
int DXGLterm();
int DXGLcreateDevice(WindowHandle window, uint32_t flags);
int DXGLenumModes();
int DXGLfindMode(int width, int height, int bpp);
int DXGLsetMode(int width, int height, int bpp);
int DXGLcreatePrimary(int width, int height);
int DXGLcreateBackBuffers(int width, int height);
int DXGLreleaseDevice();
int DXGLsaveSurfaces();
int DXGLrecreateDevice(WindowHandle window, int width, int height, int bpp, uint32_t flags);
int DXGLrestoreSurfaces();
int DXGLreset(WindowHandle window, int width, int height, int bpp, uint32_t flags);
int DXGLmodeSwitchHook();
// 1 while the device exists (surfaces of the DirectDraw kind can be made).
bool DXGLdeviceReady();

// Drawing on whole surfaces and presentation.
int DXGLgetDC(int slot, void** dc);
int DXGLreleaseDC(int slot, void* dc);
int DXGLfill(int slot, const Rect* rect, uint32_t colour);
int DXGLclipRect(Rect* a, Rect* b, const Rect* clip);
int DXGLblit(int srcSlot, const Rect* srcRect, int dstSlot, const Rect* dstRect, uint32_t key);
int DXGLcopy(int srcSlot, const Rect* srcRect, int dstSlot, const Rect* dstRect, uint32_t key);
// Presents the back buffer: `rects` null (whole screen) or `count` rectangles.
int DXGLflip(int toggle, const Rect* rects, int count);
// Presents the current back buffer: all of it, or one rectangle.
void SYSpresent(const Rect* rect);

