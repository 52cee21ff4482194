// The draw-kernel table, the processor test that picks the row functions and
// the fixed-point step record.
#include <cstdlib>

#include "compositor/ext_fill_wave.h"
#include "compositor/ext_geometry.h"
#include "compositor/ext_mask.h"
#include "compositor/ext_parammap.h"
#include "compositor/ext_tables.h"
#include "compositor/kernels.h"
#include "compositor/pipeline.h"
#include "shared/calllog.h"

// Effect kinds without a kernel of their own draw plainly. The slots in
// DrawPendingSlots run DRAWblit only until their kernels land.
#define B DRAWblit
#define S DRAWblitScaled
// The position is the slot number, so an entry added or dropped in the middle shifts all later
// slots. Too few entries would compile and leave null pointers at the end.
const DrawKernel DrawKernelTable[DrawKernelCount] = {
    B, B, B, B, B, B, B, B, S, S, S, S, S, S, S, S,  // 0-15
    B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B,  // 16-31
    DRAWextFill, DRAWextWave, DRAWextMaskAlpha, DRAWextRotate, B, B, DRAWextLine, DRAWextPolyline,  // 32-39
    B, B, B, B, B, B, B, DRAWextMulti,                                                      // 40-47
    B, DRAWextHalve, DRAWextParamMap, DRAWextLookup,                                        // 48-51
    DRAWextMosaic, DRAWextGridWarp, DRAWextRaster, DRAWextBlur,                             // 52-55
    B, B, B, B, B, DRAWextNumber, B, B,                                                     // 56-63
    B, B, DRAWextMaskCut, DRAWextMaskAlphaAt, B, B, B, B, B, B, B, B, B, B, B, B,          // 64-79
};
#undef B
#undef S
const DrawKernel* DrawKernelTablePtr = DrawKernelTable;

// Every effect slot has its kernel now; the list stays for the next one.
const int DrawPendingSlots[1] = {};
// C++ has no zero-length arrays, so the list keeps one dummy element and this count alone says it
// is empty.
const int DrawPendingCount = 0;

namespace {
// Bit 1 of the flags sets constant alpha; with mode 0 and tone 255, DRAWnormalise turns this block
// into an untoned opaque copy.
DrawParamBlock defaultBlock() {
  DrawParamBlock b{};
  b.drawFlags = 0x10003u;
  b.tone = 255;
  b.alpha = 255;
  return b;
}
// Stands in for a null block in DRAWnormalise. It is const and apart from DefaultDrawParams, so
// writes to that global cannot change it.
const DrawParamBlock kDefaultBlock = defaultBlock();
}  // namespace

DrawParamBlock* CurDrawParams;
DrawParamBlock DefaultDrawParams = defaultBlock();

// Resets the shared default block on each call, since other code can write to it, and leaves
// CurDrawParams pointing at it after the return.
int DRAWplainCopy(int dstSlot, const Rect* dstRect, const Rect* dstClip, int srcSlot, const Rect* srcRect,
                  const Rect* srcClip, uint32_t key) {
  DefaultDrawParams.drawFlags = 0x10003u;
  DefaultDrawParams.tone = 255;
  DefaultDrawParams.alpha = 255;
  DefaultDrawParams.alphaMode = 0;
  DefaultDrawParams.toneColour = 0;
  CurDrawParams = &DefaultDrawParams;
  static const int32_t zeros[4] = {0, 0, 0, 0};
  // Slots 0 and 1 both hold DRAWblit in the table above, so there the key argument alone decides
  // whether pixels are skipped.
  const int slot = key != NoColourKey ? 1 : 0;
  return DrawKernelTablePtr[slot](dstSlot, dstRect, dstClip, nullptr, srcSlot, srcRect, srcClip, nullptr, 0, 0, 0,
                                  nullptr, zeros, 0, slot ? key : NoColourKey);
}

namespace {
DrawPath currentPath = DrawPath::Reference;
}

bool DRAWpathSupported(DrawPath path) {
  switch (path) {
    case DrawPath::Reference:
    case DrawPath::Portable: return true;
#if defined(__x86_64__) || defined(__i386__)
    case DrawPath::Sse2: return __builtin_cpu_supports("sse2");
    case DrawPath::Avx2: return __builtin_cpu_supports("avx2");
#else
    default: return false;
#endif
  }
  return false;
}

