// The quadrilateral scan's chains: switching at the middle corners and
// passing over rows in closed form.
#include "compositor/quad_walk.h"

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
