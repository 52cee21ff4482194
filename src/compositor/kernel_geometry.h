// Rectangle and surface work shared by the kernels, in 64 bits so that no
// argument can overflow: clipping a pair of rectangles together, surface
// bounds, pixel addresses, and looking up and locking the surfaces of a draw.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "platform/display/display.h"
#include "shared/types.h"

namespace kgeo {

struct Box {
  int64_t left, top, right, bottom;
  bool empty() const { return right <= left || bottom <= top; }
  int64_t width() const { return right - left; }
  int64_t height() const { return bottom - top; }
};

inline Box boxOf(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
inline Box bounds(const SurfRec* r) { return {0, 0, r->width, r->height}; }

inline Box intersect(const Box& a, const Box& b) {
  return {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
          a.bottom < b.bottom ? a.bottom : b.bottom};
}

// Clips b to clip and moves a's edges by the same amounts; false when b is
// left empty.
inline bool clipPair(Box& a, Box& b, const Box& clip) {
  if (clip.left > b.left) {
    a.left += clip.left - b.left;
    b.left = clip.left;
  }
  if (clip.top > b.top) {
    a.top += clip.top - b.top;
    b.top = clip.top;
  }
  if (clip.right < b.right) {
    a.right += clip.right - b.right;
    b.right = clip.right;
  }
  if (clip.bottom < b.bottom) {
    a.bottom += clip.bottom - b.bottom;
    b.bottom = clip.bottom;
  }
  return !b.empty();
}

inline uint32_t* pixelAt(const SurfRec* r, int64_t x, int64_t y) {
  return reinterpret_cast<uint32_t*>(r->pixels + y * r->pitch + x * 4);
}

// Whether a vector step of `width` pixels would read, at `read`, a pixel an
// earlier pixel of the same step writes at `write` (one surface only).
inline bool readsOwnWrites(const uint32_t* read, const uint32_t* write, int width) {
  const intptr_t d = reinterpret_cast<intptr_t>(write) - reinterpret_cast<intptr_t>(read);
  return d > 0 && d < static_cast<intptr_t>(width) * 4;
}

// The effect parameters P1 onward, or zeros when the cell has none.
inline const int32_t* paramsOrZero(const int32_t* extParams) {
  static const int32_t zeros[18] = {};
  return extParams ? extParams : zeros;
}

// Looks up and locks the surfaces a kernel touches, in order. Returns -1 when
// all are ready, else the kernel's result: 0 when a slot holds no surface or
// cannot be locked, 1 (nothing to draw) when one is not a 32-bit surface.
inline int lockSurfaces(std::initializer_list<std::pair<int, SurfRec**>> surfaces) {
  for (const auto& [slot, out] : surfaces) {
    *out = SURFget(slot);
    if (!*out) return 0;
  }
  for (const auto& [slot, out] : surfaces)
    if (!DXGLlockRec(*out, 1)) return 0;
  for (const auto& [slot, out] : surfaces)
    if ((*out)->bytesPerPixel != 4) return 1;
  return -1;
}

}  // namespace kgeo
