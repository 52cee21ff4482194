// The lookup and blur row functions, written once over a vector type: the
// including file defines V (the register), OP(x) (the intrinsic prefix for
// x), SI(x) (the whole-register form of x) and QARN_TARGET. Pixels are
// unpacked two (SSE2) or four (AVX2) per register into int16 lanes, and
// unpack and pack keep the order within each 128-bit half.
#include <cstring>

namespace {

constexpr int kPixels = static_cast<int>(sizeof(V) / 4);

#define SHUF(x, imm) OP(shufflehi_epi16)(OP(shufflelo_epi16)(x, imm), imm)

QARN_TARGET inline V lanes(const int16_t* l) {
  const uint64_t v = static_cast<uint64_t>(static_cast<uint16_t>(l[0])) |
                     (static_cast<uint64_t>(static_cast<uint16_t>(l[1])) << 16) |
                     (static_cast<uint64_t>(static_cast<uint16_t>(l[2])) << 32) |
                     (static_cast<uint64_t>(static_cast<uint16_t>(l[3])) << 48);
  return OP(set1_epi64x)(static_cast<long long>(v));
}

QARN_TARGET inline V load(const uint32_t* p) { return SI(loadu)(reinterpret_cast<const V*>(p)); }
QARN_TARGET inline void store(uint32_t* p, V v) { SI(storeu)(reinterpret_cast<V*>(p), v); }
// Lanes of keep come from old, the rest from res.
QARN_TARGET inline V select(V keep, V old, V res) { return SI(or)(SI(and)(keep, old), SI(andnot)(keep, res)); }

QARN_TARGET inline V lookupHalf(V c, V d, V ws, V wd, V add) {
  const V t = OP(adds_epi16)(OP(srai_epi16)(OP(mullo_epi16)(c, ws), 7), OP(srai_epi16)(OP(mullo_epi16)(d, wd), 7));
  return OP(adds_epi16)(t, add);
}

QARN_TARGET void lookupRow(uint32_t* dst, const uint32_t* colours, int n, const LookupParams& p) {
  const V zero = SI(setzero)();
  const V ws = lanes(p.ws), wd = lanes(p.wd), add = lanes(p.add);
  const V key = OP(set1_epi32)(static_cast<int>(p.key));
  int i = 0;
  for (; i + kPixels <= n; i += kPixels) {
    const V cp = load(colours + i), dp = load(dst + i);
    const V lo = lookupHalf(OP(unpacklo_epi8)(cp, zero), OP(unpacklo_epi8)(dp, zero), ws, wd, add);
    const V hi = lookupHalf(OP(unpackhi_epi8)(cp, zero), OP(unpackhi_epi8)(dp, zero), ws, wd, add);
    store(dst + i, select(OP(cmpeq_epi32)(cp, key), dp, OP(packus_epi16)(lo, hi)));
  }
  if (i < n) pix::lookupRowRef(dst + i, colours + i, n - i, p);
}

struct BlurConsts {
  V zero, one, c255, c256, alpha1, toneMul, toneAdd;
};

template <int M, bool T>
QARN_TARGET inline V blurHalf(V s, V d, const BlurConsts& c) {
  if (T) s = OP(adds_epi16)(OP(srai_epi16)(OP(mullo_epi16)(s, c.toneMul), 7), c.toneAdd);
  // The weight of each pixel in all its lanes: an unsigned product, shifted logically.
  const V a = OP(srli_epi16)(OP(mullo_epi16)(SHUF(s, 0xFF), c.alpha1), 8);
  // Toned lanes can pass 255, so W(255) must be the lane itself.
  const V full = OP(cmpeq_epi16)(a, c.c255);
  const V scaled = OP(srai_epi16)(OP(mullo_epi16)(s, OP(srli_epi16)(OP(add_epi16)(a, c.one), 1)), 7);
  const V ws = select(full, s, scaled);
  if (M == 2) return OP(adds_epi16)(d, ws);
  if (M == 3) return OP(subs_epi16)(d, ws);
  const V wd = OP(srai_epi16)(OP(mullo_epi16)(d, OP(srli_epi16)(OP(sub_epi16)(c.c256, a), 1)), 7);
  return OP(adds_epi16)(ws, wd);
}

template <int M, bool T>
QARN_TARGET void blurRow(uint32_t* dst, const uint32_t* blurred, int n, const BlurParams& p) {
  BlurConsts c;
  c.zero = SI(setzero)();
  c.one = OP(set1_epi16)(1);
  c.c255 = OP(set1_epi16)(255);
  c.c256 = OP(set1_epi16)(256);
  c.alpha1 = OP(set1_epi16)(static_cast<int16_t>(p.alpha + 1));
  c.toneMul = lanes(p.toneMul);
  c.toneAdd = lanes(p.toneAdd);
  int i = 0;
  for (; i + kPixels <= n; i += kPixels) {
    const V sp = load(blurred + i), dp = load(dst + i);
    const V lo = blurHalf<M, T>(OP(unpacklo_epi8)(sp, c.zero), OP(unpacklo_epi8)(dp, c.zero), c);
    const V hi = blurHalf<M, T>(OP(unpackhi_epi8)(sp, c.zero), OP(unpackhi_epi8)(dp, c.zero), c);
    store(dst + i, OP(packus_epi16)(lo, hi));
  }
  if (i < n) pix::blurRowRef(dst + i, blurred + i, n - i, p);
}

const BlurRowFn kBlurRows[8] = {&blurRow<1, false>, &blurRow<1, false>, &blurRow<2, false>, &blurRow<3, false>,
                                &blurRow<1, true>,  &blurRow<1, true>,  &blurRow<2, true>,  &blurRow<3, true>};

#undef SHUF

}  // namespace
