// The colour and blur filters. Both run on command, not per frame: plain
// scalar loops over table lookups.
#include "scene/effects/filters.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/display/surfaces.h"
#include "platform/host/main_window.h"
#include "shared/arith.h"

namespace {

// A locked 32-bit surface (both filters work on 4-byte pixels).
struct Pixels {
  // Null until lockSurface fills the record; the sizes are then copies of the surface's own, and
  // pitch is the byte distance between rows.
  uint8_t* base = nullptr;
  int32_t width = 0, height = 0, pitch = 0, bpp = 0;
  uint8_t* at(int64_t x, int64_t y) const { return base + y * pitch + x * bpp; }
};

// Writes *out on success alone. A success leaves the surface locked, so the caller has to pair it
// with DXGLlock(slot, 0). Three-byte surfaces pass too, which suits the colour filter; the blur
// code tests for four bytes itself.
bool lockSurface(int slot, Pixels* out) {
  const SurfRec* r = SURFget(slot);
  if (!r || r->bytesPerPixel < 3) return false;
  uint8_t* p = DXGLlock(slot, 1);
  if (!p) return false;
  *out = {p, r->width, r->height, r->pitch, r->bytesPerPixel};
  return true;
}

int32_t curveAt(const int32_t* c, int32_t x) {
  const int32_t pivot = c[0], v0 = c[1], vp = c[2], v255 = c[3];
  // With (128, 0, 105, 255), x = 64 gives 105 * 64 / 128 = 52, and x = 192 takes the second line:
  // 105 + 150 * 64 / 127 = 180. A pivot of 255 or more sends all of 0-255 through this branch, so
  // the divisor 255 - pivot is never 0 below. A pivot under 1 skips it and leaves v0 unused.
  if (pivot >= 1 && x <= pivot) return ARIadd(v0, ARIdiv(ARImul(ARIsub(vp, v0), x), pivot));
  return ARIadd(vp, ARIdiv(ARImul(ARIsub(v255, vp), ARIsub(x, pivot)), ARIsub(255, pivot)));
}

// out = ((255 - level) x + curve(x) level) / 255, low 8 bits, for x 0-255.
void blendTable(uint8_t* out, const int32_t* curve, int32_t level) {
  // Level 0 gives x back and 255 gives the curve. At level 128 with x = 100 and a curve value of
  // 200 the entry is (127 * 100 + 128 * 200) / 255 = 150.
  for (int32_t x = 0; x < 256; ++x)
    out[x] = static_cast<uint8_t>(
        ARIdiv(ARIadd(ARImul(ARIsub(255, level), x), ARImul(curveAt(curve, x), level)), 255));
}

// The parts are added, not masked, so a value has to lie in 0-255 to stay in its own byte. The
// identity packs to 0xFFFF00FF.
uint32_t packCurve(const int32_t* c) {
  return static_cast<uint32_t>(c[0]) + (static_cast<uint32_t>(c[1]) << 8) + (static_cast<uint32_t>(c[2]) << 16) +
         (static_cast<uint32_t>(c[3]) << 24);
}

// Null until the first build, then kept: about 4 MB, with the entry for (a, b) at (a - 1) * 1023 +
// (b - 1).
std::unique_ptr<uint32_t[]> Reciprocals;

void buildReciprocals() {
  // DRAWblurReciprocal calls this for box after box, so later calls must return at once.
  if (Reciprocals) return;
  Reciprocals = std::make_unique<uint32_t[]>(static_cast<size_t>(BlurTableSide) * BlurTableSide);
  for (uint32_t a = 1; a <= BlurTableSide; ++a)
    for (uint32_t b = 1; b <= BlurTableSide; ++b)
      Reciprocals[(a - 1) * BlurTableSide + (b - 1)] = (1u << 24) / (a * b);
}

// One entry of a summed-area table: four lanes of sums.
inline uint32_t* entry(const Pixels& t, int64_t x, int64_t y) {
  // An entry is 16 bytes, which is four pixels of the table surface.
  return reinterpret_cast<uint32_t*>(t.base + y * t.pitch) + x * 4;
}

bool tableFits(const Pixels& table, int32_t w, int32_t h) {
  // The table has one more row and column than the picture, both zero, so a box touching the top
  // or left edge needs no special case. An 800 x 600 picture needs a 3204 x 601 surface.
  return table.bpp == 4 && int64_t{table.width} == 4 * (int64_t{w} + 1) && int64_t{table.height} == int64_t{h} + 1;
}

// Writes the box average over [l, r) x [t, b) into all four bytes.
inline void boxAverage(uint8_t* out, const Pixels& table, int64_t l, int64_t r, int64_t t, int64_t b) {
  const uint32_t* rb = entry(table, r, b);
  const uint32_t* rt = entry(table, r, t);
  const uint32_t* lb = entry(table, l, b);
  const uint32_t* lt = entry(table, l, t);
  const uint32_t k = DRAWblurReciprocal(b - t, r - l);
  // Unsigned wrap-around in the sums cancels out in the difference. The product fits 32 bits
  // because k is at most 2^24 / area and the sum at most 255 * area. Both steps round down: a 3 x
  // 3 box of 90s has the sum 810, k is 1864135, and the result is 89.
  for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(((rb[c] - rt[c] - lb[c] + lt[c]) * k) >> 24);
}

int buildTable(int tableSlot, int src) {
  if (tableSlot == src) return 0;
  Pixels t, s;
  if (!lockSurface(tableSlot, &t)) return 0;
  const bool ok = lockSurface(src, &s);
  int done = 0;
  if (ok && s.bpp == 4 && tableFits(t, s.width, s.height)) {
    // The zero row on top, and the zero entry that starts each later row, must be there before the
    // recurrence reads them.
    std::memset(entry(t, 0, 0), 0, static_cast<size_t>(s.width + 1) * 16);
    for (int64_t y = 0; y < s.height; ++y) {
      std::memset(entry(t, 0, y + 1), 0, 16);
      for (int64_t x = 0; x < s.width; ++x) {
        const uint8_t* p = s.at(x, y);
        const uint32_t* left = entry(t, x, y + 1);
        const uint32_t* diag = entry(t, x, y);
        const uint32_t* up = entry(t, x + 1, y);
        uint32_t* e = entry(t, x + 1, y + 1);
        // The areas left and above overlap in diag, so it is taken off once. For the values 1, 2
        // over 3, 4 the last entry is 4 - 1 + 3 + 4 = 10.
        for (int c = 0; c < 4; ++c) e[c] = left[c] - diag[c] + up[c] + p[c];
      }
    }
    done = 1;
  }
  if (ok) DXGLlock(src, 0);
  DXGLlock(tableSlot, 0);
  return done;
}

// The mask blur's radius for mask value u.
int32_t maskRadius(int32_t u, const int32_t* p) {
  const int32_t focus = p[3], inner = p[4], outer = p[5], below = p[6], rampBelow = p[7], above = p[8],
                rampAbove = p[9];
  // With focus 128, bands of 20, ramps of 40, inner 0 and outer 8, the radius is 8 below 68, falls
  // to 0 at 108, stays 0 up to 147 and is 8 again from 188; u = 88 gives 8 * 20 / 40 = 4. A ramp
  // of 0 is never divided by, since the tests before it already catch each such u.
  if (u < ARIsub(ARIsub(focus, below), rampBelow)) return outer;
  if (u < ARIsub(focus, below))
    return ARIadd(inner, ARIdiv(ARImul(ARIsub(outer, inner), ARIsub(ARIsub(focus, below), u)), rampBelow));
  if (u < ARIadd(focus, above)) return inner;
  if (u >= ARIadd(ARIadd(focus, above), rampAbove)) return outer;
  return ARIadd(inner, ARIdiv(ARImul(ARIsub(ARIsub(u, above), focus), ARIsub(outer, inner)), rampAbove));
}

int blur(int dst, int tableSlot, const int32_t* p, bool masked) {
  // The destination is written while the table and mask are still being read, so it can be
  // neither. p[0] is a slot here in the masked case and a radius otherwise.
  if (dst == tableSlot || (masked && p[0] == dst)) return 0;
  Pixels d, t, m;
  if (!lockSurface(dst, &d)) return 0;
  const bool haveTable = lockSurface(tableSlot, &t);
  const bool haveMask = masked && haveTable && lockSurface(p[0], &m);
  // An empty mask would give std::clamp an upper bound of -1, below its lower bound.
  const bool maskUsable = haveMask && m.width > 0 && m.height > 0;
  int done = 0;
  if (haveTable && (!masked || maskUsable) && d.bpp == 4 && tableFits(t, d.width, d.height)) {
    const int64_t w = d.width, h = d.height;
    // A negative radius counts as 0, a box of one pixel, which reproduces the pictured value
    // exactly.
    const int64_t rx = std::max(0, p[0]), ry = std::max(0, p[1]);
    for (int64_t y = 0; y < h; ++y) {
      for (int64_t x = 0; x < w; ++x) {
        int64_t l, r, top, bottom;
        if (masked) {
          const int64_t mx = std::clamp<int64_t>(x + p[1], 0, m.width - 1);
          const int64_t my = std::clamp<int64_t>(y + p[2], 0, m.height - 1);
          // The mask value is the first byte of the mask pixel.
          const int64_t radius = std::max(0, maskRadius(*m.at(mx, my), p));
          l = std::max<int64_t>(x - radius, 0);
          r = std::min<int64_t>(x + radius + 1, w);
          top = std::max<int64_t>(y - radius, 0);
          bottom = std::min<int64_t>(y + radius + 1, h);
        } else {
          // Boxes are cut at the edges and averaged over what is left, so borders do not darken: x
          // = 0 with radius 2 averages columns 0 to 2.
          l = std::clamp<int64_t>(x - rx, 0, w - 1);
          r = std::clamp<int64_t>(x + rx + 1, 1, w);
          top = std::clamp<int64_t>(y - ry, 0, h - 1);
          bottom = std::clamp<int64_t>(y + ry + 1, 1, h);
        }
        boxAverage(d.at(x, y), t, l, r, top, bottom);
      }
    }
    done = 1;
  }
  // The flags record which locks were really taken, so that those alone are released.
  if (haveMask) DXGLlock(p[0], 0);
  if (haveTable) DXGLlock(tableSlot, 0);
  DXGLlock(dst, 0);
  return done;
}

}  // namespace

