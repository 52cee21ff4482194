// The grid-warp kernel: a region of 16 x 16 destination cells whose corners
// take their source positions from a division grid, each cell walked by
// integer edge steppers and every pixel put through the basic pipeline.
#include <algorithm>

#include "compositor/ext_tables.h"
#include "compositor/kernel_geometry.h"
#include "compositor/pipeline.h"
#include "compositor/table_layouts.h"
#include "shared/arith.h"

namespace {

using kgeo::Box;

// Sizes the stack array of corners: 255 cells in a row have 256 corners, so a larger column count
// would write past its end.
constexpr int MaxCells = 255;

// Adds the whole part, then lets the accumulator collect the fraction; each time it reaches
// 0x10000 the position moves one more unit in the direction of sign. With whole 1, fraction
// 0x8000, sign 1 and an empty accumulator the moves are 1, 2, 1, 2.
inline void step(int32_t& pos, StepRecord& r) {
  pos = ARIadd(pos, r.whole);
  r.accumulator += r.fraction;
  if (r.accumulator >= 0x10000) {
    pos = ARIadd(pos, r.sign);
    r.accumulator -= 0x10000;
  }
}

// One corner's source position on the current destination row, with the steppers that carry it
// down to the next grid row.
struct Corner {
  int32_t x, y;
  StepRecord sx, sy;
};

}  // namespace

int DRAWextGridWarp(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t*, int srcSurf,
                    const Rect*, const Rect*, const int32_t*, int32_t, int32_t, int32_t, int32_t* extParams,
                    const int32_t* toneAdds, int32_t, uint32_t colourKey) {
  SurfRec *rs, *rd;
  if (int done = kgeo::lockSurfaces({{srcSurf, &rs}, {dstSurf, &rd}}); done >= 0) return done;
  if (!dstRect) return 1;
  const int32_t* p = kgeo::paramsOrZero(extParams);  // p[k] is P(k + 1)
  const TableSlot* slot = TBLslot(p[0]);
  uint32_t gw, gh;
  if (!tbl::gridOf(slot, &gw, &gh) || p[1] < 0 || p[2] < 0) return 1;
  // Only cells whose four corner points lie in the grid, and 255 a row.
  const int64_t cols = std::min<int64_t>({p[3], int64_t{gw} - 1 - p[1], MaxCells});
  // A grid of gh points has gh - 1 cells, so gh 10 and p[2] 4 leave at most 5 rows. MaxCells does
  // not apply here, because only one row of corners is held at a time.
  const int64_t rows = std::min<int64_t>(p[4], int64_t{gh} - 1 - p[2]);
  if (cols < 1 || rows < 1) return 1;

  const PipeParams pp = DRAWnormalise(CurDrawParams, toneAdds, colourKey);
  const DrawParamBlock zero{};
  const DrawParamBlock& b = CurDrawParams ? *CurDrawParams : zero;
  const Box srcBounds = kgeo::intersect({b.srcX, b.srcY, int64_t{b.srcX} + b.srcW, int64_t{b.srcY} + b.srcH},
                                        kgeo::bounds(rs));
  const Box clip = kgeo::intersect(dstClip ? kgeo::boxOf(*dstClip) : kgeo::bounds(rd), kgeo::bounds(rd));
  const int64_t left = dstRect->left, top = dstRect->top, right = left + 16 * cols;
  const int32_t baseX = ARIadd(b.srcX, p[5]), baseY = ARIadd(b.srcY, p[6]);

  // The source position of corner (i, j) of the region.
  auto source = [&](int64_t i, int64_t j, int32_t* x, int32_t* y) {
    // A grid point stores two 16-bit displacements from the regular 16-pixel raster, not
    // positions. With baseX 100, i 2 and a stored 5, x becomes 100 + 32 + 5 = 137.
    const uint8_t* pt = tbl::gridPoint(slot, gw, static_cast<uint32_t>(p[1] + i), static_cast<uint32_t>(p[2] + j));
    *x = ARIadd(ARIadd(baseX, static_cast<int32_t>(16 * i)), tbl::get16(pt));
    *y = ARIadd(ARIadd(baseY, static_cast<int32_t>(16 * j)), tbl::get16(pt + 2));
  };
  Corner corners[MaxCells + 1];
  for (int64_t i = 0; i <= cols; ++i) source(i, 0, &corners[i].x, &corners[i].y);

  for (int64_t j = 0; j < rows; ++j) {
    const int64_t y0 = top + 16 * j;
    if (y0 >= clip.bottom) break;
    for (int64_t i = 0; i <= cols; ++i) {
      int32_t nx, ny;
      source(i, j + 1, &nx, &ny);
      // The difference is taken from where the corner stands after the previous 16 steps, since
      // corners are loaded from the grid only once, before the loop.
      DRAWstepSetup(&corners[i].sx, ARIsub(nx, corners[i].x), 16);
      DRAWstepSetup(&corners[i].sy, ARIsub(ny, corners[i].y), 16);
    }
    for (int s = 0; s < 16; ++s) {
      const int64_t y = y0 + s;
      if (y >= clip.bottom) return 1;
      if (y >= clip.top) {
        uint32_t* drow = kgeo::pixelAt(rd, 0, y);
        // Carried across the whole row and not reloaded at cell borders, so 16 steps of hx and hy
        // have to add up to the difference between two corners.
        int32_t sx = corners[0].x, sy = corners[0].y;
        int64_t x = left;
        for (int64_t k = 0; k < cols && x < right && x < clip.right; ++k) {
          StepRecord hx, hy;
          DRAWstepSetup(&hx, ARIsub(corners[k + 1].x, corners[k].x), 16);
          DRAWstepSetup(&hy, ARIsub(corners[k + 1].y, corners[k].y), 16);
          for (int n = 0; n < 16 && x < right && x < clip.right; ++n, ++x) {
            // Clipped pixels are tested one by one instead of being jumped over, because sx and sy
            // must still be stepped for them. Samples outside the source box leave the destination
            // as it is.
            if (x >= clip.left && sx >= srcBounds.left && sx < srcBounds.right && sy >= srcBounds.top &&
                sy < srcBounds.bottom) {
              const uint32_t v = *kgeo::pixelAt(rs, sx, sy);
              if (!(pp.keyed && v == pp.key)) drow[x] = pix::pixel(v, drow[x], pp);
            }
            step(sx, hx);
            step(sy, hy);
          }
        }
      }
      // Runs for rows above the clip too; otherwise the first visible row would sample from the
      // top of its cell.
      for (int64_t i = 0; i <= cols; ++i) {
        step(corners[i].x, corners[i].sx);
        step(corners[i].y, corners[i].sy);
      }
    }
  }
  return 1;
}
