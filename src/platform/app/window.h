// The main window: its procedure over engine messages, window/full-screen
// switches, placement, message boxes and the screen-saver switch.
#pragma once
#include <cstdint>

#include "platform/host/events.h"

class Video;
using WindowHandle = Video*;

extern WindowHandle MainWindow;
extern int32_t FullScreenFlag;
extern int32_t ScreenWidth, ScreenHeight;
extern int32_t DisplaySwitching;
extern int32_t DisplayResetting;
extern int32_t AppActive;
extern int32_t QuitPending;
extern int32_t EdgeClearRearm;
extern int32_t EngineRunning;
extern int32_t ScriptsEnabled;
extern int32_t WheelAccum;
extern char SavedCursorName[260];
extern int32_t SavedMouseX, SavedMouseY;

int WINcreateMain(void* hInstance, void* hPrevInstance, int nCmdShow);
// DestroyWindow: the procedure sees WM_DESTROY, then the window goes.
void WINdestroyMain();
int64_t WINmainProc(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
int WINtoWindowed();
int WINtoFullScreen();
int WINrestoreDisplay();
int WINsetFullScreenStyle(int full);
void WINresize(int centre);
int WINfitPosition(int* x, int* y);
int WINsavePosition(int x, int y);

// Posts a message to the engine's own queue (behind waiting events).
void WINpostMessage(uint32_t message, uint64_t wParam, int64_t lParam);

// A modal box; text and caption in engine encoding; the result is the button
// number (1 OK, 2 Cancel, 4 Retry, 6 Yes, 7 No). Off the main thread no box is
// shown and the unattended answer is returned.
int SYSmessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type);
bool SYSisMainThread();
void SYSmarkMainThread();

int SYSsetMessageHook(WindowHandle window, uint32_t mask, int on);
