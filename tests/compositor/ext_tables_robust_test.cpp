// Every table-driven kernel drawn with random parameters over random,
// foreign and truncated table blocks and tiny surfaces: nothing may read or
// write outside a surface or a block (the sanitizer builds watch) or hang.
#include <gtest/gtest.h>

#include <random>

#include "support/geometry_fixture.h"

namespace {

using RobustTest = EffectTest;

// Picks one of four ranges with equal chance: all of 32 bits, -20 to 20, 0 to 2048, or -1 to 5.
// One call can so mix plausible coordinates with values near the integer limits.
int32_t wild(std::mt19937& rng) {
  switch (rng() % 4) {
    case 0: return static_cast<int32_t>(rng());
    case 1: return static_cast<int32_t>(rng() % 41) - 20;
    case 2: return static_cast<int32_t>(rng() % 2049);
    default: return static_cast<int32_t>(rng() % 7) - 1;
  }
}

// No result is checked, as random arguments have no known picture; a round passes when its draw
// returns. The fixed seed repeats the same sequence on each run.
TEST_F(RobustTest, RandomDrawsOfEveryTableKernel) {
  std::mt19937 rng(2025);
  const int kernels[] = {51, 52, 53, 54, 55, 61};
  for (int round = 0; round < 3000; ++round) {
    for (int s = 1; s <= 3; ++s) {
      make(s, 1 + static_cast<int>(rng() % 9), 1 + static_cast<int>(rng() % 7));
      TESTfillWith(s, [&](int, int) { return static_cast<uint32_t>(rng() % 4 == 0 ? 0xFFFFFF : rng()); });
    }
    for (int t = 0; t < 4; ++t) {
      // A third of the blocks get 0 to 7 bytes, the others 0 to 79, so a block can be empty or
      // stop in the middle of an entry.
      std::vector<uint8_t> block(rng() % 3 == 0 ? rng() % 8 : rng() % 80);
      for (uint8_t& b : block) b = static_cast<uint8_t>(rng() % 3 == 0 ? rng() : rng() % 3);
      TESTsetTable(t, block);
    }
    EffectCall call;
    for (int32_t& v : call.ext) v = wild(rng);
    // The value runs from -1 to 4 while the loop above fills tables 0 to 3, so both ends name a
    // slot it did not fill.
    call.ext[0] = static_cast<int32_t>(rng() % 6) - 1;  // mostly a table slot
    for (int i = 0; i < 4; ++i) {
      call.dstWeights[i] = wild(rng);
      call.srcMultipliers[i] = wild(rng);
      call.toneAdds[i] = wild(rng);
    }
    call.params.x = wild(rng);
    call.params.y = wild(rng);
    call.params.srcX = wild(rng);
    call.params.srcY = wild(rng);
    call.params.srcW = wild(rng);
    call.params.srcH = wild(rng);
    call.params.anchorX = wild(rng);
    call.params.tone = wild(rng);
    call.params.alpha = wild(rng);
    call.params.alphaMode = wild(rng);
    call.params.drawFlags = rng();
    const float zooms[] = {1.0f, -1.0f, 2.5f, 0.0f, -0.3f};
    call.params.zoomX = zooms[rng() % 5];
    call.params.zoomY = zooms[rng() % 5];
    call.key = rng() % 2 ? TESTnoKey : static_cast<uint32_t>(rng());
    // The four edges are drawn independently, so the rectangle may be empty or inverted.
    const Rect clip{wild(rng), wild(rng), wild(rng), wild(rng)};
    call.dstClip = rng() % 3 ? &clip : nullptr;
    call.srcClip = rng() % 2 ? &clip : nullptr;
    const Rect dr{wild(rng), wild(rng), wild(rng), wild(rng)}, sr{wild(rng), wild(rng), wild(rng), wild(rng)};
    const int k = kernels[rng() % 6];
    // The source runs from -1 to 3 and may equal the destination; -1 and 0 are not among the
    // surfaces made above.
    const int src = static_cast<int>(rng() % 5) - 1, dst = 1 + static_cast<int>(rng() % 3);
    if (k == 52) {
      // The mosaic's sampled surface comes in P0.
      CurDrawParams = &call.params;
      DrawKernelTablePtr[k](dst, &dr, call.dstClip, call.dstWeights, src, &sr, call.srcClip, call.srcMultipliers,
                            static_cast<int32_t>(rng() % 5) - 1, 0, 0, call.ext.data(), call.toneAdds, 0, call.key);
      // The parameters live only for this round, so the global pointer must not outlast them.
      CurDrawParams = nullptr;
    } else {
      TESTcallKernel(k, dst, dr, src, sr, call);
    }
  }
}

}  // namespace
