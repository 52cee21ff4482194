// Screen snapshots: small 24-bit pictures of the screen made by averaging,
// with up to four pictures laid over them, and their drawing back into a
// surface. A buffer is w x h pixels of blue, green, red, rows top down.
#pragma once
#include <cstdint>

inline constexpr int SnapWidth = 120;
inline constexpr int SnapHeight = 90;
inline constexpr int SnapBufferSize = SnapWidth * SnapHeight * 3;  // 32400
inline constexpr int SnapOverlayCount = 4;
inline constexpr int SnapNameSize = 260;

// The thumbnail of page starts and saves, and the scripts' second buffer.
extern uint8_t ThumbnailBuffer[SnapBufferSize];
extern uint8_t SnapBuffer2[SnapBufferSize];
// The surface that page starts photograph; -1 none.
extern int32_t SnapSource;
// Per overlay entry: 0 none, 1 copy, 2 add; and the picture's name.
extern uint32_t SnapOverlayOps[SnapOverlayCount];
extern char SnapOverlayNames[SnapOverlayCount][SnapNameSize];

// Empties the buffers and the overlay settings; SnapSource -1.
void SNAPreset();

// Averages step x by step y samples of the 800 x 600 screen area of the
// surface into each pixel of a w x h buffer, then lays the overlays over it.
// 0 (buffer untouched) for a null buffer, w outside 1-799, h or a step
// below 1, or an empty slot.
int SNAPcopyScreen(uint8_t* buffer, int surface, int w, int h, int stepX, int stepY, const uint32_t* ops,
                   const char (*names)[SnapNameSize]);
// Draws the buffer into the surface at (x, y), 1:1 or stretched to the
// target size (nearest neighbour); byte 3 of the surface pixels is kept.
int SNAPdraw(int surface, int x, int y, const uint8_t* buffer, int w, int h);
int SNAPdrawScaled(int surface, int x, int y, const uint8_t* buffer, int w, int h, int targetW, int targetH);