// Needs both a processor that can run the path and row functions built for it; Reference is exempt
// because DRAWrowsFor has no rows for it. On failure the current path stays as it was.
bool DRAWusePath(DrawPath path) {
  if (!DRAWpathSupported(path) || (path != DrawPath::Reference && !DRAWrowsFor(path).rows)) return false;
  currentPath = path;
  return true;
}

DrawPath DRAWcurrentPath() { return currentPath; }

DrawRowSet DRAWrowsFor(DrawPath path) {
  switch (path) {
    case DrawPath::Sse2: return DRAWrowsSse2();
    case DrawPath::Avx2: return DRAWrowsAvx2();
    case DrawPath::Portable: return DRAWrowsScalar();
    default: return {nullptr, 0};
  }
}

// Despite the name, the answer depends on SSE2.
int DRAWhasMMX() { return DRAWpathSupported(DrawPath::Sse2) && DRAWrowsSse2().rows ? 1 : 0; }

int DRAWselectKernels() {
  CALLrecord("DRAWselectKernels");
  // Tries the widest path first; the first success stores itself as the current path and ends the
  // chain.
  if (!DRAWusePath(DrawPath::Avx2) && !DRAWusePath(DrawPath::Sse2)) DRAWusePath(DrawPath::Portable);
  const int has = DRAWhasMMX();
  if (has) DrawKernelTablePtr = DrawKernelTable;
  return has;
}

// Splits delta over count steps into a whole part and a 16-bit fraction that carries one unit by
// sign. A zero delta or a count of zero or less leaves the record zero, a walk that stands still.
void DRAWstepSetup(StepRecord* rec, int32_t delta, int32_t count) {
  *rec = {};
  if (count <= 0 || delta == 0) return;
  rec->sign = delta < 0 ? -1 : 1;
  // Negating in unsigned arithmetic also works for INT32_MIN, whose magnitude has no int32 value.
  const uint32_t m = delta < 0 ? 0u - static_cast<uint32_t>(delta) : static_cast<uint32_t>(delta);
  const uint32_t c = static_cast<uint32_t>(count);
  rec->whole = static_cast<int32_t>(m / c) * rec->sign;
  // Rounding up makes the last carry arrive in time: delta -7 over 3 gives whole -2 and fraction
  // 21846, and three fractions make 65538, so the walk goes -2, -4, -7. With 21845 the sum would
  // be 65535 and the walk would stop at -6.
  rec->fraction = static_cast<int32_t>(((m % c) * 65536u + c - 1u) / c);
}

PipeParams DRAWnormalise(const DrawParamBlock* b, const int32_t* toneAdds, uint32_t colourKey) {
  if (!b) b = &kDefaultBlock;
  PipeParams p{};
  p.alpha = b->alpha < 0 ? 0 : (b->alpha > 255 ? 255 : b->alpha);
  p.tone = b->tone < 0 ? 0 : (b->tone > 255 ? 255 : b->tone);
  p.mode = b->alphaMode;
  // Blending at full alpha becomes mode 0, which has the shorter paths: a plain copy, or the
  // pixel's own alpha used without scaling.
  if (p.mode == 1 && p.alpha == 255) p.mode = 0;
  // Mode 0 is opaque whatever the block's alpha: the fill and mask weights
  // read alpha in mode 0 too and must see 255 there.
  if (p.mode < 1 || p.mode > 3) {
    p.mode = 0;
    p.alpha = 255;
  }
  p.constAlpha = (b->drawFlags & 2u) != 0;
  // The value 0xFFFFFF means no key, so it cannot itself serve as one.
  p.keyed = colourKey != 0xFFFFFFu;
  p.key = colourKey;
  // Keeps the low 16 bits as a signed number, so -20 survives; a null list adds nothing.
  for (int i = 0; i < 4; ++i) p.toneAdd[i] = toneAdds ? static_cast<int16_t>(toneAdds[i] & 0xFFFF) : 0;
  // Must come after mode and tone are final, as it selects the row instance: keyed, constant
  // alpha, mode 2 and tone 128 give 16 + 8 + 4 + 1 = 29. At tone 255 the toned bit is clear and
  // toneAdd goes unused.
  p.variant = (p.keyed ? 16 : 0) | (p.constAlpha ? 8 : 0) | (p.mode << 1) | (p.tone < 255 ? 1 : 0);
  return p;
}
