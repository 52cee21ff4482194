// The pixel arithmetic of the palette-lookup and blur kernels where it
// departs from the basic pipeline, written literally on int16 lanes like
// pix::pixel; the fast row functions must equal it bit for bit.
//  - lookup: the looked-up colour and the destination each weighed by their
//    own argument weights, plus the addition, on all four lanes, no shortcut;
//  - blur: the blurred pixel toned without clamping, weighed by its own
//    alpha formula, with W's end values per lane.
#pragma once
#include <cstdint>

#include "compositor/fill_mask_pipeline.h"
#include "compositor/pipeline.h"

struct LookupParams {
  int16_t ws[4], wd[4], add[4];  // B, G, R, A
  uint32_t key;                  // compared with every looked-up colour
};

struct BlurParams {
  int32_t mode;        // 0 and 1 blend, 2 add, 3 subtract
  int32_t alpha;       // 0..255
  bool toned;
  int16_t toneMul[4];  // (tone + 1) >> 1 for B, G, R; 128 for A
  int16_t toneAdd[4];
};

namespace pix {

// (v + 1) >> 1 on the low 16 bits, wrapping, arithmetic shift.
inline int16_t halfWeight(int32_t v) {
  return static_cast<int16_t>(static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) + 1u)) >> 1);
}

inline uint32_t lookupPixel(uint32_t c, uint32_t dst, const LookupParams& p) {
  int16_t cl[4], dl[4], r[4];
  unpack(c, cl);
  unpack(dst, dl);
  for (int i = 0; i < 4; ++i) {
    const int16_t t = adds(sra(mul_lo(cl[i], p.ws[i]), 7), sra(mul_lo(dl[i], p.wd[i]), 7));
    r[i] = adds(t, p.add[i]);
  }
  return packAll(r);
}

inline void lookupRowRef(uint32_t* dst, const uint32_t* colours, int n, const LookupParams& p) {
  for (int i = 0; i < n; ++i)
    if (colours[i] != p.key) dst[i] = lookupPixel(colours[i], dst[i], p);
}

inline uint32_t blurPixel(uint32_t blurred, uint32_t dst, const BlurParams& p) {
  int16_t s[4], d[4], r[4];
  unpack(blurred, s);
  unpack(dst, d);
  if (p.toned)
    for (int i = 0; i < 4; ++i) s[i] = adds(sra(mul_lo(s[i], p.toneMul[i]), 7), p.toneAdd[i]);
  const uint32_t product = static_cast<uint32_t>(static_cast<uint16_t>(s[3])) * static_cast<uint32_t>(p.alpha + 1);
  const int32_t a = static_cast<uint16_t>(product) >> 8;
  for (int i = 0; i < 4; ++i) {
    switch (p.mode) {
      case 2: r[i] = adds(d[i], weigh(a, s[i])); break;
      case 3: r[i] = subs(d[i], weigh(a, s[i])); break;
      default: r[i] = adds(weigh(a, s[i]), weigh(255 - a, d[i])); break;
    }
  }
  return packAll(r);
}

inline void blurRowRef(uint32_t* dst, const uint32_t* blurred, int n, const BlurParams& p) {
  for (int i = 0; i < n; ++i) dst[i] = blurPixel(blurred[i], dst[i], p);
}

}  // namespace pix

using LookupRowFn = void (*)(uint32_t* dst, const uint32_t* colours, int n, const LookupParams& p);
using BlurRowFn = void (*)(uint32_t* dst, const uint32_t* blurred, int n, const BlurParams& p);
struct TableRowSet {
  LookupRowFn lookup;  // null where the path cannot run
  const BlurRowFn* blur;  // by mode 0-3, then the same toned
  int vectorWidth;
};
TableRowSet DRAWtableRowsSse2();
TableRowSet DRAWtableRowsAvx2();
TableRowSet DRAWtableRowsFor(DrawPath path);
