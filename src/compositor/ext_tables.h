// The effect kernels of "CExtDraw" 19-23 and 29: palette lookup, mosaic,
// grid warp, raster offsets, recursive blur and number display. Those that
// read the table store take a slot's block only through its layout check
// (compositor/table_layouts.h) and draw for a slot that fails it as for an
// empty one.
#pragma once
#include "compositor/kernels.h"

#define QARN_KERNEL_ARGS                                                                                              \
  int dstSurf, const Rect *dstRect, const Rect *dstClip, const int32_t *dstWeights, int srcSurf, const Rect *srcRect, \
      const Rect *srcClip, const int32_t *srcMultipliers, int32_t extParam0, int32_t spare9, int32_t spare10,          \
      int32_t *extParams, const int32_t *toneAdds, int32_t spare13, uint32_t colourKey

int DRAWextLookup(QARN_KERNEL_ARGS);
int DRAWextMosaic(QARN_KERNEL_ARGS);
int DRAWextGridWarp(QARN_KERNEL_ARGS);
int DRAWextRaster(QARN_KERNEL_ARGS);
int DRAWextBlur(QARN_KERNEL_ARGS);
int DRAWextNumber(QARN_KERNEL_ARGS);

#undef QARN_KERNEL_ARGS

// The blur's lead table, built on the first blur (flag 999999 once built).
extern int32_t BlurLeadTable[2048];
extern int32_t BlurLeadBuilt;
