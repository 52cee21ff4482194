// The cursor-file reader: Windows cursors and icons (the entry nearest
// 32 x 32, a DIB of 1, 4, 8, 24 or 32 bits with its AND mask, or a PNG) and
// animated cursors (RIFF "ACON"), told apart by their content. Every count,
// offset and size is checked against the file; anything else fails whole.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/host/cursor_image.h"

inline constexpr int CursorMaxSide = 256;
inline constexpr int CursorMaxFrames = 256;
// An animation's steps: far more than any cursor needs, and a bound on what
// a large file's step count can allocate.
inline constexpr uint32_t CursorMaxSteps = 65536;
// Larger files are not read at all: 256 frames of 256 x 256 x 32 bits with
// their masks stay below this.
inline constexpr uint32_t CursorMaxFileSize = 80u * 1024u * 1024u;

// 1 when `data` is a cursor the engine can show; `out` then holds it.
int INPparseCursor(const uint8_t* data, size_t size, HostCursor* out);
// Reads a plain file (never an archive entry) and parses it; 1 or 0.
int INPreadCursorFile(const char* path, HostCursor* out);

// The window's mouse cursor. Handles: 0 none, InputArrowCursor the system
// arrow, else the colour cursor INPcreateCursor made (each replaces the one
// before).
inline constexpr uint32_t InputArrowCursor = 1;
// Reads the file and makes it the window's colour cursor: its handle, or 0
// when the file is missing or no cursor (what was loaded stays then).
uint32_t INPcreateCursor(const char* path);
// Shows the handle's cursor and steps an animated one by the engine clock.
void INPshowCursor(uint32_t handle);
