// The recursive-blur kernel: each row smeared by a first-order filter from
// the left, from the right or both ways with a read-ahead that keeps the
// result centred, then combined like a plain draw without a colour key.
#include <algorithm>
#include <cmath>
#include <vector>

#include "compositor/ext_tables.h"
#include "compositor/kernel_geometry.h"
#include "compositor/pipeline.h"
#include "compositor/table_pipeline.h"

// Draws a picture with each row smeared horizontally, or hands over to DRAWblit when neither
// strength reaches 1. DRAWextBlur clips as the plain copy does, runs stepAcc along each source row
// in one or both directions, packs the accumulators into a scratch row and lets a row function
// combine that with the destination. The lead table is global and must be filled before the leads
// are looked up, which the first blur sees to; the scratch rows are kept per thread.
int32_t BlurLeadTable[2048];
int32_t BlurLeadBuilt;

namespace {

using kgeo::Box;

// At 2048 the incoming pixel would weigh nothing and the lead table would divide by log(1) = 0, so
// strengths stop one below.
constexpr int32_t MaxStrength = 2047;

// Half the number of steps after which a weight of i / 2048 falls to two thirds.
void buildLeadTable() {
  BlurLeadTable[0] = 0;
  // Example: i = 2047 gives 830 steps, halved to a lead of 415 columns; i = 1024 gives 0.
  for (int i = 1; i < 2048; ++i)
    BlurLeadTable[i] = static_cast<int32_t>(std::trunc(std::log(2.0 / 3.0) / std::log(i / 2048.0))) / 2;
  BlurLeadBuilt = 999999;
}

struct Acc {
  // Blue, green, red and alpha, each as value * 2048, so within 0..522240.
  int32_t c[4];
};

inline int32_t channel(uint32_t px, int i) { return static_cast<int32_t>((px >> (8 * i)) & 0xFF); }

inline void load(Acc& a, uint32_t px) {
  a = {{channel(px, 0) * 2048, channel(px, 1) * 2048, channel(px, 2) * 2048, channel(px, 3) * 2048}};
}
// The four channels written out, so that their chains run side by side.
inline void stepAcc(Acc& a, uint32_t px, int32_t w) {
  // The two weights add up to 2048, so an accumulator at 255 * 2048 fed with 255 stays at 522240
  // and cannot grow past it. With w at most 2047 the product also stays below 2^31.
  const int32_t in = 2048 - w;
  const int32_t b = ((a.c[0] * w) >> 11) + channel(px, 0) * in;
  const int32_t g = ((a.c[1] * w) >> 11) + channel(px, 1) * in;
  const int32_t r = ((a.c[2] * w) >> 11) + channel(px, 2) * in;
  const int32_t al = ((a.c[3] * w) >> 11) + channel(px, 3) * in;
  a = {{b, g, r, al}};
}
template <int Shift>
inline uint32_t packShift(const Acc& a, bool opaque) {
  // No clamp is needed: 522240 >> 11 is 255, and so is the sum of two full accumulators >> 12.
  const uint32_t out = static_cast<uint32_t>(a.c[0] >> Shift) | static_cast<uint32_t>(a.c[1] >> Shift) << 8 |
                       static_cast<uint32_t>(a.c[2] >> Shift) << 16 | static_cast<uint32_t>(a.c[3] >> Shift) << 24;
  return opaque ? out | 0xFF000000u : out;
}

}  // namespace

