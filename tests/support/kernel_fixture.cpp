#include "support/kernel_fixture.h"

#include "compositor/draw_hooks.h"
#include "compositor/pipeline.h"
#include "compositor/table_store.h"
#include "platform/display/display_hooks.h"

namespace {

// The display copies through the real kernels; no cell exists for the sweep
// unless a higher layer's reset says otherwise.
void resetCompositor() {
  DisplayHooks.copy = DRAWplainCopy;
  DrawHooks.cellExists = nullptr;
  for (int n = 0; n < TableSlotCount; ++n) TBLfreeSlot(n);
  TBLfailAllocations(0);
}

void resetKernels() {
  CurDrawParams = nullptr;
  DRAWusePath(DrawPath::Reference);
}

const TestLayerReset compositorReset(0, resetCompositor, resetKernels);

}  // namespace

std::vector<DrawPath> TESTdrawPaths() {
  std::vector<DrawPath> out;
  for (DrawPath p : {DrawPath::Reference, DrawPath::Portable, DrawPath::Sse2, DrawPath::Avx2})
    if (DRAWpathSupported(p) && (p == DrawPath::Reference || DRAWrowsFor(p).rows)) out.push_back(p);
  return out;
}

const char* TESTpathName(DrawPath p) {
  switch (p) {
    case DrawPath::Sse2: return "sse2";
    case DrawPath::Avx2: return "avx2";
    case DrawPath::Portable: return "portable";
    default: return "reference";
  }
}
