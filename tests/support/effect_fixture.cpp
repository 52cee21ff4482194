/*
 * Runs effect kernels on surface slots and checks that the draw paths give the same pixels. The
 * fill and key helpers prepare slots, which EffectKernelTest makes between two display resets.
 */
#include "support/effect_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

int TESTeffect(DrawKernel k, int dst, const Rect& dr, const Rect* dclip, int src, const Rect& sr, const Rect* sclip,
               EffectParams ep, const EffectDraw& d) {
  DrawParamBlock b{};
  b.drawFlags = d.flags;
  b.tone = d.tone;
  b.alpha = d.alpha;
  b.alphaMode = d.mode;
  CurDrawParams = &b;
  const int r = k(dst, &dr, dclip, nullptr, src, &sr, sclip, nullptr, ep.p[0], 0, 0, ep.p + 1, d.toneAdds, 0, d.key);
  // The block lives on this stack frame, so the global pointer must not outlast the call.
  CurDrawParams = nullptr;
  return r;
}

std::vector<uint32_t> TESTeveryPathAgrees(int dst, const std::function<int()>& draw, const std::string& what) {
  const std::vector<uint32_t> start = TESTpixels(dst);
  SurfRec* r = SURFget(dst);
  std::vector<uint32_t> ref;
  for (DrawPath path : TESTdrawPaths()) {
    DRAWusePath(path);
    // The previous path has drawn on the surface, so the starting pixels go back row by row before
    // each draw.
    for (int y = 0; y < r->height; ++y)
      std::copy(start.begin() + y * r->width, start.begin() + (y + 1) * r->width, TESTrow(dst, y));
    EXPECT_EQ(draw(), 1) << what << " on " << TESTpathName(path);
    if (path == DrawPath::Reference) {
      ref = TESTpixels(dst);
    } else {
      // This needs ref filled already, so TESTdrawPaths has to list Reference before the other
      // paths.
      EXPECT_EQ(TESTpixels(dst), ref) << what << " on " << TESTpathName(path);
      if (TESTpixels(dst) != ref) break;
    }
  }
  DRAWusePath(DrawPath::Reference);
  return ref;
}

void TESTfillSlot(int slot, uint32_t v) {
  SurfRec* r = SURFget(slot);
  for (int y = 0; y < r->height; ++y) std::fill(TESTrow(slot, y), TESTrow(slot, y) + r->width, v);
}

void TESTseedKey(int slot, uint32_t key) {
  SurfRec* r = SURFget(slot);
  for (int y = 0; y < r->height; ++y) {
    uint32_t* row = TESTrow(slot, y);
    // The key falls in runs of three pixels that move with the row: x = 0 to 2 on row 0, x = 6 to
    // 8 on row 1.
    for (int x = 0; x < r->width; ++x)
      if ((x / 3 + y) % 3 == 0) row[x] = key;
  }
}

void EffectKernelTest::SetUp() {
  EngineTest::SetUp();
  TESTresetDisplay();
}

void EffectKernelTest::TearDown() {
  TESTresetDisplay();
  EngineTest::TearDown();
}

void EffectKernelTest::make(int slot, int w, int h) { ASSERT_EQ(DXGLmakeSurf(slot, w, h, 0x80000000u), 1); }
