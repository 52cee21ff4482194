// The state of the engine's one window that the platform modules read: its
// handle, screen mode and size, the reset in progress and the wheel. The
// window procedure (app/window.h) owns the window and writes these.
#pragma once
#include <cstdint>

class Video;
using WindowHandle = Video*;

extern WindowHandle MainWindow;
extern int32_t FullScreenFlag;
extern int32_t ScreenWidth, ScreenHeight;
extern int32_t DisplaySwitching;
extern int32_t DisplayResetting;
extern int32_t WheelAccum;
