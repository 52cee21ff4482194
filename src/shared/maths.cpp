/*
 * Fixed-point trigonometry from tables built on first use. A full turn is 65536 angle units,
 * cosines are scaled by 65536 and vector lengths by 256. Each table covers one quadrant, and the
 * functions restore the others by symmetry.
 */
#include "shared/maths.h"

#include <cmath>

namespace {

// Entry 4096 is the quarter turn itself, which the mirrored quadrants reach when their offset is
// 0.
int32_t CosTable[4097];

void buildCos() {
  if (CosTable[0] != 0) return;
  const double step = static_cast<double>(1.5707964f) * (1.0 / 4096.0);
  for (int i = 0; i <= 4096; ++i) CosTable[i] = static_cast<int32_t>(std::trunc(std::cos(i * step) * 65536.0));
}

struct Polar {
  uint32_t angle;
  uint32_t length;
};
Polar PolarTable[257 * 257];

void buildPolar() {
  // The last entry filled serves as the built mark, 8192 for 45 degrees; the first one has angle 0
  // and could not.
  if (PolarTable[256 * 257 + 256].angle != 0) return;
  for (int x = 0; x <= 256; ++x)
    for (int y = 0; y <= 256; ++y) {
      Polar& e = PolarTable[x * 257 + y];
      e.angle = static_cast<uint32_t>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 10430.37806021874 + 0.5);
      e.length = static_cast<uint32_t>(std::sqrt(static_cast<double>(x * x + y * y)) * 256.0 + 0.5);
    }
}

}  // namespace

int32_t MTHcosEntry(int i) {
  buildCos();
  return (i >= 0 && i <= 4096) ? CosTable[i] : 0;
}

int32_t MTHcos(int32_t angle) {
  buildCos();
  const uint32_t a = static_cast<uint32_t>(angle) & 0xFFFFu;
  if (a < 16384) return CosTable[a >> 2];
  // Mirrored and negated: angle 24576 (135 degrees) gives offset 8192, index 4096 - 2048 = 2048
  // and the result -46340.
  if (a < 32768) return -CosTable[4096 - ((a - 16384) >> 2)];
  if (a < 49152) return -CosTable[(a - 32768) >> 2];
  return CosTable[4096 - ((a - 49152) >> 2)];
}

int32_t MTHsin(int32_t angle) {
  return MTHcos(static_cast<int32_t>(static_cast<uint32_t>(angle) - 16384u));
}

void MTHvectorToPolar(int32_t* angle, int32_t* length, int32_t x, int32_t y) {
  buildPolar();
  const bool negX = x < 0, negY = y < 0;
  // Negating as unsigned also handles INT32_MIN.
  uint32_t ux = negX ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
  uint32_t uy = negY ? 0u - static_cast<uint32_t>(y) : static_cast<uint32_t>(y);
  int s = 0;
  while ((ux >> s) >= 256 || (uy >> s) >= 256) ++s;
  uint32_t a, len;
  if (s == 0) {
    const Polar& e = PolarTable[ux * 257 + uy];
    a = e.angle;
    len = e.length;
  } else {
    const uint32_t u = 1u << s;
    // The bits shifted out become the weights between neighbouring cells. For (300, 400), s is 1,
    // the cell is (150, 200) and both weights are 0.
    const uint32_t fx = ux & (u - 1), fy = uy & (u - 1);
    ux >>= s;
    uy >>= s;
    const Polar& e00 = PolarTable[ux * 257 + uy];
    const Polar& e10 = PolarTable[(ux + 1) * 257 + uy];
    const Polar& e01 = PolarTable[ux * 257 + uy + 1];
    const Polar& e11 = PolarTable[(ux + 1) * 257 + uy + 1];
    auto mix = [&](uint32_t v00, uint32_t v10, uint32_t v01, uint32_t v11) {
      return ((v10 * fx + v00 * (u - fx)) * (u - fy) + (v11 * fx + v01 * (u - fx)) * fy) / u / u;
    };
    a = mix(e00.angle, e10.angle, e01.angle, e11.angle);
    // Halving the coordinates keeps the angle but halves the length, hence the shift: 64000 << 1 =
    // 128000, which is 500 * 256.
    len = mix(e00.length << s, e10.length << s, e01.length << s, e11.length << s);
  }
  // Mirrors the first-quadrant angle: (-1, 1) turns 8192 into 24576, and (-1, -1) then turns that
  // into 40960.
  if (negX) a = (32768u - a) & 0xFFFFu;
  if (negY) a = (0u - a) & 0xFFFFu;
  if (angle) *angle = static_cast<int32_t>(a);
  if (length) *length = static_cast<int32_t>(len);
}
