// Mouse cursor commands used by the window procedure and the switches.
#pragma once
#include <cstdint>

extern char CursorName[260];
extern int32_t CursorMode[2];

int INPupdateCursor(int mode);
int INPloadCursor(const char* name);
int INPwarpCursor(int x, int y);
