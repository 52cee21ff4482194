/*
 * Finds the source pixel of a cell under the mouse and returns a value that is 0 for a miss. Each
 * screen axis is mapped back through anchor and zoom to a surface coordinate, then the pixel is
 * read under a surface lock and tested against the colour key or its alpha.
 */
#include "scene/cells/hit_test.h"

#include <cstring>

#include "platform/display/display.h"
#include "platform/input/input.h"
#include "script/vm/cells.h"
#include "shared/arith.h"

namespace {

int32_t scaled(int32_t v, float scale) { return ARIftoi(static_cast<double>(v) * static_cast<double>(scale)); }

// The span [lo, hi) of one axis on the screen and the source coordinate under
// `mouse`, or false when the mouse is outside it.
bool axis(int32_t pos, int32_t anchor, int32_t size, float zoom, int32_t src, int32_t mouse, int64_t* out) {
  // With pos 100, anchor 10, size 50 and zoom 2 the span is 80 to 180, and mouse 90 gives src + 5.
  // Zoom 0 makes the span empty, so the division below is not reached.
  const int32_t lo = ARIsub(pos, scaled(anchor, zoom));
  const int32_t hi = ARIsub(pos, scaled(ARIsub(anchor, size), zoom));
  if (!(lo <= mouse && mouse < hi)) return false;
  const int32_t step = ARIftoi(static_cast<double>(static_cast<int64_t>(mouse) - lo) / static_cast<double>(zoom));
  if (step == INT32_MIN) return false;
  *out = static_cast<int64_t>(src) + step;
  return true;
}

}  // namespace

uint32_t CELLhitTest(int cell) {
  const CellRecord* c = CELLget(cell);
  if (!c) return 0;
  const int slot = DXGLmapSlot(c->srcSurface);
  SurfRec* r = SURFget(slot);
  if (!r) return 0;
  const int32_t mx = InputState.mouseX, my = InputState.mouseY;
  if (mx < 0 || mx >= 800 || my < 0 || my >= 600) return 0;
  int64_t sx = 0, sy = 0;
  if (!axis(c->x, c->anchorX, c->srcW, c->zoomX, c->srcX, mx, &sx)) return 0;
  if (!axis(c->y, c->anchorY, c->srcH, c->zoomY, c->srcY, my, &sy)) return 0;
  // The source rectangle may reach past the surface: nothing is there.
  if (sx < 0 || sy < 0 || sx >= r->width || sy >= r->height) return 0;
  const int bpp = r->bytesPerPixel;
  if (bpp != 2 && bpp != 3 && bpp != 4) return 0;
  // A lock already held by other code must outlast this call, so only a lock taken here is
  // released.
  const bool wasLocked = r->pixels != nullptr;
  const uint8_t* mem = DXGLlock(slot, 1);
  if (!mem) return 0;
  const uint8_t* px = mem + sy * r->pitch + sx * bpp;
  uint32_t p = 0;
  if (bpp == 4) {
    std::memcpy(&p, px, 4);
  } else if (bpp == 2) {
    uint16_t v;
    std::memcpy(&v, px, 2);
    p = v;
  } else {
    // Three-byte pixels carry no alpha; the top byte is filled so that they pass the alpha test
    // below.
    p = 0xFF000000u | px[0] | (static_cast<uint32_t>(px[1]) << 8) | (static_cast<uint32_t>(px[2]) << 16);
  }
  if (!wasLocked) DXGLlock(slot, 0);
  // The difference is 0 exactly when the pixel equals the key; a key of 0xFFFFFF skips the
  // subtraction and returns the raw pixel.
  if (c->drawFlags & 2) return c->colourKey == 0xFFFFFFu ? p : p - c->colourKey;
  return (p >> 24) != 0 ? p : 0;
}
