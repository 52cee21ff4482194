// The pixel arithmetic of the fill, mask and parameter-map kernels where it
// departs from the basic pipeline: the fill's constant colour, the mask
// weight, the weight a mask or map gives a source pixel, and the blend that
// never copies. Written literally on int16 lanes like pix::pixel; the fast
// row functions must equal it bit for bit.
#pragma once
#include <cstdint>

#include "compositor/pipeline.h"

// How the fast rows may compute a mask weight, chosen once per call: every
// weight set through the literal saturating sum; weights whose terms cannot
// wrap or saturate, 255 (|P1| + |P2| + |P3|) + |P4| <= 32767, as one exact
// multiply-add; one colour weighed 1 with no constant, as that byte itself.
enum MaskWeightForm { MaskWeightSaturating, MaskWeightExact, MaskWeightByte, MaskWeightForms };

struct MaskParams {
  PipeParams pipe;
  int16_t weights[4];  // low 16 bits of P1-P4: blue, green, red, constant
  int32_t low, high;   // MaskCut: drawn when low <= w < high ...
  int32_t threshold;   // ... or w >= threshold
  int32_t weightForm;  // MaskWeightForm
  int32_t byteShift;   // MaskWeightByte: 0, 8 or 16
};

inline void DRAWchooseMaskWeightForm(MaskParams& m) {
  const int16_t* w = m.weights;
  m.weightForm = MaskWeightSaturating;
  m.byteShift = 0;
  for (int c = 0; c < 3; ++c)
    if (w[c] == 1 && w[(c + 1) % 3] == 0 && w[(c + 2) % 3] == 0 && w[3] == 0) {
      m.weightForm = MaskWeightByte;
      m.byteShift = 8 * c;
      return;
    }
  auto mag = [](int16_t v) { return v < 0 ? -static_cast<int32_t>(v) : static_cast<int32_t>(v); };
  if (255 * (mag(w[0]) + mag(w[1]) + mag(w[2])) + mag(w[3]) <= 32767) m.weightForm = MaskWeightExact;
}

// The fill's colour after the tone step (not packed), weighed once per call.
struct FillParams {
  int32_t mode;        // 0 and 1 blend, 2 add, 3 subtract
  int32_t a;           // weight of the colour, 0..255
  int16_t weighed[4];  // W(a)(colour)
};

namespace pix {

inline void unpack(uint32_t v, int16_t* l) {
  for (int i = 0; i < 4; ++i) l[i] = static_cast<int16_t>((v >> (8 * i)) & 0xFF);
}
inline uint32_t packAll(const int16_t* l) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) out |= static_cast<uint32_t>(pack(l[i])) << (8 * i);
  return out;
}
inline int32_t clampByte(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The mask pixel's B, G, R and a constant 1 times the weights, summed from
// blue upward with saturation, clamped to 0..255. The alpha byte is not read.
inline int32_t maskWeight(uint32_t m, const int16_t* wt) {
  int16_t l[4];
  unpack(m, l);
  l[3] = 1;
  int16_t sum = mul_lo(l[0], wt[0]);
  for (int i = 1; i < 4; ++i) sum = adds(sum, mul_lo(l[i], wt[i]));
  return clampByte(sum);
}

// The basic tone step, packed: the source as every later step sees it.
inline uint32_t toned(uint32_t src, const PipeParams& p) {
  if (p.tone >= 255) return src;
  int16_t s[4];
  unpack(src, s);
  const int16_t f = static_cast<int16_t>((p.tone + 1) >> 1);
  for (int i = 0; i < 3; ++i) s[i] = sra(mul_lo(s[i], f), 7);
  for (int i = 0; i < 4; ++i) s[i] = adds(s[i], p.toneAdd[i]);
  return packAll(s);
}

// subus(x * y, 1) >> 8 on an unsigned 16-bit product.
inline int32_t mulDown(int32_t x, int32_t y) {
  return subus(static_cast<uint16_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(y)), 1) >> 8;
}
// (x * (alpha + 1) - 1) >> 8, stopping at 0.
inline int32_t scale(int32_t x, int32_t alpha) { return mulDown(x, alpha + 1); }

