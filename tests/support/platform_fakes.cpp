/*
 * Fills the platform's hook tables with small working fakes. Copies go to real surfaces pixel by
 * pixel, play-mode changes act on the real flags and are logged, and the movie hooks read and mark
 * cells in a map that tests reach through TESTfakeCell. That map is shared by the whole program,
 * so TESTfakeHigherLayers empties it before a test relies on it.
 */
#include "support/platform_fakes.h"

#include <algorithm>
#include <map>

#include "platform/display/display.h"
#include "platform/display/display_hooks.h"
#include "platform/input/input_hooks.h"
#include "platform/launch/launch_hooks.h"
#include "platform/movie/movie_hooks.h"
#include "shared/calllog.h"
#include "shared/play_mode.h"

namespace {

std::map<int, FakeCell> cells;

// A plain or keyed copy of the overlap of both rectangles with their clips,
// as the compositor's copy kernels draw it for equal sizes.
int fakeCopy(int dstSlot, const Rect* dstRect, const Rect* dstClip, int srcSlot, const Rect* srcRect,
             const Rect* srcClip, uint32_t key) {
  SurfRec* d = SURFget(dstSlot);
  SurfRec* s = SURFget(srcSlot);
  if (!d || !s || !dstRect || !srcRect || d->bytesPerPixel != 4 || s->bytesPerPixel != 4) return 1;
  Rect dr = *dstRect, sr = *srcRect;
  const Rect db = dstClip ? *dstClip : Rect{0, 0, d->width, d->height};
  const Rect sb = srcClip ? *srcClip : Rect{0, 0, s->width, s->height};
  // Clipped twice with the rectangles' roles swapped: first to the destination's bounds, then to
  // the source's. When nothing is left, the copy counts as done and returns 1.
  if (!DXGLclipRect(&sr, &dr, &db) || !DXGLclipRect(&dr, &sr, &sb)) return 1;
  uint8_t* dp = DXGLlockRec(d, 1);
  uint8_t* sp = DXGLlockRec(s, 1);
  if (!dp || !sp) return 0;
  // Taking the smaller size means nothing is scaled or read past either rectangle.
  const int w = std::min(dr.right - dr.left, sr.right - sr.left), h = std::min(dr.bottom - dr.top, sr.bottom - sr.top);
  for (int y = 0; y < h; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(dp + static_cast<int64_t>(dr.top + y) * d->pitch) + dr.left;
    const auto* in = reinterpret_cast<const uint32_t*>(sp + static_cast<int64_t>(sr.top + y) * s->pitch) + sr.left;
    // The key is compared without the alpha byte, but a copied pixel keeps its alpha.
    for (int x = 0; x < w; ++x)
      if (key == NoColourKey || (in[x] & 0xFFFFFFu) != key) out[x] = in[x];
  }
  return 1;
}

// The play-mode command's rule for the bits the input update changes.
void fakeSetPlayMode(uint32_t bits, int op) {
  CALLrecord("PAGEsetPlayMode(0x%X,%d)", bits, op);
  // With flags 0x6 and bits 0x2, op 1 leaves 0x6, op 2 gives 0x4 and other values give 0x2.
  if (op == 1) PlayModeFlags |= bits;
  else if (op == 2) PlayModeFlags &= ~bits;
  else PlayModeFlags = bits;
}

int cellSurface(int cell) {
  // Looked up with find, so asking about an unknown cell doesn't create it as TESTfakeCell would.
  auto it = cells.find(cell);
  return it == cells.end() ? -1 : it->second.srcSurface;
}
void cellChanged(int cell) {
  if (auto it = cells.find(cell); it != cells.end()) it->second.changed = 1;
}
void hideCell(int cell) {
  if (auto it = cells.find(cell); it != cells.end()) it->second.shown = 0;
}

}  // namespace

FakeCell& TESTfakeCell(int cell) { return cells[cell]; }
void TESTfakeCellDelete(int cell) { cells.erase(cell); }

void TESTfakeHigherLayers() {
  cells.clear();
  DisplayHooks.copy = fakeCopy;
  InputHooks.setPlayMode = fakeSetPlayMode;
  MovieHooks = {cellSurface, cellChanged, hideCell};
  LaunchHooks.dispatch = nullptr;
}
