// Whole-surface filters outside the per-cell kernels: a colour filter that
// maps each channel, or the grey level, through a two-segment curve blended
// by a level, and a box blur through a summed-area table kept in a second
// surface, with one radius or a radius that follows a mask picture.
#pragma once
#include <cstdint>

// A curve is (pivot, value at 0, value at the pivot, value at 255); the
// identity is (255, 0, 255, 255). Three curves make the twelve parameters.
inline constexpr int ColFilterParamCount = 12;
inline constexpr int BlurParamCount = 13;
inline constexpr int BlurTableSide = 1023;

// Mode 0 maps blue, green, red through curves 0, 1, 2; mode 1 maps the grey
// level through curves 2, 1, 0 into blue, green, red; other modes leave the
// destination alone. In place on a surface of the restore list the
// operation is logged. 0 when either slot is empty.
int DRAWcolFilter(int dst, int src, int32_t level, int32_t mode, const int32_t* params);

// Mode 0 or 255 builds the reciprocal table only; 1 builds the summed-area
// table of `src` in `dst`; 2 blurs `dst` from its table `src` with radii
// p0, p1; 3 likewise with the radius that mask surface p0 gives (offset
// p1, p2; focus p3; radii p4, p5; bands and ramps p6-p9). 0 when a surface
// is missing or a size does not match; 1 otherwise.
int DRAWblurFilter(int32_t mode, int dst, int src, const int32_t* params);

// 2^24 / (a x b), from the table for a, b in 1-1023 (built on first use).
uint32_t DRAWblurReciprocal(int64_t a, int64_t b);