// The weight that a mask or map weight w (0..255) gives toned source s.
inline int32_t weightFrom(int32_t w, uint32_t s, const PipeParams& p) {
  if (!p.constAlpha) w = mulDown(static_cast<int32_t>(s >> 24), w);
  return scale(w, p.alpha);
}

// s over d with weight a; modes 0 and 1 blend, never copy.
inline uint32_t combineWeighted(uint32_t s, uint32_t d, int32_t a, int32_t mode) {
  int16_t sl[4], dl[4], r[4];
  unpack(s, sl);
  unpack(d, dl);
  for (int i = 0; i < 4; ++i) {
    switch (mode) {
      case 2: r[i] = adds(dl[i], weigh(a, sl[i])); break;
      case 3: r[i] = subs(dl[i], weigh(a, sl[i])); break;
      default: r[i] = adds(weigh(a, sl[i]), weigh(255 - a, dl[i])); break;
    }
  }
  return packAll(r);
}

// One pixel weighted by mask or map weight w, after the key test.
inline uint32_t weightedPixel(uint32_t src, uint32_t dst, int32_t w, const PipeParams& p) {
  const uint32_t s = toned(src, p);
  return combineWeighted(s, dst, weightFrom(w, s, p), p.mode);
}

inline bool cutDraws(int32_t w, const MaskParams& m) {
  return (m.low <= w && w < m.high) || w >= m.threshold;
}

// Reference rows: source, mask and destination advance together.
inline void maskAlphaRowRef(uint32_t* dst, const uint32_t* src, const uint32_t* mask, int n, const MaskParams& m) {
  for (int i = 0; i < n; ++i) {
    const int32_t w = maskWeight(mask[i], m.weights);
    const uint32_t s = src[i];
    if (m.pipe.keyed && s == m.pipe.key) continue;
    dst[i] = weightedPixel(s, dst[i], w, m.pipe);
  }
}

// A run of pixels that all have weight w (a parameter-map entry's).
inline void weightedRowRef(uint32_t* dst, const uint32_t* src, int n, int32_t w, const MaskParams& m) {
  for (int i = 0; i < n; ++i) {
    const uint32_t s = src[i];
    if (m.pipe.keyed && s == m.pipe.key) continue;
    dst[i] = weightedPixel(s, dst[i], w, m.pipe);
  }
}

inline void maskCutRowRef(uint32_t* dst, const uint32_t* src, const uint32_t* mask, int n, const MaskParams& m) {
  for (int i = 0; i < n; ++i) {
    if (!cutDraws(maskWeight(mask[i], m.weights), m)) continue;
    const uint32_t s = src[i];
    if (m.pipe.keyed && s == m.pipe.key) continue;
    dst[i] = pixel(s, dst[i], m.pipe);
  }
}

inline void fillRowRef(uint32_t* dst, int n, const FillParams& f) {
  for (int i = 0; i < n; ++i) {
    int16_t d[4], r[4];
    unpack(dst[i], d);
    for (int k = 0; k < 4; ++k) {
      switch (f.mode) {
        case 2: r[k] = adds(d[k], f.weighed[k]); break;
        case 3: r[k] = subs(d[k], f.weighed[k]); break;
        default: r[k] = adds(f.weighed[k], weigh(255 - f.a, d[k])); break;
      }
    }
    dst[i] = packAll(r);
  }
}

}  // namespace pix

// Row functions of a path: the alpha-mask and cut rows for each weight form
// and the 32 pipeline variants (index form * 32 + variant), the
// constant-weight rows for the 32 variants (the alpha and weight rows share
// modes 0 and 1) and the fill rows by mode.
using MaskRowFn = void (*)(uint32_t* dst, const uint32_t* src, const uint32_t* mask, int n, const MaskParams& m);
using FillRowFn = void (*)(uint32_t* dst, int n, const FillParams& f);
using WeightedRowFn = void (*)(uint32_t* dst, const uint32_t* src, int n, int32_t w, const MaskParams& m);
struct FillMaskRowSet {
  const MaskRowFn* maskAlpha;  // null where the path cannot run
  const MaskRowFn* maskCut;
  const FillRowFn* fill;
  int vectorWidth;
  const WeightedRowFn* weighted;
};
FillMaskRowSet DRAWfillMaskRowsSse2();
FillMaskRowSet DRAWfillMaskRowsAvx2();
FillMaskRowSet DRAWfillMaskRowsFor(DrawPath path);
