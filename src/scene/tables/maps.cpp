// Axis maps (polar, inverse polar and tunnel cells with two shaped tables)
// and parameter maps (sampling offsets and weights by colour bits).
#include <cmath>

#include "compositor/table_layouts.h"
#include "scene/tables/tables.h"
#include "shared/arith.h"
#include "shared/maths.h"

namespace {

// The sizes are stored in 16-bit header words, and this is the largest that stays positive when
// read as signed.
constexpr int32_t AxisMaxSide = 32767;
constexpr double Pi = 3.14159265358979323846;

// A new axis map with its header, or false when a size is out of range or
// the block cannot be had.
bool newAxisMap(int32_t slot, int32_t w, int32_t h, int32_t n, int32_t m, tbl::AxisMap* map) {
  for (int32_t v : {w, h, n, m})
    if (v < 0 || v > AxisMaxSide) return false;
  // The block is the header, w * h cells, n entries of table 1 and m entries of table 2, four
  // bytes each; t1 and t2 are the byte offsets of the tables. The sums are 64-bit because 4 *
  // 32767 * 32767 does not fit in 32 signed bits.
  const int64_t t1 = tbl::AxisHeaderBytes + 4ll * w * h, t2 = t1 + 4ll * n;
  uint8_t* b = TBLallocSlot(slot, t2 + 4ll * m);
  if (!b) return false;
  tbl::put16(b, w);
  tbl::put16(b + 2, h);
  tbl::put16(b + 4, n);
  tbl::put16(b + 6, m);
  tbl::put32(b + 8, static_cast<int32_t>(tbl::AxisHeaderBytes));
  tbl::put32(b + 12, static_cast<int32_t>(t1));
  tbl::put32(b + 16, static_cast<int32_t>(t2));
  return tbl::axisMapOf(TBLslot(slot), map);
}

// A full turn is 65536, and the mask wraps negative angles: straight along +y gives 16384, along
// -y gives -16384, which becomes 49152.
int32_t angleOf(int32_t dx, int32_t dy) { return ARIftoi(std::atan2(dy, dx) * 32768.0 / Pi) & 65535; }
int32_t distanceOf(int32_t dx, int32_t dy) {
  const int64_t sq = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
  // With sides up to 32767 each offset from the centre is at most 16383, so the distance stays
  // below 23171 and the cast loses nothing.
  return static_cast<int16_t>(ARIftoi(std::sqrt(static_cast<double>(sq))));
}

// Calls cell(x, y, &first, &second) row by row and stores the two results as 16-bit words. When
// newAxisMap refuses, nothing is called.
template <class Cell>
void buildAxisMap(int32_t slot, int32_t w, int32_t h, int32_t n, int32_t m, Cell cell) {
  tbl::AxisMap map;
  if (!newAxisMap(slot, w, h, n, m, &map)) return;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int32_t first = 0, second = 0;
      cell(x, y, &first, &second);
      uint8_t* c = map.cells + 4 * (static_cast<int64_t>(y) * w + x);
      tbl::put16(c, first);
      tbl::put16(c + 2, second);
    }
}

}  // namespace

// The first word is the distance from the centre, held at n - 1, and the second the angle scaled
// to 0 to m - 1: with m = 256 a quarter turn, 16384, gives 64.
void TBLbuildPolarMap(int32_t slot, int32_t w, int32_t h, int32_t n, int32_t m) {
  buildAxisMap(slot, w, h, n, m, [&](int32_t x, int32_t y, int32_t* first, int32_t* second) {
    const int32_t dx = x - w / 2, dy = y - h / 2;
    const int32_t dist = distanceOf(dx, dy);
    *first = dist >= n ? n - 1 : dist;
    *second = static_cast<int32_t>((static_cast<uint32_t>(angleOf(dx, dy)) * static_cast<uint32_t>(m)) >> 16);
  });
}

void TBLbuildInversePolarMap(int32_t slot, int32_t w, int32_t h, int32_t n, int32_t m) {
  buildAxisMap(slot, w, h, n, m, [&](int32_t x, int32_t y, int32_t* first, int32_t* second) {
    // The row chooses the angle, y / h of a full turn, and x is the radius around (n / 2, m / 2).
    // For h = 4, row 1 gives 16384. The product fits because y is at most 32766.
    const int32_t t = ARIdiv(y * 65536, h);
    *first = (ARImul(MTHcos(t), x) >> 16) + n / 2;
    *second = (ARImul(MTHsin(t), x) >> 16) + m / 2;
  });
}