uint32_t DRAWblurReciprocal(int64_t a, int64_t b) {
  if (a < 1 || b < 1) return 0;
  if (a <= BlurTableSide && b <= BlurTableSide) {
    buildReciprocals();
    return Reciprocals[static_cast<size_t>((a - 1) * BlurTableSide + (b - 1))];
  }
  // Larger boxes are divided directly, 2000 x 10 giving 838; an area above 2^24 gives 0.
  return static_cast<uint32_t>((int64_t{1} << 24) / (a * b));
}

int DRAWcolFilter(int dst, int src, int32_t level, int32_t mode, const int32_t* params) {
  // Slots are mapped before they are compared, so two numbers for one surface count as in place.
  dst = DXGLmapSlot(dst);
  src = DXGLmapSlot(src);
  Pixels s, d;
  if (!lockSurface(src, &s)) return 0;
  const bool inPlace = dst == src;
  if (inPlace) {
    // In place, both views share one lock, which is released once.
    d = s;
  } else if (!lockSurface(dst, &d)) {
    DXGLlock(src, 0);
    return 0;
  }
  if (mode == 0 || mode == 1) {
    uint8_t tables[3][256];
    for (int k = 0; k < 3; ++k) blendTable(tables[k], params + 4 * k, level);
    // Surfaces of different sizes are filtered over their common top left part. Byte 3 of a
    // destination pixel is not written.
    const int32_t w = std::min(s.width, d.width), h = std::min(s.height, d.height);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* sp = s.at(x, y);
        uint8_t* dp = d.at(x, y);
        if (mode == 0) {
          for (int k = 0; k < 3; ++k) dp[k] = tables[k][sp[k]];
        } else {
          const int g = (sp[0] + sp[1] + sp[2]) / 3;
          // With the sepia curves at level 255 a grey of 128 becomes blue 90, green 105, red 128.
          dp[0] = tables[2][g];
          dp[1] = tables[1][g];
          dp[2] = tables[0][g];
        }
      }
  }
  if (!inPlace) DXGLlock(dst, 0);
  DXGLlock(src, 0);
  if (inPlace && !DisplayResetting) {
    const int e = SURFrestoreEntry(dst);
    if (e >= 0) {
      // Mode and level share one word: mode 1 at level 200 is stored as 456.
      const SurfRestoreRecord rec = {0, 0, static_cast<uint32_t>(ARIadd(ARImul(mode, 256), level)),
                                     packCurve(params), packCurve(params + 4), packCurve(params + 8)};
      SURFlogAppend(e, rec, static_cast<uint32_t>(-1));
    }
  }
  return 1;
}

int DRAWblurFilter(int32_t mode, int dst, int src, const int32_t* params) {
  buildReciprocals();
  dst = DXGLmapSlot(dst);
  src = DXGLmapSlot(src);
  switch (mode) {
    case 1: return buildTable(dst, src);
    case 2: return blur(dst, src, params, false);
    case 3: return blur(dst, src, params, true);
    default: return 1;
  }
}
