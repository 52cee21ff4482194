// The pixel pipeline every kernel shares: key test, tone step, pixel weight
// and the combine modes, on four int16 lanes B, G, R, A named after the MMX
// instructions they stand for. The scalar reference below is written
// literally from that arithmetic; the fast row functions must equal it bit
// for bit.
#pragma once
#include <cstdint>

#include "compositor/kernels.h"

// Parameters normalised once per call.
struct PipeParams {
  int32_t mode;       // 0 normal, 1 blend, 2 add, 3 subtract
  int32_t alpha;      // 0..255
  int32_t tone;       // 0..255
  bool constAlpha;    // drawFlags bit 1
  bool keyed;
  uint32_t key;
  int16_t toneAdd[4]; // B, G, R, A
  int variant;        // 0..31: key 16 | constant alpha 8 | mode << 1 | toned 1
};

PipeParams DRAWnormalise(const DrawParamBlock* block, const int32_t* toneAdds, uint32_t colourKey);

namespace pix {

inline int16_t mul_lo(int16_t a, int16_t b) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(a) * static_cast<int32_t>(b)));
}
inline int16_t sra(int16_t a, int n) { return static_cast<int16_t>(a >> n); }
inline int16_t adds(int16_t a, int16_t b) {
  int32_t r = static_cast<int32_t>(a) + b;
  return static_cast<int16_t>(r < -32768 ? -32768 : (r > 32767 ? 32767 : r));
}
inline int16_t subs(int16_t a, int16_t b) {
  int32_t r = static_cast<int32_t>(a) - b;
  return static_cast<int16_t>(r < -32768 ? -32768 : (r > 32767 ? 32767 : r));
}
inline uint16_t subus(uint16_t a, uint16_t b) { return a > b ? static_cast<uint16_t>(a - b) : 0; }
inline uint8_t pack(int16_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// W(x)(v): 7-bit weight scaling with its end values.
inline int16_t weigh(int32_t x, int16_t v) {
  if (x == 0) return 0;
  if (x == 255) return v;
  return sra(mul_lo(v, static_cast<int16_t>((x + 1) >> 1)), 7);
}

// One pixel through the pipeline after the key test.
inline uint32_t pixel(uint32_t src, uint32_t dst, const PipeParams& p) {
  int16_t s[4], d[4];
  for (int i = 0; i < 4; ++i) {
    s[i] = static_cast<int16_t>((src >> (8 * i)) & 0xFF);
    d[i] = static_cast<int16_t>((dst >> (8 * i)) & 0xFF);
  }
  uint32_t sp = src;
  if (p.tone < 255) {
    const int16_t f = static_cast<int16_t>((p.tone + 1) >> 1);
    for (int i = 0; i < 3; ++i) s[i] = sra(mul_lo(s[i], f), 7);
    sp = 0;
    for (int i = 0; i < 4; ++i) {
      s[i] = pack(adds(s[i], p.toneAdd[i]));
      sp |= static_cast<uint32_t>(s[i]) << (8 * i);
    }
  }
  if (p.mode == 0 && p.constAlpha) return sp;
  int32_t a;
  if (p.constAlpha) {
    a = p.alpha;
  } else if (p.mode == 0) {
    a = s[3];
  } else {
    const uint16_t prod = static_cast<uint16_t>(static_cast<uint16_t>(s[3]) * static_cast<uint16_t>(p.alpha + 1));
    a = subus(prod, 1) >> 8;
  }
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    int16_t r;
    switch (p.mode) {
      case 2: r = adds(d[i], weigh(a, s[i])); break;
      case 3: r = subs(d[i], weigh(a, s[i])); break;
      default: r = adds(weigh(a, s[i]), weigh(255 - a, d[i])); break;
    }
    out |= static_cast<uint32_t>(pack(r)) << (8 * i);
  }
  return out;
}

// A run of n pixels, each source pixel read just before its destination
// pixel is written.
inline void rowRef(uint32_t* dst, const uint32_t* src, int n, const PipeParams& p) {
  for (int i = 0; i < n; ++i) {
    const uint32_t s = src[i];
    if (p.keyed && s == p.key) continue;
    dst[i] = pixel(s, dst[i], p);
  }
}

}  // namespace pix

// The 32 variants' instances of a row template fn<K, F, M, T>, in variant
// order (key 16 | constant alpha 8 | mode << 1 | toned 1).
#define QARN_VARIANT(fn, v) &fn<((v) & 16) != 0, ((v) & 8) != 0, ((v) >> 1) & 3, ((v) & 1) != 0>
#define QARN_VARIANTS8(fn, b)                                                                                   \
  QARN_VARIANT(fn, b), QARN_VARIANT(fn, b + 1), QARN_VARIANT(fn, b + 2), QARN_VARIANT(fn, b + 3),             \
      QARN_VARIANT(fn, b + 4), QARN_VARIANT(fn, b + 5), QARN_VARIANT(fn, b + 6), QARN_VARIANT(fn, b + 7)
#define QARN_VARIANTS(fn) QARN_VARIANTS8(fn, 0), QARN_VARIANTS8(fn, 8), QARN_VARIANTS8(fn, 16), QARN_VARIANTS8(fn, 24)

// A row function: n pixels of src through the pipeline into dst.
using DrawRowFn = void (*)(uint32_t* dst, const uint32_t* src, int n, const PipeParams& p);
// The 32 variants of a path (null entries where the path cannot run), and
// the pixels each of its steps reads before it writes.
struct DrawRowSet {
  const DrawRowFn* rows;
  int vectorWidth;
};
DrawRowSet DRAWrowsSse2();
DrawRowSet DRAWrowsAvx2();
DrawRowSet DRAWrowsScalar();
DrawRowSet DRAWrowsFor(DrawPath path);
