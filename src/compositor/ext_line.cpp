// The line kernels: one thick, solid, edge-smoothed segment scanned as a
// quadrilateral in the line's own frame (across a, along b, in sixteenths of
// a pixel), and a chain of segments through the points of a table slot,
// scaled and turned with the cell.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "compositor/ext_geometry.h"
#include "compositor/pipeline.h"
#include "compositor/quad_walk.h"
#include "platform/display/display.h"
#include "compositor/table_store.h"
#include "shared/maths.h"
#include "shared/arith.h"

namespace {

using Corner = QuadCorner;  // label bit 0: across side w1, bit 1: along side u1

// t / 65536 rounded half away from zero.
int64_t roundShift(int64_t t) { return t < 0 ? -((-t + 32768) / 65536) : (t + 32768) / 65536; }

// Later in the scan: lower, or on the same row further right.
bool after(const Corner& p, const Corner& q) { return p.y > q.y || (p.y == q.y && p.x > q.x); }

constexpr int32_t kReach = 32767;  // end points, width and extensions beyond this do not fit the walks
bool inReach(int32_t v) { return v >= -kReach && v <= kReach; }

}  // namespace

// Builds a quadrilateral with a one-pixel margin around the segment, walks its left and right
// edges row by row, and steps two coordinates along each span: a across the line and bb along it.
// Those two alone decide a pixel's coverage. A missing or unlockable surface returns 0; everything
// else returns 1, even when nothing is drawn.
int DRAWextLine(int dstSurf, const Rect*, const Rect* dstClip, const int32_t* dstWeights, int, const Rect*,
                const Rect*, const int32_t* srcMultipliers, int32_t, int32_t, int32_t, int32_t* extParams,
                const int32_t* toneAdds, int32_t, uint32_t) {
  SurfRec* rd = SURFget(dstSurf);
  if (!rd) return 0;
  if (!DXGLlockRec(rd, 1)) return 0;
  // Rows are written below as 32-bit pixels, so other depths are left untouched.
  if (rd->bytesPerPixel != 4) return 1;

  const uint32_t colour = static_cast<uint32_t>(DRAWparam(extParams, 1));
  const int32_t x0 = DRAWparam(extParams, 2), y0 = DRAWparam(extParams, 3);
  const int32_t x1 = DRAWparam(extParams, 4), y1 = DRAWparam(extParams, 5);
  const int32_t width = DRAWparam(extParams, 6), ext0 = DRAWparam(extParams, 7), ext1 = DRAWparam(extParams, 8);
  for (int32_t v : {x0, y0, x1, y1, width, ext0, ext1})
    if (!inReach(v)) return 1;

  const int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
  // Length in sixteenths of a pixel, cut to an integer: dx 3 and dy 4 give 5 * 16 = 80. The reach
  // check keeps dx and dy within 65534, so the sum of squares is exact in a double.
  const int64_t L = static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)) * 16);
  const int64_t W = width, E0 = ext0, E1 = ext1;
  // Extensions may be negative and shorten the line; T < 1 means nothing is left of it.
  const int64_t T = L + 16 * (E0 + E1);
  if (W < 1 || L < 1 || T < 1) return 1;

  // Unit vector in 65536ths; the factor is 2^20 because L already carries a factor of 16. For dx
  // 3, dy 4 and L 80, c is 52428 (0.8) and s is -39321 (-0.6). Across is (c, s) and along is (-s,
  // c).
  const int64_t c = dy * (int64_t{1} << 20) / L, s = -dx * (int64_t{1} << 20) / L;
  const int64_t half = (W * 16) / 2;
  // Whole-pixel limits across the line, with V the same span in sixteenths. Width 4 gives w0 -3,
  // w1 3 and V 96: the four pixels plus one on each side for the smoothing.
  const int64_t w0 = -1 - half / 16, w1 = ((W + 2) * 16 - half) / 16 - 1, V = (W + 2) * 16;
  // The same along the line: L 80 without extensions gives u0 -1, U 112 and u1 6.
  const int64_t u0 = -E0 - 1, U = (E0 + E1 + 2) * 16 + L, u1 = (U - E0 * 16) / 16 - 1;
  // Both differences are divisors in the per-pixel steps below.
  if (w1 == w0 || u1 == u0) return 1;

  Corner k[4];
  for (int i = 0; i < 4; ++i) {
    const int64_t v = (i & 1) ? w1 : w0, u = (i & 2) ? u1 : u0;
    k[i] = {x0 + roundShift(c * v - s * u), y0 + roundShift(s * v + c * u), i};
  }
  // Fixed exchanges that keep neighbours neighbours: A the top corner, B its
  // right neighbour, C its left one, D the opposite corner.
  Corner A = k[0], B = k[1], C = k[2], D = k[3];
  // Exchanging both pairs together keeps B and C adjacent to A. A and D may change places alone,
  // since B and C are neighbours of both.
  if (after(A, B)) std::swap(A, B), std::swap(C, D);
  if (after(A, C)) std::swap(A, C), std::swap(B, D);
  if (after(A, D)) std::swap(A, D);
  if (after(A, B)) std::swap(A, B), std::swap(C, D);
  // The sign of the cross product tells the sides apart: A (0,0), B (4,2), C (-2,4) gives 16 + 4 =
  // 20 and stays, while B and C the other way round give -20 and are exchanged.
  if ((C.y - A.y) * (B.x - A.x) - (B.y - A.y) * (C.x - A.x) < 0) std::swap(B, C);
  if (A.y >= D.y) return 1;

  QuadChains q;
  // The labels tell which end of each coordinate A lies on. If A is on the w1 side, the across
  // coordinate starts at V and falls, hence -V here and the start value V in DRAWchainsStart.
  if (!DRAWchainsSetup(q, A, B, C, D, (A.label & 1) ? -V : V, (A.label & 2) ? -U : U)) return 1;
  StepRecord perA, perB;
  // Change of a and bb for one pixel to the right, in 65536ths of a sixteenth. With width 4 and c
  // 52428 it is 52428 * 96 / 6 = 838848, about 12.8 sixteenths.
  if (!DRAWstepSetup64(perA, c * V / (w1 - w0), 65536) || !DRAWstepSetup64(perB, -(s * U / (u1 - u0)), 65536)) return 1;
  DRAWchainsStart(q, A.x, A.y == B.y ? B.x : A.x, (A.label & 1) ? V : 0, (A.label & 2) ? U : 0);

  // Weights: g scales the colour, k the destination's complement.
  const int32_t kw = dstWeights ? dstWeights[0] : 0;
  // With a parameter block the tone is scaled by the alpha, by 255 in mode 0 and by -255 in mode
  // 3, where the colour is subtracted. Without one, kw 255 keeps the destination whole and adds
  // the colour by the source multiplier; any other kw makes a crossfade, so kw 100 gives g 155.
  int32_t g;
  if (const DrawParamBlock* b = CurDrawParams) {
    const int32_t m = b->alphaMode == 0 ? 255 : (b->alphaMode == 3 ? -255 : b->alpha);
    g = ARIdiv(ARImul(b->tone, m), 255);
  } else {
    g = kw == 255 ? (srcMultipliers ? srcMultipliers[0] : 255) : 255 - kw;
  }
  const int32_t dstScale = ARIsub(255, kw);
  int16_t col[4], add[4];
  for (int i = 0; i < 4; ++i) {
    col[i] = static_cast<int16_t>((colour >> (8 * i)) & 0xFF);
    add[i] = toneAdds ? static_cast<int16_t>(toneAdds[i] & 0xFFFF) : 0;
  }

  const Rect dstBounds{0, 0, rd->width, rd->height};
  Rect clip = dstClip ? *dstClip : dstBounds;
  // A caller's clip may reach beyond the surface, and row[x] below has no check of its own.
  clip = {std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, rd->width),
          std::min(clip.bottom, rd->height)};
  // Limits of the coverage profile: full strength ends at full, the falling ramp at fade, and the
  // line's far end lies at endB, 16 being the margin.
  const int64_t full = W * 16, fade = (W + 1) * 16, endB = T + 16;

  int64_t y = A.y;
  // Rows above the clip are passed in one step, at most down to D.y, so the chains are not moved
  // beyond the quadrilateral.
  if (y < clip.top) {
    const int64_t n = std::min<int64_t>(clip.top, D.y) - y;
    DRAWchainsSkip(q, y, n);
    y += n;
  }
  for (; y < D.y && y < clip.bottom; ++y) {
    // Along an edge that runs with the line and moves less than a pixel a
    // row, the edge's own fraction shifts the across coordinate.
    int64_t e = 0;
    if (q.cur[0].sign == 0 && q.left.whole == 0) {
      // Reduces the 16-bit fraction to sixteenths of a pixel, the unit of a: 0x8000 becomes 8,
      // half a pixel.
      const int64_t f = q.left.accumulator >> 12;
      e = q.left.sign * perA.sign < 0 ? f : -f;
    }
    int64_t x = q.leftX;
    const int64_t end = std::min<int64_t>(q.rightX + 1, clip.right);
    if (x < end) {
      int64_t a = q.coord[0], bb = q.coord[1];
      // Copies, so that each row begins with the accumulators as they were set up and not with the
      // last row's remainders.
      StepRecord sa = perA, sb = perB;
      if (x < clip.left) {
        // Both coordinates must advance by the same n as x, or the profile would slide sideways at
        // the clip edge.
        const int64_t n = std::min<int64_t>(clip.left, end) - x;
        DRAWwalkAdvance(sa, a, n);
        DRAWwalkAdvance(sb, bb, n);
        x += n;
      }
      uint32_t* row = reinterpret_cast<uint32_t*>(rd->pixels + y * rd->pitch);
      for (; x < end; ++x) {
        const int64_t ap = a + e;
        int32_t cover;
        // For width 4, ap 8 gives 127, 16 to 63 give 255, 72 gives 127 again, and 80 upwards gives
        // 0. Along the line there is no ramp: the ends are cut sharply at 16 and endB.
        if (ap < 0 || bb < 16 || bb >= endB) cover = 0;
        else if (ap < 16) cover = static_cast<int32_t>(ap * 255 / 16);
        else if (ap < full) cover = 255;
        else if (ap >= fade) cover = 0;
        else cover = static_cast<int32_t>((fade - ap) * 255 / 16);
        // Coverage moves the weights between "destination only" (ws 0, wd 255 at cover 0) and the
        // full mix (g and kw at cover 255).
        const int32_t ws = ARIdiv(ARImul(cover, g), 255);
        const int32_t wd = ARIsub(255, ARIdiv(ARImul(dstScale, cover), 255));
        // Halved so that 255 becomes 128, which the shift by 7 turns into exactly one, and 255 *
        // 128 = 32640 still fits a signed 16-bit lane.
        const int16_t fs = static_cast<int16_t>(ARIadd(ws, 1) >> 1), fd = static_cast<int16_t>(ARIadd(wd, 1) >> 1);
        const uint32_t d = row[x];
        uint32_t out = 0;
        for (int i = 0; i < 4; ++i) {
          const int16_t dl = static_cast<int16_t>((d >> (8 * i)) & 0xFF);
          const int16_t r = pix::adds(pix::adds(pix::sra(pix::mul_lo(col[i], fs), 7), pix::sra(pix::mul_lo(dl, fd), 7)),
                                      add[i]);
          out |= static_cast<uint32_t>(pix::pack(r)) << (8 * i);
        }
        row[x] = out;
        DRAWwalkStep(sa, a);
        DRAWwalkStep(sb, bb);
      }
    }
    // Needed for rows with an empty span as well, since the edges advance only here.
    DRAWchainsEndRow(q, y);
  }
  return 1;
}

