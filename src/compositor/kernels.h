// The draw-kernel table and its contract: 80 kernels with one argument list
// that draw a rectangle of one surface into another through the pixel
// pipeline, reading their draw parameters through CurDrawParams.
#pragma once
#include <cstdint>

#include "script/vm/cells.h"
#include "shared/types.h"

// The draw parameters are the drawing fields of a cell record (dstSurface to
// colourKey); the plain surface copies use a default block of the same shape.
using DrawParamBlock = CellRecord;
extern DrawParamBlock* CurDrawParams;
extern DrawParamBlock DefaultDrawParams;

using DrawKernel = int (*)(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights,
                           int srcSurf, const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers,
                           int32_t extParam0, int32_t spare9, int32_t spare10, int32_t* extParams,
                           const int32_t* toneAdds, int32_t spare13, uint32_t colourKey);

inline constexpr int DrawKernelCount = 80;
extern const DrawKernel DrawKernelTable[DrawKernelCount];
extern const DrawKernel* DrawKernelTablePtr;

// The effect slots whose kernels are still to come; they run DRAWblit.
extern const int DrawPendingSlots[];
extern const int DrawPendingCount;

int DRAWselectKernels();
int DRAWhasMMX();

// {sign, whole step, fraction step (1/65536), accumulator}.
struct StepRecord {
  int32_t sign, whole, fraction, accumulator;
};
void DRAWstepSetup(StepRecord* rec, int32_t delta, int32_t count);

int DRAWblit(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights, int srcSurf,
             const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers, int32_t extParam0,
             int32_t spare9, int32_t spare10, int32_t* extParams, const int32_t* toneAdds, int32_t spare13,
             uint32_t colourKey);
int DRAWblitScaled(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights, int srcSurf,
                   const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers, int32_t extParam0,
                   int32_t spare9, int32_t spare10, int32_t* extParams, const int32_t* toneAdds, int32_t spare13,
                   uint32_t colourKey);

// Which row functions the kernels run. DRAWselectKernels picks the fastest
// the processor has; tests and benchmarks choose one (false when it cannot
// run here).
enum class DrawPath { Reference, Sse2, Avx2 };
bool DRAWusePath(DrawPath path);
DrawPath DRAWcurrentPath();
bool DRAWpathSupported(DrawPath path);
