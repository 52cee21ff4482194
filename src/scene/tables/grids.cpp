// Division grids and raster tables: allocation, points and rows, and the
// generators that fill them.
#include <algorithm>
#include <cmath>

#include "compositor/table_layouts.h"
#include "scene/tables/tables.h"
#include "shared/arith.h"
#include "shared/fast_random.h"
#include "shared/maths.h"

namespace {

// (f(angle) x v) >> shift with the product in 32 bits.
int32_t scaled(int32_t f, int32_t v, int shift) { return ARImul(f, v) >> shift; }

void putPoint(uint8_t* p, int32_t dx, int32_t dy) {
  tbl::put16(p, dx);
  tbl::put16(p + 2, dy);
}

// The point moved to angle a at distance r, as a displacement from (X, Y).
void turned(uint8_t* p, int32_t a, int32_t r, int32_t X, int32_t Y) {
  putPoint(p, ARIsub(scaled(MTHcos(a), r, 16), X), ARIsub(scaled(MTHsin(a), r, 16), Y));
}

int32_t clampOffset(double v) {
  if (v > 16384.0) return 16384;
  if (v < -16384.0) return -16384;
  return ARIftoi(v);
}

struct Perspective {
  double F, K1, K2, K3, K4, K5, K6, p5, p6, p7;
};

// Computes once per fill what is the same for all points. Angles p[9] to p[11] take 65536 as a
// full turn, scales p[7] and p[8] take it as 1.0; with angles 0 and scales 1.0, K1 and K4 equal F
// and the other K are 0.
Perspective perspective(const int32_t* p) {
  auto c = [](int32_t a) { return MTHcos(a) / 65536.0; };
  auto s = [](int32_t a) { return MTHsin(a) / 65536.0; };
  const double cA = c(p[11]), sA = s(p[11]), cB = c(p[9]), sB = s(p[9]), cC = c(p[10]), sC = s(p[10]);
  const double F = p[3], S8 = p[7] / 65536.0, S9 = p[8] / 65536.0;
  return {F,
          (cC * cA + sC * sB * sA) * S8 * F,
          (sC * sB * cA - cC * sA) * S9 * F,
          S8 * cB * sA * F,
          S9 * cB * cA * F,
          (cC * sB * sA - sC * cA) * S8,
          (cC * sB * cA + sC * sA) * S9,
          static_cast<double>(p[4]),
          static_cast<double>(p[5]),
          static_cast<double>(p[6])};
}

// Runs the projection backwards: X = (u K1 + v K2 + p5 F) / (u K5 + v K6 + p7 + F), and likewise Y
// with K3, K4 and p6, become two linear equations solved for u and v. With no rotation, unit
// scales and p7 = 0, u is X - p5, so the stored offset is -p5.
void perspectivePoint(uint8_t* out, const Perspective& k, double X, double Y) {
  const double A1 = k.K3 - k.K5 * Y, B1 = k.K4 - k.K6 * Y, C1 = (k.p7 + k.F) * Y - k.p6 * k.F;
  const double A2 = k.K1 - k.K5 * X, B2 = k.K2 - k.K6 * X, C2 = (k.p7 + k.F) * X - k.p5 * k.F;
  const double D = B1 * A2 - A1 * B2, E = A1 * B2 - B1 * A2;
  double u = D == 0 ? 16384.0 : (B1 * C2 - C1 * B2) / D;
  double v = E == 0 ? 16384.0 : (A1 * C2 - C1 * A2) / E;
  // A negative divisor means the solution lies behind the viewpoint, so each coordinate goes to
  // the limit on its opposite side.
  if (u * k.K5 + v * k.K6 + k.p7 + k.F < 0) {
    u = u < 0 ? 16384.0 : -16384.0;
    v = v < 0 ? 16384.0 : -16384.0;
  }
  putPoint(out, clampOffset(u - X), clampOffset(v - Y));
}

// One point of the generators that work around the centre (p1, p2).
void centredPoint(uint8_t* out, int32_t code, const int32_t* p, int32_t X, int32_t Y, int32_t k20) {
  int32_t theta = 0, length = 0;
  MTHvectorToPolar(&theta, &length, X, Y);
  const int32_t d = length >> 8;
  const int32_t p3 = p[2], p4 = p[3], p5 = p[4], p6 = p[5], p7 = p[6], p8 = p[7];
  switch (code) {
    case 16: {
      if (p5 == 0) return putPoint(out, 0, 0);
      int32_t m = p4;
      // Between p6 and p7 the amplitude fades along a quarter cosine: for 100 and 200, d = 150
      // gives angle 8192 and about 0.71 of p4. With p6 at 0 or below there is no fade.
      if (p6 > 0) {
        if (d > p7) m = 0;
        else if (p7 > p6 && d > p6) m = scaled(MTHcos(ARIdiv(ARImul(ARIsub(d, p6), 1 << 14), ARIsub(p7, p6))), p4, 16);
      }
      const int32_t v = scaled(MTHcos(ARIadd(ARIdiv(ARImul(ARImod(d, p5), 1 << 16), p5), p3)), m, 16);
      const int32_t dir = p8 < 0 ? theta : p8;
      return putPoint(out, scaled(MTHcos(dir), v, 16), scaled(MTHsin(dir), v, 16));
    }
    case 17:
    case 18: {
      // The twist grows from 0 at the centre to p5 at radius p4 and stays at p5 beyond it.
      const int32_t t = d > p4 ? p5 : scaled(MTHcos(ARIdiv(ARImul(ARIsub(p4, d), 1 << 14), p4)), p5, 16);
      return turned(out, ARIadd(ARIadd(theta, t), p3), d, X, Y);
    }
    case 19: {
      if (p4 <= 0) return putPoint(out, 0, 0);
      if (p4 < p5) {
        if (d >= p4) return putPoint(out, 0, 0);
        // Full twist p3 at the centre, none at radius p4: p4 = 200, d = 50 and p3 = 16384 give
        // 12288.
        const int64_t t = (static_cast<int64_t>(p4) - d) * p3 / p4;
        return turned(out, static_cast<int32_t>((theta - t) & 65535), d, X, Y);
      }
      const int32_t q = ARIsub(ARImul(2, p5), p4);
      if (q <= 0) return putPoint(out, -4096, -4096);
      if (d >= p4) return putPoint(out, 0, 0);
      const int32_t dc = static_cast<int32_t>(std::min<int64_t>(d, 2ll * q));
      // Distances are stretched by p5 / q before twisting: p4 = 200 and p5 = 150 make q 100, so d
      // = 80 becomes 120. The cap on dc keeps d2 within twice p5.
      const int32_t d2 = ARIdiv(ARImul(dc, p5), q);
      const int64_t t = (static_cast<int64_t>(p4) - d2) * p3 / p4;
      return turned(out, static_cast<int32_t>((theta - t) & 65535), std::min(d2, 2048), X, Y);
    }
    case 20: {
      // Half a sine wave spans the radius p4, so the displacement is 0 at the centre and at p4 and
      // largest halfway. k20 carries eight extra fraction bits, hence the shifts by 24 below.
      const int32_t s = scaled(MTHsin(ARIdiv(ARImul(d, 1 << 15), p4)), k20, 16);
      return putPoint(out, scaled(MTHcos(theta), s, 24), scaled(MTHsin(theta), s, 24));
    }
  }
}

}  // namespace

