// Test support for the effect kernels: draw parameters, one call of a kernel
// with effect parameters, and running one draw on every path from the same
// start to compare with the scalar reference.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compositor/kernels.h"
#include "support/kernel_fixture.h"

struct EffectDraw {
  uint32_t flags = 0x10003;
  int32_t tone = 255, alpha = 255, mode = 0;
  int32_t toneAdds[4] = {0, 0, 0, 0};
  uint32_t key = 0xFFFFFF;
};

// Effect parameters P0 to P18.
struct EffectParams {
  int32_t p[19] = {};
};

int TESTeffect(DrawKernel k, int dst, const Rect& dr, const Rect* dclip, int src, const Rect& sr, const Rect* sclip,
               EffectParams ep, const EffectDraw& d);

// Runs `draw` once per path, each time from the destination's pixels as
// they are now, and expects each path's result to equal the reference's;
// returns the reference's result pixels.
std::vector<uint32_t> TESTeveryPathAgrees(int dst, const std::function<int()>& draw, const std::string& what);

void TESTfillSlot(int slot, uint32_t v);
// Puts `key` on about a third of a slot's pixels, in runs.
void TESTseedKey(int slot, uint32_t key);

class EffectKernelTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void make(int slot, int w, int h);
};
