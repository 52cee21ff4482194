// The draw-kernel table and its contract: 80 kernels with one argument list
// that draw a rectangle of one surface into another through the pixel
// pipeline, reading their draw parameters through CurDrawParams.
#pragma once
#include <cstdint>

#include "platform/display/surfaces.h"
#include "shared/types.h"

// The draw parameters: the drawing fields that open every cell record (33
// words, dstSurface to colourKey); the plain surface copies use a default
// block of the same shape.
struct DrawParamBlock {
  int32_t dstSurface;   // surface drawn into; 1001 = the back buffer
  uint32_t groupA;      // ORed into the frame's redraw groups when changed
  uint32_t groupB;      // redrawn when this meets the ORed group bits
  int32_t srcSurface;
  uint32_t drawFlags;   // bit 1 set: constant alpha; clear: source alpha byte
  int32_t spare5;
  int32_t x, y, z;
  int32_t order;        // drawing order, ties by cell number
  float ratio;
  int32_t srcX, srcY, srcW, srcH;
  int32_t anchorX, anchorY;
  float zoomX, zoomY, zoomZ;  // negative mirrors
  int32_t spare20[3];
  int32_t shown;        // non-zero draws
  int32_t changed;
  int32_t effectKind;   // extended-draw number + 1; 0 none
  int32_t effectRecord; // 1-based effect parameter record; 0 none
  int32_t clipIndex;
  int32_t tone;
  int32_t alpha;
  int32_t alphaMode;    // 0 opaque, 1 blend, 2 add, 3 subtract
  uint32_t toneColour;  // 0xRRGGBB
  uint32_t colourKey;   // 0xFFFFFF = none
};
static_assert(sizeof(DrawParamBlock) == 132, "the drawing fields are 33 words");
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
// The display's plain and keyed copies (DXGLblit, DXGLcopy): kernel slot 1
// for a key other than 0xFFFFFF, else slot 0, with the default parameters.
int DRAWplainCopy(int dstSlot, const Rect* dstRect, const Rect* dstClip, int srcSlot, const Rect* srcRect,
                  const Rect* srcClip, uint32_t key);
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
// the processor has (Portable where neither vector path runs); tests and
// benchmarks choose one (false when it cannot run here). Reference is the
// literal arithmetic the others are tested against.
enum class DrawPath { Reference, Sse2, Avx2, Portable };
bool DRAWusePath(DrawPath path);
DrawPath DRAWcurrentPath();
bool DRAWpathSupported(DrawPath path);