void TBLallocDivGrid(int32_t slot, int32_t w, int32_t h) {
  if (w < 0 || w > 65535 || h < 0 || h > 65535) return;
  uint8_t* block = TBLallocSlot(slot, 4 + 4 * static_cast<int64_t>(w) * h);
  if (!block) return;
  tbl::put16(block, w);
  tbl::put16(block + 2, h);
}

void TBLsetDivPoint(int32_t slot, int32_t x, int32_t y, int32_t mode, int32_t a, int32_t b, int32_t c, int32_t d) {
  const TableSlot* s = TBLslot(slot);
  uint32_t w, h;
  if (!tbl::gridOf(s, &w, &h) || x < 0 || y < 0 || static_cast<uint32_t>(x) >= w || static_cast<uint32_t>(y) >= h)
    return;
  uint8_t* pt = tbl::gridPoint(s, w, x, y);
  if (mode == 32) {
    // Mode 32 turns (a, b) into an angle and a length, adds c and d to them and goes on as mode
    // 16; 10430.378 is 32768 / pi, from radians to 65536 per turn.
    c = ARIadd(c, ARIftoi(std::atan2(static_cast<double>(b), static_cast<double>(a)) * 10430.378));
    const int64_t sq = static_cast<int64_t>(a) * a + static_cast<int64_t>(b) * b;
    d = ARIadd(d, ARIftoi(std::sqrt(static_cast<double>(sq))));
    mode = 16;
  }
  if (mode == 16) putPoint(pt, scaled(MTHcos(c), d, 16), scaled(MTHsin(c), d, 16));
  else putPoint(pt, a, b);
}

