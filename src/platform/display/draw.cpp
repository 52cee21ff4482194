// Drawing on whole surfaces (fills, clipping, plain and keyed copies through
// the compositor) and the presentation of the back buffer: shifted by the
// screen shake with a black border straight into the window's screen image,
// which stands for the screen (slot 1000 is only checked), then shown.
#include <algorithm>
#include <cstring>

#include "shared/calllog.h"
#include "shared/pacing.h"
#include "platform/display/display.h"
#include "platform/display/display_hooks.h"
#include "platform/host/video.h"
#include "shared/arith.h"

namespace {

Rect boundsOf(const SurfRec* r) { return {0, 0, r->width, r->height}; }

// Rectangles that do not overlap come out with right below left or bottom below top. isEmpty
// treats such inverted results as empty, so callers must test with it before using a width or
// height.
Rect intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}
bool isEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Pixel memory of a surface for the display's own writes (the host surface
// object's memory for the DirectDraw kind, which the host blits itself).
uint8_t* memoryOf(SurfRec* r) {
  if (SURFisHost(r)) return r->surface ? r->surface->memory : nullptr;
  return r->pixels;
}

// Shared path of DXGLblit and DXGLcopy. The clipping done here works on scratch copies and only
// decides whether anything would be visible. The compositor still receives the caller's own
// rectangles, together with the surface bounds as clips when `clips` is set.
int drawThrough(int srcSlot, const Rect* srcRect, int dstSlot, const Rect* dstRect, uint32_t key, bool clips) {
  const int s = DXGLmapSlot(srcSlot), d = DXGLmapSlot(dstSlot);
  const SurfRec* rs = SURFget(s);
  const SurfRec* rd = SURFget(d);
  Rect sb{}, db{};
  if (rs) sb = boundsOf(rs);
  if (rd) db = boundsOf(rd);
  if (clips) {
    // Only the clipped form insists on both surfaces and both rectangles. Without clips, null
    // rectangles and empty slots are handed on to the compositor's copy entry as they are.
    if (!rs || !rd || !srcRect || !dstRect) return 0;
    Rect sc = *srcRect, dc = *dstRect;
    if (!DXGLclipRect(&dc, &sc, &sb) || !DXGLclipRect(&sc, &dc, &db)) return 0;
  }
  if (!DisplayHooks.copy) return 0;
  return DisplayHooks.copy(d, dstRect, clips ? &db : nullptr, s, srcRect, clips ? &sb : nullptr, key);
}

}  // namespace

DisplayHooksRec DisplayHooks;
int32_t NoDrawFlag;
int32_t ScreenShake[2];

void SYSpresent(const Rect* rect) { DXGLflip(BackBufferToggle, rect, rect ? 1 : 0); }

int DXGLgetDC(int, void** dc) {
  if (dc) *dc = nullptr;
  return 0;
}

int DXGLreleaseDC(int, void*) { return 0; }

int DXGLfill(int slot, const Rect* rect, uint32_t colour) {
  slot = DXGLmapSlot(slot);
  SurfRec* r = SURFget(slot);
  if (!r || !DXGLisValid(slot)) return 0;
  // A surface of another pixel size is left unchanged and still counts as success, as does a
  // rectangle wholly outside the surface. Zero is kept for a missing or invalid surface or absent
  // pixel memory.
  if (r->bytesPerPixel != 4) return 1;
  const Rect box = intersect(rect ? *rect : boundsOf(r), boundsOf(r));
  if (isEmpty(box)) return 1;
  uint8_t* mem = memoryOf(r);
  if (!mem) return 0;
  for (int y = box.top; y < box.bottom; ++y) {
    // The pitch is in bytes, so the row offset is added before the cast to pixels and the left
    // edge after it.
    auto* row = reinterpret_cast<uint32_t*>(mem + static_cast<int64_t>(y) * r->pitch) + box.left;
    std::fill(row, row + (box.right - box.left), colour);
  }
  return 1;
}

// Cuts b to the clip and moves the same edges of a by the same amounts, so a pair of equal size
// stays matched. With b 0..90 across, a 100..190 and a clip of 10..80, b becomes 10..80 and a
// 110..180. A null clip means the bounds of the back buffer. Both rectangles are changed in place,
// even when the result is 0.
int DXGLclipRect(Rect* a, Rect* b, const Rect* clip) {
  Rect c{};
  if (clip) {
    c = *clip;
  } else {
    const SurfRec* back = SURFget(DXGLmapSlot(BackBufferSlot));
    if (!back) return 0;  // nothing to clip against: nothing is left
    c = boundsOf(back);
  }
  if (c.left > b->left) {
    a->left = ARIadd(a->left, ARIsub(c.left, b->left));
    b->left = c.left;
  }
  if (c.top > b->top) {
    a->top = ARIadd(a->top, ARIsub(c.top, b->top));
    b->top = c.top;
  }
  if (c.right < b->right) {
    a->right = ARIadd(a->right, ARIsub(c.right, b->right));
    b->right = c.right;
  }
  if (c.bottom < b->bottom) {
    a->bottom = ARIadd(a->bottom, ARIsub(c.bottom, b->bottom));
    b->bottom = c.bottom;
  }
  // Only b is tested for remaining area; a is not looked at.
  return b->right > b->left && b->bottom > b->top ? 1 : 0;
}

int DXGLblit(int srcSlot, const Rect* srcRect, int dstSlot, const Rect* dstRect, uint32_t key) {
  return drawThrough(srcSlot, srcRect, dstSlot, dstRect, key, true);
}

int DXGLcopy(int srcSlot, const Rect* srcRect, int dstSlot, const Rect* dstRect, uint32_t key) {
  return drawThrough(srcSlot, srcRect, dstSlot, dstRect, key, false);
}

