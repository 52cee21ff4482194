// The row scan of a quadrilateral shared by the rotation and line kernels:
// a left chain (A->C, then C->D) and a right chain (A->B, then B->D), each
// edge an x walk by rows; the left chain also carries two coordinates (the
// source position, or the line's frame position) walked down its edges.
// Every walk is a step record; rows and columns outside the clip are passed
// over in closed form, which lands on the same values as stepping.
#pragma once
#include <cstdint>

#include "compositor/kernels.h"

// One step: the whole step, plus one unit by sign when the fraction carries.
inline void DRAWwalkStep(StepRecord& r, int64_t& pos) {
  pos += r.whole;
  r.accumulator += r.fraction;
  if (r.accumulator >= 65536) {
    pos += r.sign;
    r.accumulator -= 65536;
  }
}

// n steps at once (n >= 0): the carries are those of the summed fraction.
inline void DRAWwalkAdvance(StepRecord& r, int64_t& pos, int64_t n) {
  const int64_t total = r.accumulator + n * r.fraction;
  pos += n * r.whole + r.sign * (total >> 16);
  r.accumulator = static_cast<int32_t>(total & 0xFFFF);
}

struct QuadChains {
  int64_t yB, yC;
  StepRecord leftEdge[2], rightEdge[2];  // upper, lower
  StepRecord walk[2][2];                 // [upper, lower][coordinate]
  // Current state.
  int64_t leftX, rightX, coord[2];
  StepRecord left, right, cur[2];
  bool leftLower, rightLower;
};

// A corner of the quadrilateral on the screen, with the source or frame side
// it lies on: bit 0 the far side of coordinate 0, bit 1 that of coordinate 1.
struct QuadCorner {
  int64_t x, y;
  int label;
};

// DRAWstepSetup for 64-bit working values; false when they leave 32 bits.
bool DRAWstepSetup64(StepRecord& r, int64_t delta, int64_t count);

// Sets up the edges of corners A (top), B (right chain's middle), C (left
// chain's middle) and D (bottom), and the left chain's walks of coordinate 0
// (total walk0) and 1 (walk1) down its two edges; false when a walk leaves 32
// bits (nothing is drawn then).
bool DRAWchainsSetup(QuadChains& q, const QuadCorner& A, const QuadCorner& B, const QuadCorner& C,
                     const QuadCorner& D, int64_t walk0, int64_t walk1);

// Starts on the upper edges at the top corner's row.
void DRAWchainsStart(QuadChains& q, int64_t leftX, int64_t rightX, int64_t coord0, int64_t coord1);
// After row y: switches a chain whose middle corner lies on this row to its
// lower edge, then advances both chains and the coordinates one row.
void DRAWchainsEndRow(QuadChains& q, int64_t y);
// Rows y to y + n - 1 passed over (n >= 0), as n calls of DRAWchainsEndRow.
void DRAWchainsSkip(QuadChains& q, int64_t y, int64_t n);

// True when v fits a signed 32-bit word.
inline bool DRAWfits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
