// cells/: the frame composition, cell drawing, the cursor pass and the cell, surface and redraw commands.
#include "scene/cells/cell_draw.h"

#include <cstdint>

#include "compositor/ext_params.h"
#include "compositor/kernels.h"
#include "platform/display/display.h"
#include "platform/movie/movie.h"
#include "script/vm/cells.h"
#include "shared/arith.h"

// Cells refer to these rectangles by index and may share one; entry 0 is the default full area.
Rect ClipRectTable[ClipRectMax] = {{0, 0, 800, 600}};
int32_t ClipRectCount = 1;
Rect LastDrawRect;

// Cells keep their clipIndex, so one that used a later entry is clipped to an empty rectangle
// until that entry is filled again or the cell gets another clip.
void CELLresetClips() {
  for (Rect& r : ClipRectTable) r = Rect{};
  ClipRectTable[0] = Rect{0, 0, 800, 600};
  ClipRectCount = 1;
}

// Reuses an equal rectangle before adding one, since entries are only dropped by CELLresetClips().
// A full table gives -1 and leaves the cell's clip as it was; otherwise the index is returned even
// if the cell does not exist.
int CELLsetClip(int cell, const Rect& rect) {
  int index = -1;
  const int count = ClipRectCount < 0 ? 0 : (ClipRectCount > ClipRectMax ? ClipRectMax : ClipRectCount);
  for (int i = 0; i < count; ++i) {
    const Rect& e = ClipRectTable[i];
    if (e.left == rect.left && e.top == rect.top && e.right == rect.right && e.bottom == rect.bottom) {
      index = i;
      break;
    }
  }
  if (index < 0) {
    if (count >= ClipRectMax) return -1;
    index = count;
    ClipRectTable[index] = rect;
    ClipRectCount = count + 1;
  }
  if (CellRecord* c = CELLget(cell)) c->clipIndex = index;
  return index;
}