// p must hold at least eight readable words for any accepted code, since p[6] and p[7] feed the
// row steps even where unused, and twelve for code 128. Unknown codes leave the grid unchanged.
void TBLfillDivGrid(int32_t slot, int32_t code, const int32_t* p) {
  const TableSlot* s = TBLslot(slot);
  uint32_t w, h;
  if (!tbl::gridOf(s, &w, &h) || w == 0 || h == 0) return;
  const bool centred = code >= 16 && code <= 20;
  if (!centred && code != 0 && code != 1 && code != 128) return;
  const int32_t k20 = ARIneg(scaled(MTHsin(p[2]), p[4], 8));
  const Perspective k = code == 128 ? perspective(p) : Perspective{};
  int32_t phi = p[6], alpha = p[2];
  for (uint32_t y = 0; y < h; ++y) {
    int32_t a = alpha;
    // Grid points lie 16 apart and are measured from the centre: column 5 with p[0] = 48 has X =
    // 32.
    const int32_t Y = ARIsub(ARImul(16, static_cast<int32_t>(y)), p[1]);
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* pt = tbl::gridPoint(s, w, x, y);
      const int32_t X = ARIsub(ARImul(16, static_cast<int32_t>(x)), p[0]);
      if (code == 0) {
        // The radius swings between p[3] at phase 0 and 0 at half a turn, passing p[3] / 2 at a
        // quarter.
        const int32_t r = ARIdiv(ARImul(ARIadd(MTHcos(phi), 65536), p[3]), 131072);
        putPoint(pt, scaled(MTHcos(a), r, 16), scaled(MTHsin(a), r, 16));
        a = ARIadd(a, p[4]);
      } else if (code == 1) {
        const int32_t ra = static_cast<int32_t>(RNDfast(65536)), rb = static_cast<int32_t>(RNDfast(16384));
        const int32_t r = scaled(MTHcos(rb), p[3], 16);
        putPoint(pt, scaled(MTHcos(ra), r, 16), scaled(MTHsin(ra), r, 16));
      } else if (code == 128) {
        perspectivePoint(pt, k, X, Y);
      } else {
        centredPoint(pt, code, p, X, Y, k20);
      }
    }
    phi = ARIadd(phi, p[7]);
    alpha = ARIadd(alpha, p[5]);
  }
}

void TBLallocRaster(int32_t slot, int32_t rows, int32_t renew) {
  const TableSlot* s = TBLslot(slot);
  const int64_t bytes = 6 * static_cast<int64_t>(rows);
  if (!s || rows < 0 || bytes > TableMaxBytes) return;
  if (renew == 0 && s->block && s->size == bytes) return;
  TBLallocSlot(slot, bytes);
}