void TBLbuildTunnelMap(int32_t slot, int32_t w, int32_t h, int32_t n, int32_t m) {
  buildAxisMap(slot, w, h, n, m, [&](int32_t x, int32_t y, int32_t* first, int32_t* second) {
    const int32_t dx = x - w / 2, dy = y - h / 2;
    *first = static_cast<int32_t>((static_cast<uint32_t>(angleOf(dx, dy)) * static_cast<uint32_t>(n)) >> 16);
    // Depth is m at the centre and falls to half where distance * m reaches 80000: m = 256 at
    // distance 100 gives 20480000 / 105600 = 193. The added 80000 also keeps the divisor above
    // zero at the centre.
    const int64_t depth = static_cast<int64_t>(m) * 80000 / (static_cast<int64_t>(distanceOf(dx, dy)) * m + 80000);
    *second = depth >= n ? n - 1 : static_cast<int32_t>(depth);
  });
}

void TBLshapeAxisTable(int32_t slot, int32_t code, int32_t a, int32_t b, int32_t c, int32_t d) {
  tbl::AxisMap map;
  // Bit 0 of the code picks the second word of each entry, bit 1 picks table 2, and bits 2 and 3
  // must be clear; the rest is the kind, 256, 272, 288 or 304. So 275 is kind 272 on the second
  // word of table 2.
  if (code < 256 || code > 307 || (code & 12) != 0 || !tbl::axisMapOf(TBLslot(slot), &map)) return;
  const bool second = (code & 1) != 0;
  uint8_t* table = (code & 2) ? map.table2 : map.table1;
  const int32_t count = (code & 2) ? map.m : map.n;
  const int32_t kind = code & ~3;
  for (int32_t i = 0; i < count; ++i) {
    int32_t v = 0;
    if (kind == 256) {
      v = a;
    } else if (kind == 272) {
      // A ramp from b at entry a to d at entry c, flat outside. With a = 10, b = 0, c = 20, d =
      // 100, entry 15 gets 500 / 10 = 50. Equal ends are handled first, since they would divide by
      // zero.
      if (i < a) v = b;
      else if (i > c) v = d;
      else if (c == a) v = b;
      else v = ARIdiv(ARIadd(ARImul(ARIsub(c, i), b), ARImul(ARIsub(i, a), d)), ARIsub(c, a));
    } else {
      // Kind 288 keeps the amplitude at a; kind 304 fades it from a at entry 0 to 0 at entry d. As
      // i is never negative, i < d also rules out a zero divisor.
      const int32_t g = kind == 288 ? a : (i < d ? ARIdiv(ARImul(ARIsub(d, i), a), d) : 0);
      // b waves run over the whole table, shifted by phase c in 65536ths of a turn: with count
      // 256, b = 1 and c = 0, entry 64 is at 16384, a quarter turn.
      v = ARImul(MTHsin(ARIadd(ARIdiv(ARImul(ARImul(i, 65536), b), count), c)), g) >> 16;
    }
    tbl::put16(table + 4 * static_cast<int64_t>(i) + (second ? 2 : 0), v);
  }
}

void TBLbuildPrmMap(int32_t slot, int32_t a, int32_t b, int32_t c, int32_t d) {
  // a, b and c are bit counts; the sum is taken in 64 bits so that large arguments cannot wrap
  // past the limit.
  if (a < 0 || b < 0 || c < 0 || static_cast<int64_t>(a) + b + c > 28) return;
  const int64_t na = 1ll << a, nb = 1ll << b, nc = 1ll << c;
  uint8_t* block = TBLallocSlot(slot, 8 * na * nb * nc);
  if (!block) return;
  const int64_t kmax = nc - 1;
  const double turn = static_cast<double>(6.2831855f);
  for (int64_t i = 0; i < na; ++i)
    for (int64_t j = 0; j < nb; ++j) {
      const double theta = static_cast<double>(j) * turn / static_cast<double>(nb - 1);
      const double cs = std::cos(theta), sn = std::sin(theta);
      for (int64_t k = 0; k < nc; ++k) {
        // k varies fastest, then j, then i. As the three sizes are powers of two, the entry number
        // is the bits of i, j and k side by side with k lowest.
        uint8_t* e = block + 8 * ((i * nb + j) * nc + k);
        // Falls with the square of k from 255 to 0 at kmax: for kmax = 3 the weights are 255, 226,
        // 141 and 0. A single step would divide by zero, so it gets weight 0.
        const int64_t weight = kmax == 0 ? 0 : (255 * kmax * kmax - 255 * k * k) / kmax / kmax;
        e[3] = static_cast<uint8_t>(weight);
        const double dist = static_cast<double>(i) * static_cast<double>(k);
        tbl::put16(e + 4, ARIftoi(dist * cs / d));
        tbl::put16(e + 6, ARIftoi(dist * sn / d));
      }
    }
}
