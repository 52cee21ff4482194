// The quadrilateral scan's chains: switching at the middle corners and
// passing over rows in closed form.
#include "compositor/quad_walk.h"

// Walks both sides of a quadrilateral down the screen, one row or many rows at a time.
// DRAWchainsSetup fills the edge records, DRAWchainsStart copies the upper ones into the working
// state, and rows must then go by in order and without gaps through DRAWchainsEndRow or
// DRAWchainsSkip, since a chain changes edge only as its middle corner's row passes. The
// accumulators move in the working copies, so the edge records stay as set up.
void DRAWchainsStart(QuadChains& q, int64_t leftX, int64_t rightX, int64_t coord0, int64_t coord1) {
  q.leftX = leftX;
  q.rightX = rightX;
  q.coord[0] = coord0;
  q.coord[1] = coord1;
  q.left = q.leftEdge[0];
  q.right = q.rightEdge[0];
  q.cur[0] = q.walk[0][0];
  q.cur[1] = q.walk[0][1];
  q.leftLower = q.rightLower = false;
}

namespace {

void advanceLeft(QuadChains& q, int64_t n) {
  DRAWwalkAdvance(q.cur[0], q.coord[0], n);
  DRAWwalkAdvance(q.cur[1], q.coord[1], n);
  DRAWwalkAdvance(q.left, q.leftX, n);
}

void switchLeft(QuadChains& q) {
  q.left = q.leftEdge[1];
  q.cur[0] = q.walk[1][0];
  q.cur[1] = q.walk[1][1];
  q.leftLower = true;
}

void switchRight(QuadChains& q) {
  q.right = q.rightEdge[1];
  q.rightLower = true;
}

}  // namespace

void DRAWchainsEndRow(QuadChains& q, int64_t y) {
  // The switch comes before the step, so the step out of the corner's row already follows the
  // lower edge. With A.y = 10 and C.y = 14, rows 10 to 13 take the four upper steps and row 14 the
  // first lower one.
  if (!q.leftLower && y == q.yC) switchLeft(q);
  if (!q.rightLower && y == q.yB) switchRight(q);
  DRAWwalkStep(q.cur[0], q.coord[0]);
  DRAWwalkStep(q.cur[1], q.coord[1]);
  DRAWwalkStep(q.left, q.leftX);
  DRAWwalkStep(q.right, q.rightX);
}

void DRAWchainsSkip(QuadChains& q, int64_t y, int64_t n) {
  if (n <= 0) return;
  if (!q.leftLower && q.yC >= y && q.yC < y + n) {
    // Rows before the corner step on the upper edge, the corner's row and later ones on the lower:
    // y = 10, yC = 12, n = 5 gives 2 upper and 3 lower steps.
    const int64_t k = q.yC - y;
    advanceLeft(q, k);
    switchLeft(q);
    advanceLeft(q, n - k);
  } else {
    advanceLeft(q, n);
  }
  if (!q.rightLower && q.yB >= y && q.yB < y + n) {
    const int64_t k = q.yB - y;
    DRAWwalkAdvance(q.right, q.rightX, k);
    switchRight(q);
    DRAWwalkAdvance(q.right, q.rightX, n - k);
  } else {
    DRAWwalkAdvance(q.right, q.rightX, n);
  }
}

bool DRAWstepSetup64(StepRecord& r, int64_t delta, int64_t count) {
  if (!DRAWfits32(delta) || !DRAWfits32(count)) return false;
  DRAWstepSetup(&r, static_cast<int32_t>(delta), static_cast<int32_t>(count));
  return true;
}

bool DRAWchainsSetup(QuadChains& q, const QuadCorner& A, const QuadCorner& B, const QuadCorner& C,
                     const QuadCorner& D, int64_t walk0, int64_t walk1) {
  q = QuadChains{};
  q.yB = B.y;
  q.yC = C.y;
  const int64_t upper = C.y - A.y, lower = D.y - C.y + 1;
  if (!DRAWstepSetup64(q.leftEdge[0], C.x - A.x, upper) || !DRAWstepSetup64(q.leftEdge[1], D.x - C.x, lower) ||
      !DRAWstepSetup64(q.rightEdge[0], B.x - A.x, B.y - A.y) ||
      !DRAWstepSetup64(q.rightEdge[1], D.x - B.x, D.y - B.y + 1))
    return false;
  // The left chain walks coordinate 1 along one edge and coordinate 0 along
  // the other, depending on which side the upper edge follows.
  if (B.label == (A.label ^ 1))
    return DRAWstepSetup64(q.walk[0][1], walk1, upper) && DRAWstepSetup64(q.walk[1][0], walk0, lower);
  // The two walk records not set here stay zero from the reset above, so that coordinate holds
  // still on that edge.
  return DRAWstepSetup64(q.walk[0][0], walk0, upper) && DRAWstepSetup64(q.walk[1][1], walk1, lower);
}