namespace {

int32_t rasterColumn(int32_t code, int32_t value, int64_t r, int32_t from, int32_t to, const int32_t* p) {
  const int32_t p1 = p[0], p2 = p[1], p3 = p[2];
  const int32_t ri = static_cast<int32_t>(r);
  // The phase counts from the requested start, not from the first row in the table, so clipping
  // does not shift the pattern: with from = -10, row 0 is already at step 10.
  const int32_t phi = ARIadd(p2, ARImul(ARIsub(ri, from), p3)) & 65535;
  switch (code) {
    case 16: {
      // A ramp from p1 towards p2, which the excluded end row would reach: p1 = 0 and p2 = 100
      // over 4 rows add 0, 25, 50 and 75.
      const int32_t share = ARIadd(ARImul(ARIsub(ri, from), p2), ARImul(ARIsub(to, ri), p1));
      return ARIadd(value, ARIdiv(share, ARIsub(to, from)));
    }
    case 32: return phi < 32768 ? ARIadd(value, p1) : ARIsub(value, p1);
    case 33: {
      // Folds the phase into a triangle between -16384 and 16384; 20000 becomes 12768.
      const int32_t t = phi < 16384 ? phi : (phi < 49152 ? 32768 - phi : phi - 65536);
      return ARIadd(value, ARIdiv(ARImul(t, p1), 16384));
    }
    case 34: return ARIadd(value, ARIdiv(ARImul(MTHsin(phi), p1), 65536));
    case 35: {
      // An offset from -p1 to p1 has 2 x p1 + 1 values: 7 for p1 = 3.
      const uint32_t range = static_cast<uint32_t>(ARIadd(ARImul(2, p1), 1));
      return ARIadd(value, ARIsub(static_cast<int32_t>(RNDfast(range)), p1));
    }
    case 50: return ARIdiv(ARImul(value, p1), 65536);
    case 255: return 0;
  }
  return value;
}

}  // namespace

void TBLfillRaster(int32_t slot, uint32_t codes, int32_t from, int32_t to, const int32_t* p) {
  const TableSlot* s = TBLslot(slot);
  const int64_t n = tbl::rasterRows(s);
  if (from >= to) return;
  const int64_t lo = std::max<int64_t>(from, 0), hi = std::min<int64_t>(to, n);
  const uint32_t span = static_cast<uint32_t>(to) - static_cast<uint32_t>(from);
  for (int col = 0; col < 3; ++col) {
    // One code byte per column, lowest first: 0x2210 gives column 0 a ramp (16), column 1 a sine
    // (34) and leaves column 2 alone, as codes below 16 do.
    const int32_t code = static_cast<int32_t>((codes >> (8 * col)) & 255u);
    auto cell = [&](int64_t r) { return s->block + 6 * r + 2 * col; };
    if (code == 48) {
      for (int64_t r = lo; r < hi; ++r) {
        const int64_t j = from + static_cast<int64_t>(RNDfast(span));
        // The partner is drawn from the unclipped range, so a draw outside the table swaps
        // nothing.
        if (j < 0 || j >= n) continue;
        const int16_t a = tbl::get16(cell(r)), b = tbl::get16(cell(j));
        tbl::put16(cell(r), b);
        tbl::put16(cell(j), a);
      }
    } else if (code == 49) {
      // A script's count is capped so one command cannot hold the frame for
      // seconds; more wiggles than this only pile noise on the same rows.
      constexpr int32_t MaxWiggles = 65536;
      const int32_t p1 = p[0], p2 = p[1], p3 = p[2], p4 = p[3], p5 = std::min(p[4], MaxWiggles);
      for (int32_t k = 0; k < p5; ++k) {
        const int64_t c = from + static_cast<int64_t>(RNDfast(span));
        const int32_t g = ARIadd(p1, static_cast<int32_t>(RNDfast(static_cast<uint32_t>(ARIsub(p2, p1)))));
        const int32_t W = ARIadd(p3, static_cast<int32_t>(RNDfast(static_cast<uint32_t>(ARIsub(p4, p3)))));
        // For W of 1 or less, first is not below last and the loop is empty, so the division by W
        // never meets 0.
        const int32_t half = W / 2;
        const int64_t first = std::max<int64_t>({c - half, lo}), last = std::min<int64_t>(c + half, hi);
        for (int64_t r = first; r < last; ++r) {
          // One full sine turn spans W rows: W = 20 puts the centre row at 10 x 65536 / 20 =
          // 32768. The wave is added to the cell, so overlapping wiggles sum.
          const int32_t angle = ARIdiv(ARImul(static_cast<int32_t>(r - c + half), 65536), W);
          const int32_t wave = ARIdiv(ARImul(MTHsin(angle), g), 65536);
          tbl::put16(cell(r), ARIadd(tbl::get16(cell(r)), wave));
        }
      }
    } else if (code >= 16) {
      for (int64_t r = lo; r < hi; ++r) tbl::put16(cell(r), rasterColumn(code, tbl::get16(cell(r)), r, from, to, p));
    }
  }
}