namespace {

// trunc(integer x float), as every scaled span is computed.
int32_t scaled(int32_t v, float scale) { return ARIftoi(static_cast<double>(v) * static_cast<double>(scale)); }

// One axis of the rectangles of a scaled cell.
void scaledAxis(int32_t src, int32_t size, int32_t anchor, float zoom, int32_t pos, int32_t* srcLo, int32_t* srcHi,
                int32_t* dstLo, int32_t* dstHi) {
  // A negative zoom mirrors: the source runs backwards while the destination still runs forwards.
  // Size 100 from source 0, anchor 0, zoom -1 at position 200 gives source 99 to -1 and
  // destination 99 to 199. The self-comparison sends NaN down the plain path.
  if (zoom >= 0.0f || zoom != zoom) {
    *srcLo = src;
    *srcHi = ARIadd(src, size);
    *dstLo = ARIsub(pos, scaled(anchor, zoom));
    *dstHi = ARIadd(*dstLo, scaled(size, zoom));
  } else {
    *srcLo = ARIsub(ARIadd(src, size), 1);
    *srcHi = ARIsub(*srcLo, size);
    *dstLo = ARIsub(ARIadd(pos, scaled(ARIsub(size, anchor), zoom)), 1);
    *dstHi = ARIsub(*dstLo, scaled(size, zoom));
  }
}

// Keeps the low 32 bits, so an oversized product wraps instead of being clamped.
int32_t wrap64(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

}  // namespace

void CELLdraw(int dstSurface, int cell, const Rect* clip) {
  CellRecord* c = CELLget(cell);
  if (!c || c->shown == 0 || c->alpha == 0) return;
  const int dst = DXGLmapSlot(dstSurface);
  const SurfRec* rd = SURFget(dst);
  if (!rd) return;
  // Numbers a save may carry are checked against their tables here.
  if (c->clipIndex < 0 || c->clipIndex >= ClipRectMax) return;

  // Starts from the caller's clip, or the whole target if there is none, and is narrowed to the
  // cell's own clip. The result may be empty and is still passed on.
  Rect dclip = clip ? *clip : Rect{0, 0, rd->width, rd->height};
  const Rect& t = ClipRectTable[c->clipIndex];
  if (dclip.left < t.left) dclip.left = t.left;
  if (dclip.top < t.top) dclip.top = t.top;
  if (dclip.right > t.right) dclip.right = t.right;
  if (dclip.bottom > t.bottom) dclip.bottom = t.bottom;

  const int src = DXGLmapSlot(c->srcSurface);
  const SurfRec* rs = SURFget(src);
  Rect sclip{};
  if (rs) sclip = Rect{0, 0, rs->width, rs->height};

  Rect srect{}, drect{};
  // An exact comparison: only a zoom of precisely 1 on both axes takes the integer path below.
  const bool isScaled = !(c->zoomX == 1.0f && c->zoomY == 1.0f);
  if (!isScaled) {
    srect = Rect{c->srcX, c->srcY, ARIadd(c->srcX, c->srcW), ARIadd(c->srcY, c->srcH)};
    drect.left = ARIsub(c->x, c->anchorX);
    drect.top = ARIsub(c->y, c->anchorY);
    drect.right = ARIadd(drect.left, c->srcW);
    drect.bottom = ARIadd(drect.top, c->srcH);
  } else {
    scaledAxis(c->srcX, c->srcW, c->anchorX, c->zoomX, c->x, &srect.left, &srect.right, &drect.left, &drect.right);
    scaledAxis(c->srcY, c->srcH, c->anchorY, c->zoomY, c->y, &srect.top, &srect.bottom, &drect.top, &drect.bottom);
  }

  // The kernel number is built from bits: 8 for scaling, 6 for blending, 4 for tone, 1 for a
  // colour key. A scaled, half-transparent cell with a key gets 8 + 6 + 1 = 15.
  int slot = isScaled ? 8 : 0;
  int32_t mult[4] = {255, 255, 255, 0};
  int32_t weights[4] = {0, 0, 0, 0};
  int32_t toneAdds[4] = {0, 0, 0, 0};
  const int32_t a = c->alpha;
  auto setAll = [](int32_t* v, int32_t x) { v[0] = v[1] = v[2] = v[3] = x; };
  switch (c->alphaMode) {
    case 1:
      // The two factors add up to 255: alpha 128 gives 128 and 127. An opaque unscaled cell sets
      // no blend bits and keeps the defaults.
      if (a < 255) {
        setAll(mult, a);
        setAll(weights, ARIsub(255, a));
        slot |= 6;
      } else if (isScaled) {
        setAll(mult, 255);
        slot |= 6;
      }
      break;
    case 2:
      if (a <= 0) return;
      setAll(mult, a);
      setAll(weights, 255);
      slot |= 6;
      break;
    case 3:
      if (a <= 0) return;
      // The same as mode 2 but with a negative multiplier, so the source is subtracted rather than
      // added.
      setAll(mult, ARIneg(a));
      setAll(weights, 255);
      slot |= 6;
      break;
    default: break;
  }
  // Fades the first three multipliers towards toneColour, after alpha has been applied to them.
  // For an opaque cell tone 128 turns 255 into 128, and a colour component of 200 adds 200 x 127 /
  // 255 = 99. Tone 0 leaves only the colour.
  if (c->tone != 255) {
    const int64_t tone = c->tone;
    for (int i = 0; i < 3; ++i) mult[i] = wrap64(static_cast<int64_t>(mult[i]) * tone / 255);
    slot |= 4;
    const int64_t rest = 255 - tone;
    toneAdds[0] = wrap64(static_cast<int64_t>(c->toneColour & 0xFF) * rest / 255);
    toneAdds[1] = wrap64(static_cast<int64_t>((c->toneColour >> 8) & 0xFF) * rest / 255);
    toneAdds[2] = wrap64(static_cast<int64_t>((c->toneColour >> 16) & 0xFF) * rest / 255);
  }
  if (c->colourKey != NoColourKey) slot |= 1;

  // Holds the rectangle before clipping, so it may reach outside the target.
  LastDrawRect = drect;
  CurDrawParams = c;
  int32_t param0 = 0;
  int32_t* params = nullptr;
  if (c->effectKind > 0 && c->effectKind <= 48) {
    // A record number outside the table reads the record never handed out.
    int32_t* p = DRAWextParamRecord(c->effectRecord)->params;
    // Replaces the number built from the flags: kinds 1 to 48 select kernels 32 to 79. The
    // record's first value travels separately from the rest.
    slot = c->effectKind + 31;
    param0 = p[0];
    params = p + 1;
  }
  // A running movie writes its frames into this cell's source: hold its lock.
  const int movie = MOVfindByCell(cell);
  const int locked = movie >= 0 ? MOVlockSlot(movie) : 0;
  DrawKernelTablePtr[slot](dst, &drect, &dclip, weights, src, &srect, rs ? &sclip : nullptr, mult, param0, 0, 0,
                           params, toneAdds, 0, c->colourKey);
  if (locked) MOVunlockSlot(movie);
  // The pointer is valid only during the kernel call, so it must not outlast it.
  CurDrawParams = nullptr;
}
