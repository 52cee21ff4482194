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

int32_t BlurLeadTable[2048];
int32_t BlurLeadBuilt;

namespace {

using kgeo::Box;

constexpr int32_t MaxStrength = 2047;

// Half the number of steps after which a weight of i / 2048 falls to two thirds.
void buildLeadTable() {
  BlurLeadTable[0] = 0;
  for (int i = 1; i < 2048; ++i)
    BlurLeadTable[i] = static_cast<int32_t>(std::trunc(std::log(2.0 / 3.0) / std::log(i / 2048.0))) / 2;
  BlurLeadBuilt = 999999;
}

struct Acc {
  int32_t c[4];
};

inline void load(Acc& a, uint32_t px) {
  for (int i = 0; i < 4; ++i) a.c[i] = static_cast<int32_t>((px >> (8 * i)) & 0xFF) * 2048;
}
inline void stepAcc(Acc& a, uint32_t px, int32_t w) {
  for (int i = 0; i < 4; ++i) a.c[i] = ((a.c[i] * w) >> 11) + static_cast<int32_t>((px >> (8 * i)) & 0xFF) * (2048 - w);
}
inline uint32_t packShift(const Acc& a, int shift, bool opaque) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) out |= static_cast<uint32_t>(a.c[i] >> shift) << (8 * i);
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
  const int d1 = s1 >= 1 ? std::min(BlurLeadTable[w1], w - 1) : 0;
  const int d2 = s2 >= 1 ? std::min(BlurLeadTable[w2], w - 1) : 0;
  // The accumulator rows grow across draws; the blurred row is read whole
  // before any of it is written.
  static thread_local std::vector<Acc> U, V;
  static thread_local std::vector<uint32_t> blurred;
  U.resize(static_cast<size_t>(w));
  V.resize(static_cast<size_t>(w));
  blurred.resize(static_cast<size_t>(w));
  for (int64_t y = 0; y < dst.height(); ++y) {
    const uint32_t* px = kgeo::pixelAt(rs, src.left, src.top + y);
    Acc a;
    if (s1 >= 1) {
      load(a, px[0]);
      for (int k = 0; k < w; ++k) {
        stepAcc(a, px[std::min(k + d1, w - 1)], w1);
        U[k] = a;
      }
    }
    if (s2 >= 1) {
      load(a, px[w - 1]);
      for (int k = w - 1; k >= 0; --k) {
        stepAcc(a, px[std::max(k - d2, 0)], w2);
        V[k] = a;
      }
    }
    for (int k = 0; k < w; ++k) {
      if (s1 >= 1 && s2 >= 1) {
        Acc sum;
        for (int i = 0; i < 4; ++i) sum.c[i] = U[k].c[i] + V[k].c[i];
        blurred[k] = packShift(sum, 12, pp.constAlpha);
      } else {
        blurred[k] = packShift(s1 >= 1 ? U[k] : V[k], 11, pp.constAlpha);
      }
    }
    row(kgeo::pixelAt(rd, dst.left, dst.top + y), blurred.data(), w, bp);
  }
  return 1;
}
