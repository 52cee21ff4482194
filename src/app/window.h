// The main window: its procedure over engine messages, window/full-screen
// switches, placement, message boxes and the screen-saver switch.
#pragma once
#include <cstdint>

#include "game/adventure/cursor.h"
#include "platform/host/events.h"
#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "script/vm/vm.h"

extern int32_t AppActive;
extern int32_t QuitPending;
extern int32_t EdgeClearRearm;
extern int32_t EngineRunning;
extern char SavedCursorName[CursorNameSize];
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

int SYSsetMessageHook(WindowHandle window, uint32_t mask, int on);
