// adventure/: pages, choices, saves, menus, sound, cursor and system commands.
// The mouse cursor: the loaded cursor file, which cursor shows, the pointer;
// used by the cursor commands, the window procedure and the switches. The
// picture cursors the frame composition draws are the scene's.
#pragma once
#include <cstdint>

#include "scene/cells/cursor_tables.h"

// The resolved path of the loaded cursor file (saved with the snapshot).
inline constexpr int CursorNameSize = 32;
extern char CursorName[CursorNameSize];

// Shows the system arrow, the loaded cursor or none, as the show words and
// the hide states say; with force set even when nothing changed.
int INPupdateCursor(int force);
// Loads a cursor file by name (null or empty: none) as the system cursor.
int INPloadCursor(const char* name);
// Moves the pointer to (x, y) of the 800 x 600 picture; 1.
int INPwarpCursor(int x, int y);
// No system cursor and no game cursor: the loaded cursor, the name and both
// show words are cleared and nothing shows.
void INPresetCursor();
