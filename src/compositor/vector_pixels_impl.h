// Helpers of the vector row sources, written over the including file's V,
// OP(x), SI(x) and QARN_TARGET; included inside its anonymous namespace.
//
// W(x)(v) = (v * ((x + 1) >> 1)) >> 7 needs no branch for v and x in 0..255
// and equals the high half of (v << 8) * 2f with 2f = (x + 1) & ~1, where
// v << 8 is the byte unpacked above a zero byte. The destination's factor
// for W(255 - x) is 256 - 2f, since (256 - x) >> 1 + (x + 1) >> 1 = 128.

#define SHUF(x, imm) OP(shufflehi_epi16)(OP(shufflelo_epi16)(x, imm), imm)

QARN_TARGET inline V lanes(int16_t b, int16_t g, int16_t r, int16_t a) {
  const uint64_t v = static_cast<uint64_t>(static_cast<uint16_t>(b)) |
                     (static_cast<uint64_t>(static_cast<uint16_t>(g)) << 16) |
                     (static_cast<uint64_t>(static_cast<uint16_t>(r)) << 32) |
                     (static_cast<uint64_t>(static_cast<uint16_t>(a)) << 48);
  return OP(set1_epi64x)(static_cast<long long>(v));
}

QARN_TARGET inline V load(const uint32_t* p) { return SI(loadu)(reinterpret_cast<const V*>(p)); }
QARN_TARGET inline void store(uint32_t* p, V v) { SI(storeu)(reinterpret_cast<V*>(p), v); }
// Lanes of keep come from old, the rest from res.
QARN_TARGET inline V select(V keep, V old, V res) { return SI(or)(SI(and)(keep, old), SI(andnot)(keep, res)); }

// One half of a register's pixels (Hi: the upper pixels of each 128-bit
// half) in 16-bit lanes, as they are or as v << 8.
template <bool Hi>
QARN_TARGET inline V plain(V p, V zero) {
  return Hi ? OP(unpackhi_epi8)(p, zero) : OP(unpacklo_epi8)(p, zero);
}
template <bool Hi>
QARN_TARGET inline V shifted(V p, V zero) {
  return Hi ? OP(unpackhi_epi8)(zero, p) : OP(unpacklo_epi8)(zero, p);
}

// The pipeline's constants for one call.
struct PipeConsts {
  V zero, ones, c255, c256, one, even, key, toneMul, toneAdd, alpha, alpha1;
};

QARN_TARGET inline void setPipeConsts(PipeConsts& c, const PipeParams& p) {
  c.zero = SI(setzero)();
  c.ones = OP(cmpeq_epi32)(c.zero, c.zero);
  c.c255 = OP(set1_epi16)(255);
  c.c256 = OP(set1_epi16)(256);
  c.one = OP(set1_epi16)(1);
  c.even = OP(set1_epi16)(static_cast<int16_t>(0xFFFE));
  c.key = OP(set1_epi32)(static_cast<int>(p.key));
  const int16_t f = static_cast<int16_t>((p.tone + 1) >> 1);
  c.toneMul = lanes(f, f, f, 128);
  c.toneAdd = lanes(p.toneAdd[0], p.toneAdd[1], p.toneAdd[2], p.toneAdd[3]);
  c.alpha = OP(set1_epi16)(static_cast<int16_t>(p.alpha));
  c.alpha1 = OP(set1_epi16)(static_cast<int16_t>(p.alpha + 1));
}

// The tone step on plain lanes: B, G, R times the factor and A times 128,
// each >> 7, plus the additions, held to 0..255.
QARN_TARGET inline V tonedLanes(V s, const PipeConsts& c) {
  s = OP(srai_epi16)(OP(mullo_epi16)(s, c.toneMul), 7);
  s = OP(adds_epi16)(s, c.toneAdd);
  return OP(min_epi16)(OP(max_epi16)(s, c.zero), c.c255);
}

// 2f of weights a (0..255 in 16-bit lanes); even holds 0xFFFE.
QARN_TARGET inline V twice(V a, V one, V even) { return SI(and)(OP(add_epi16)(a, one), even); }

// s (as v << 8) over d with the source factor 2f: modes 0 and 1 blend (d as
// v << 8), 2 adds and 3 subtracts (d as it is).
template <int M>
QARN_TARGET inline V combineShifted(V s8, V d, V f2, V c256) {
  const V ws = OP(mulhi_epu16)(s8, f2);
  if (M == 2) return OP(adds_epi16)(d, ws);
  if (M == 3) return OP(subs_epi16)(d, ws);
  return OP(adds_epi16)(ws, OP(mulhi_epu16)(d, OP(sub_epi16)(c256, f2)));
}