int DXGLflip(int toggle, const Rect* rects, int count) {
  if (!rects) {
    CALLrecord("DXGLflip(%d,whole)", toggle);
  } else {
    CALLrecord("DXGLflip(%d,%d rects)", toggle, count);
  }
  // Suppressed drawing gives 0 but leaves DisplayLost alone, so it can be told apart from a lost
  // screen.
  if (NoDrawFlag) return 0;
  const int backSlot = BackBufferSlot + toggle;
  SurfRec* prim = SURFget(PrimarySlot);
  SurfRec* back = SURFget(backSlot);
  if (!prim || !back || !DXGLisValid(PrimarySlot) || !DXGLisValid(backSlot)) {
    DisplayLost = 1;
    return 0;
  }
  DXGLlockRec(prim, 0);
  DXGLlockRec(back, 0);
  // The picture goes into the window's screen image in one copy; a lost or
  // missing window keeps its last picture and fails below.
  Video* video = DisplayDevice.window;
  const bool showable = video && video->exists() && !video->lost() && video->screenImage();
  uint32_t* screen = showable ? video->screenImage() : nullptr;
  const int sw = showable ? video->imageWidth() : 0, sh = showable ? video->imageHeight() : 0;
  const int w = back->width, h = back->height;
  // Beyond the screen's size a shake only blackens everything.
  const int sx = std::clamp(ScreenShake[0], -w, w), sy = std::clamp(ScreenShake[1], -h, h);
  const bool boxed = rects && count > 0;
  Rect box{0, 0, w, h};
  // Several rectangles are merged into the one box that encloses them; the copy, the border and
  // the final present all use that box.
  if (boxed) {
    box = rects[0];
    for (int i = 1; i < count; ++i) {
      box.left = std::min(box.left, rects[i].left);
      box.top = std::min(box.top, rects[i].top);
      box.right = std::max(box.right, rects[i].right);
      box.bottom = std::max(box.bottom, rects[i].bottom);
    }
  }

  const Rect screenBounds{0, 0, sw, sh};
  // s is the part of the back buffer still visible after the shift and t is where it lands. For a
  // width of 800, a shift of 10 takes columns 0..790 to 10..800, and a shift of -10 takes 10..800
  // to 0..790. A shift of the full width leaves s empty, so only the border is drawn.
  Rect s{std::max(0, -sx), std::max(0, -sy), w - std::max(0, sx), h - std::max(0, sy)};
  if (!isEmpty(s)) {
    Rect t{std::max(0, sx), std::max(0, sy), std::max(0, sx) + (s.right - s.left),
           std::max(0, sy) + (s.bottom - s.top)};
    // The first call cuts the source to the box and the second cuts the destination, each dragging
    // the other along. A pixel is therefore copied only if it lies in the box both before and
    // after the shift. If none does, the flip ends here with 1, before the border and the present.
    if (boxed && (!DXGLclipRect(&t, &s, &box) || !DXGLclipRect(&s, &t, &box))) return 1;
    if (!DXGLisValid(BridgeSlot)) {
      DisplayLost = 1;
      return 0;
    }
    // The picture, clipped to both images.
    Rect tb = screenBounds;
    // Here t is cut to the window image and s follows, so an image smaller than the back buffer is
    // not written past its edges.
    if (screen && DXGLclipRect(&s, &t, &tb)) {
      const uint8_t* from = memoryOf(back);
      const size_t bytes = static_cast<size_t>(t.right - t.left) * 4;
      for (int y = 0; y < t.bottom - t.top; ++y)
        std::memcpy(screen + static_cast<int64_t>(t.top + y) * sw + t.left,
                    from + static_cast<int64_t>(s.top + y) * back->pitch + static_cast<int64_t>(s.left) * 4, bytes);
    }
  }

  // The border the shift uncovers, piece by piece, clipped like the picture.
  Rect pieces[3];
  int n = 0;
  // The uncovered area is a side strip, a top or bottom strip and the corner between them, without
  // overlap. For 800 x 600 shifted by 10 and -20 they are columns 0..10 of rows 0..580, columns
  // 10..800 of rows 580..600, and columns 0..10 of rows 580..600.
  const int rowsTop = std::max(0, sy), colsLeft = std::max(0, sx);
  const int colA = sx < 0 ? w + sx : 0, colB = sx < 0 ? w : sx;
  const int rowA = sy < 0 ? h + sy : 0, rowB = sy < 0 ? h : sy;
  if (sx != 0) pieces[n++] = {colA, rowsTop, colB, rowsTop + h - std::abs(sy)};
  if (sy != 0) pieces[n++] = {colsLeft, rowA, colsLeft + w - std::abs(sx), rowB};
  if (sx != 0 && sy != 0) pieces[n++] = {colA, rowA, colB, rowB};
  for (int i = 0; i < n; ++i) {
    Rect p = pieces[i];
    if (boxed) {
      p = intersect(p, box);
      if (isEmpty(p)) break;
    }
    p = intersect(p, screenBounds);
    if (!screen || isEmpty(p)) continue;
    for (int y = p.top; y < p.bottom; ++y)
      std::fill(screen + static_cast<int64_t>(y) * sw + p.left, screen + static_cast<int64_t>(y) * sw + p.right, 0u);
  }

  // A missing window gives 0 without marking the display lost; a failed present below does mark
  // it.
  if (!video || !video->exists()) return 0;
  video->setVsync(FlipWaitVblank == 1);
  if (!video->present(boxed ? &box : nullptr)) {
    DisplayLost = 1;
    return 0;
  }
  return 1;
}
