// Effect kernels that change where, how often or at what size the cell's
// picture is drawn: rotation about a pivot (slot 35), smoothed lines and
// polylines (38, 39), one picture at many positions (47) and the 2 x 2
// average that smooths double-size text (49). All take the kernel contract's
// fifteen arguments.
#pragma once
#include <cstdint>

#include "compositor/kernels.h"

int DRAWextRotate(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights, int srcSurf,
                  const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers, int32_t extParam0,
                  int32_t spare9, int32_t spare10, int32_t* extParams, const int32_t* toneAdds, int32_t spare13,
                  uint32_t colourKey);
int DRAWextLine(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights, int srcSurf,
                const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers, int32_t extParam0,
                int32_t spare9, int32_t spare10, int32_t* extParams, const int32_t* toneAdds, int32_t spare13,
                uint32_t colourKey);
int DRAWextPolyline(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights, int srcSurf,
                    const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers, int32_t extParam0,
                    int32_t spare9, int32_t spare10, int32_t* extParams, const int32_t* toneAdds, int32_t spare13,
                    uint32_t colourKey);
int DRAWextMulti(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights, int srcSurf,
                 const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers, int32_t extParam0,
                 int32_t spare9, int32_t spare10, int32_t* extParams, const int32_t* toneAdds, int32_t spare13,
                 uint32_t colourKey);
int DRAWextHalve(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights, int srcSurf,
                 const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers, int32_t extParam0,
                 int32_t spare9, int32_t spare10, int32_t* extParams, const int32_t* toneAdds, int32_t spare13,
                 uint32_t colourKey);

// Effect parameter n (1-18) of an argument block; a missing block reads 0.
inline int32_t DRAWparam(const int32_t* extParams, int n) { return extParams ? extParams[n - 1] : 0; }
