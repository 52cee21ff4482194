// adventure/: pages, choices, saves, menus, sound, cursor and system commands.
// Mouse cursor commands used by the window procedure and the switches, and
// the picture cursors the frame composition draws.
#pragma once
#include <cstdint>

#include "scene/cells/cursor_tables.h"

extern char CursorName[260];

int INPupdateCursor(int mode);
int INPloadCursor(const char* name);
int INPwarpCursor(int x, int y);
