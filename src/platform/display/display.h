// Display device, surface table and presentation (interface used by the
// start-up, the frame runner and the window switches).
#pragma once
#include <cstdint>

#include "shared/types.h"

class Video;
using WindowHandle = Video*;

struct DisplayDeviceRec {
  WindowHandle window;
  int32_t width, height, bpp;
  uint32_t flags;  // 0x4 full screen
};
extern DisplayDeviceRec DisplayDevice;

extern int32_t DeviceRecreating;  // 1 while the display is being re-created
extern int32_t DisplayLost;       // set by the presentation when the screen was lost
extern int32_t BackBufferToggle;  // which back buffer slot 1001 means (always 0)

int DXGLinit(WindowHandle window, int width, int height, int bpp, uint32_t flags);
void DXGLterm();
int DXGLreset(WindowHandle window, int width, int height, int bpp, uint32_t flags);
int DXGLsaveSurfaces();
// Presents the back buffer: `rects` null (whole screen) or `count` rectangles.
int DXGLflip(int toggle, const Rect* rects, int count);
int DXGLloadSurf(int slot, const char* name, uint32_t flags, int cacheAge);
int DXGLmakeSurf(int slot, int width, int height, uint32_t flags);

// Camera and projection.
int DXGLsetFov(float fov);
int DXGLsetCamera(const float position[3], float distance, const float angles[3]);

// The stand-in back buffer (800 x 600 BGRA) that DXGLflip presents until the
// surface table exists.
uint32_t* DXGLstandinBackBuffer();