// Turns the points from..to of a table slot into screen positions and sends each pair of
// consecutive kept points through the kernel table as one segment. Parameters 5 to 8 are handed on
// unchanged, so every segment gets the same colour, width and extensions.
int DRAWextPolyline(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights, int srcSurf,
                    const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers, int32_t extParam0,
                    int32_t spare9, int32_t spare10, int32_t* extParams, const int32_t* toneAdds, int32_t spare13,
                    uint32_t colourKey) {
  const int32_t c = MTHcos(DRAWparam(extParams, 4)), s = MTHsin(DRAWparam(extParams, 4));
  const int32_t count = DRAWparam(extParams, 3);
  if (count <= 0) return 1;
  const DrawParamBlock* b = CurDrawParams;
  const int32_t slot = DRAWparam(extParams, 1);
  // The slot range is tested before TableStore is indexed; without a parameter block there is
  // neither zoom nor position to place the points with.
  if (!b || slot < 0 || slot >= TableSlotCount || !TableStore[slot].block) return 1;
  const uint8_t* points = static_cast<const uint8_t*>(TableStore[slot].block);
  // Only the points inside the slot's block exist.
  const int64_t first = DRAWparam(extParams, 2);
  // A negative first drops the points before the block rather than moving the range: first -2 and
  // count 5 leave points 0 to 2.
  const int64_t from = std::max<int64_t>(first, 0);
  const int64_t to = std::min<int64_t>(first + count, TableStore[slot].size / 24);
  // Filled in the order in which DRAWextLine reads its parameters; words 1 to 4, the end points,
  // are set per segment.
  int32_t seg[8] = {DRAWparam(extParams, 5), 0, 0, 0, 0, DRAWparam(extParams, 6), DRAWparam(extParams, 7),
                    DRAWparam(extParams, 8)};
  bool started = false;
  for (int64_t i = from; i < to; ++i) {
    int32_t flags;
    float px, py;
    std::memcpy(&flags, points + 24 * i, 4);
    std::memcpy(&px, points + 24 * i + 4, 4);
    std::memcpy(&py, points + 24 * i + 8, 4);
    // A negative flag word skips the point without breaking the chain: the next kept point is
    // joined to the one before it.
    if (flags < 0) continue;
    const int32_t xs = ARIftoi(px * b->zoomX), ys = ARIftoi(b->zoomY * py);
    // Zoom comes first, then the turn in 65536ths, then the cell's position. With c 0 and s 65536
    // the point (10, 0) lands at (b->x, b->y + 10).
    const int32_t X = ARIadd(b->x, ARIsub(ARImul(xs, c), ARImul(ys, s)) >> 16);
    const int32_t Y = ARIadd(b->y, ARIadd(ARImul(xs, s), ARImul(ys, c)) >> 16);
    if (started) {
      seg[3] = X;
      seg[4] = Y;
      DrawKernelTablePtr[38](dstSurf, dstRect, dstClip, dstWeights, srcSurf, srcRect, srcClip, srcMultipliers,
                             extParam0, spare9, spare10, seg, toneAdds, spare13, colourKey);
      // Bit 0 ends the chain once the segment to this point is drawn; on the first kept point it
      // has no effect, as no segment exists yet.
      if (flags & 1) break;
    }
    started = true;
    seg[1] = X;
    seg[2] = Y;
  }
  return 1;
}
