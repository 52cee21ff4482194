// What the display calls in the compositor above it, filled by the start-up
// (app/hooks.cpp). Plain copies between surfaces run the compositor's copy
// kernels; without the entry DXGLblit and DXGLcopy draw nothing and give 0.
#pragma once
#include <cstdint>

#include "shared/types.h"

struct DisplayHooksRec {
  // A plain copy (key 0xFFFFFF) or a keyed copy of a source rectangle onto a
  // destination rectangle; the clips are the surfaces' bounds, or null.
  int (*copy)(int dstSlot, const Rect* dstRect, const Rect* dstClip, int srcSlot, const Rect* srcRect,
              const Rect* srcClip, uint32_t key);
};
extern DisplayHooksRec DisplayHooks;