int DRAWextBlur(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights, int srcSurf,
                const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers, int32_t extParam0,
                int32_t spare9, int32_t spare10, int32_t* extParams, const int32_t* toneAdds, int32_t spare13,
                uint32_t) {
  const int32_t* p = kgeo::paramsOrZero(extParams);  // p[k] is P(k + 1)
  const int32_t s1 = p[1], s2 = p[2];
  if (s1 < 1 && s2 < 1)
    return DRAWblit(dstSurf, dstRect, dstClip, dstWeights, srcSurf, srcRect, srcClip, srcMultipliers, extParam0,
                    spare9, spare10, extParams, toneAdds, spare13, 0xFFFFFFu);
  if (BlurLeadBuilt != 999999) buildLeadTable();
  SurfRec *rs, *rd;
  if (int done = kgeo::lockSurfaces({{srcSurf, &rs}, {dstSurf, &rd}}); done >= 0) return done;
  if (!dstRect || !srcRect) return 1;
  Box src = kgeo::boxOf(*srcRect);
  Box dst{dstRect->left, dstRect->top, dstRect->left + src.width(), dstRect->top + src.height()};
  if (srcClip && !kgeo::clipPair(dst, src, kgeo::boxOf(*srcClip))) return 1;
  if (dstClip && !kgeo::clipPair(src, dst, kgeo::boxOf(*dstClip))) return 1;
  if (!kgeo::clipPair(dst, src, kgeo::bounds(rs)) || !kgeo::clipPair(src, dst, kgeo::bounds(rd))) return 1;

  const PipeParams pp = DRAWnormalise(CurDrawParams, toneAdds, 0xFFFFFFu);
  BlurParams bp{};
  bp.mode = pp.mode;
  bp.alpha = pp.alpha;
  bp.toned = pp.tone < 255;
  for (int i = 0; i < 4; ++i) {
    bp.toneMul[i] = static_cast<int16_t>(i < 3 ? (pp.tone + 1) >> 1 : 128);
    bp.toneAdd[i] = pp.toneAdd[i];
  }
  const TableRowSet set = DRAWtableRowsFor(DRAWcurrentPath());
  const BlurRowFn row = set.blur ? set.blur[(bp.toned ? 4 : 0) + bp.mode] : &pix::blurRowRef;

  const int w = static_cast<int>(dst.width());
  const int32_t w1 = std::min(s1, MaxStrength), w2 = std::min(s2, MaxStrength);
  // Holding the lead to w - 1 leaves at least one column whose read-ahead lies inside the row. The
  // table is indexed only for a strength of 1 or more, as a negative one would fall outside it.
  const int d1 = s1 >= 1 ? std::min(BlurLeadTable[w1], w - 1) : 0;
  const int d2 = s2 >= 1 ? std::min(BlurLeadTable[w2], w - 1) : 0;
  // The accumulator rows grow across draws; the blurred row is read whole
  // before any of it is written.
  static thread_local std::vector<Acc> U, V;
  static thread_local std::vector<uint32_t> blurred;
  U.resize(static_cast<size_t>(w));
  V.resize(static_cast<size_t>(w));
  blurred.resize(static_cast<size_t>(w));
  Acc* u = U.data();
  Acc* v = V.data();
  uint32_t* out = blurred.data();
  const bool both = s1 >= 1 && s2 >= 1;
  for (int64_t y = 0; y < dst.height(); ++y) {
    const uint32_t* px = kgeo::pixelAt(rs, src.left, src.top + y);
    Acc a;
    if (s1 >= 1) {
      load(a, px[0]);
      const int ahead = w - d1;  // columns whose read-ahead stays inside the row
      for (int k = 0; k < ahead; ++k) {
        stepAcc(a, px[k + d1], w1);
        u[k] = a;
      }
      // Past the right edge the last pixel is repeated: with w = 10 and d1 = 3, columns 0..6 read
      // pixels 3..9 and columns 7..9 read pixel 9 again.
      for (int k = ahead; k < w; ++k) {
        stepAcc(a, px[w - 1], w1);
        u[k] = a;
      }
    }
    if (s2 >= 1) {
      // The mirror image of the first pass: it runs from right to left, reads d2 columns to the
      // left and repeats pixel 0 at the end.
      load(a, px[w - 1]);
      for (int k = w - 1; k >= d2; --k) {
        stepAcc(a, px[k - d2], w2);
        v[k] = a;
      }
      for (int k = d2 - 1; k >= 0; --k) {
        stepAcc(a, px[0], w2);
        v[k] = a;
      }
    }
    if (both) {
      for (int k = 0; k < w; ++k) {
        const Acc sum{{u[k].c[0] + v[k].c[0], u[k].c[1] + v[k].c[1], u[k].c[2] + v[k].c[2], u[k].c[3] + v[k].c[3]}};
        // BlurParams is given no constant-alpha flag, so that case is expressed by forcing the
        // packed alpha to 255.
        out[k] = packShift<12>(sum, pp.constAlpha);
      }
    } else {
      const Acc* one = s1 >= 1 ? u : v;
      for (int k = 0; k < w; ++k) out[k] = packShift<11>(one[k], pp.constAlpha);
    }
    row(kgeo::pixelAt(rd, dst.left, dst.top + y), out, w, bp);
  }
  return 1;
}
