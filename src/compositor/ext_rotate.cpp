// The rotation kernel: the source rectangle fitted to the destination
// rectangle and turned about a pivot. The four corners are turned in fixed
// point and scanned as a quadrilateral; the source position is walked down
// the left chain and along each row with step records (an affine texture
// walk in integer additions), and each pixel whose position falls inside the
// source rectangle goes through the pixel pipeline.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "compositor/ext_geometry.h"
#include "compositor/kernel_geometry.h"
#include "compositor/pipeline.h"
#include "compositor/quad_walk.h"
#include "platform/display/display.h"
#include "shared/maths.h"

namespace {

using Corner = QuadCorner;  // label bit 0: right side of the source, bit 1: bottom side

// One row's run of pixels: the source position walked per pixel, both as
// coordinates (for the inside test) and as a byte offset into the source.
struct Span {
  const uint8_t* src;
  int64_t offset, sx, sy;
  StepRecord stepX, stepY;
  int64_t pitch;
  int64_t inLeft, inTop, inRight, inBottom;
  DrawRowFn row;      // null: pixel by pixel
  uint32_t* gathered; // room for a row's inside run
  bool eights;        // gathered eight pixels a step (AVX2)
};

// One pixel to the right; the carries are computed, not branched on (their
// pattern along a turned row defeats prediction).
inline void stepSpan(Span& s) {
  s.stepX.accumulator += s.stepX.fraction;
  const int32_t cx = s.stepX.accumulator >= 65536;
  s.stepX.accumulator -= cx << 16;
  const int64_t mx = s.stepX.whole + s.stepX.sign * cx;
  s.stepY.accumulator += s.stepY.fraction;
  const int32_t cy = s.stepY.accumulator >= 65536;
  s.stepY.accumulator -= cy << 16;
  const int64_t my = s.stepY.whole + s.stepY.sign * cy;
  s.sx += mx;
  s.sy += my;
  s.offset += mx * 4 + my * s.pitch;
}

inline bool insideSource(const Span& s) {
  return static_cast<uint64_t>(s.sx - s.inLeft) < static_cast<uint64_t>(s.inRight - s.inLeft) &&
         static_cast<uint64_t>(s.sy - s.inTop) < static_cast<uint64_t>(s.inBottom - s.inTop);
}

#if defined(__x86_64__) || defined(__i386__)
// Gathers whole steps of eight pixels of the inside run that starts at s,
// at most maxN pixels, and leaves s at the first pixel not gathered. Lane k
// walks pixel k of each eight by the record of eight steps (exact: eight
// steps' fractions carry into the whole step what eight single carries
// would), in additions only; a step is taken while all eight are inside.
// Offsets are 32-bit here, so the caller keeps the source below 2 GiB.
__attribute__((target("avx2"))) int gatherEights(Span& s, int64_t maxN) {
  if (maxN < 8) return 0;
  alignas(32) int32_t sx[8], sy[8], ax[8], ay[8], off[8];
  for (int k = 0; k < 8; ++k) {
    StepRecord x = s.stepX, y = s.stepY;
    int64_t px = s.sx, py = s.sy;
    DRAWwalkAdvance(x, px, k);
    DRAWwalkAdvance(y, py, k);
    sx[k] = static_cast<int32_t>(px);
    sy[k] = static_cast<int32_t>(py);
    ax[k] = x.accumulator;
    ay[k] = y.accumulator;
    off[k] = static_cast<int32_t>(py * s.pitch + px * 4);
  }
  auto eight = [](const StepRecord& r, int32_t* whole) {
    const int64_t f = int64_t{r.fraction} * 8;
    *whole = static_cast<int32_t>(8 * int64_t{r.whole} + r.sign * (f >> 16));
    return static_cast<int32_t>(f & 0xFFFF);
  };
  int32_t wx, wy;
  const int32_t fx = eight(s.stepX, &wx), fy = eight(s.stepY, &wy);
  __m256i vx = _mm256_load_si256(reinterpret_cast<const __m256i*>(sx));
  __m256i vy = _mm256_load_si256(reinterpret_cast<const __m256i*>(sy));
  __m256i vax = _mm256_load_si256(reinterpret_cast<const __m256i*>(ax));
  __m256i vay = _mm256_load_si256(reinterpret_cast<const __m256i*>(ay));
  __m256i vo = _mm256_load_si256(reinterpret_cast<const __m256i*>(off));
  const __m256i fracX = _mm256_set1_epi32(fx), fracY = _mm256_set1_epi32(fy), limit = _mm256_set1_epi32(65535);
  const __m256i unit = _mm256_set1_epi32(65536);
  const __m256i wholeX = _mm256_set1_epi32(wx), wholeY = _mm256_set1_epi32(wy);
  const __m256i signX = _mm256_set1_epi32(s.stepX.sign), signY = _mm256_set1_epi32(s.stepY.sign);
  const __m256i offWhole = _mm256_set1_epi32(static_cast<int32_t>(wx * 4 + wy * s.pitch));
  const __m256i offX = _mm256_set1_epi32(s.stepX.sign * 4);
  const __m256i offY = _mm256_set1_epi32(static_cast<int32_t>(s.stepY.sign * s.pitch));
  const __m256i left = _mm256_set1_epi32(static_cast<int32_t>(s.inLeft - 1));
  const __m256i top = _mm256_set1_epi32(static_cast<int32_t>(s.inTop - 1));
  const __m256i right = _mm256_set1_epi32(static_cast<int32_t>(s.inRight));
  const __m256i bottom = _mm256_set1_epi32(static_cast<int32_t>(s.inBottom));
  int n = 0;
  for (; n + 8 <= maxN; n += 8) {
    const __m256i in = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpgt_epi32(vx, left), _mm256_cmpgt_epi32(right, vx)),
        _mm256_and_si256(_mm256_cmpgt_epi32(vy, top), _mm256_cmpgt_epi32(bottom, vy)));
    if (_mm256_movemask_epi8(in) != -1) break;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s.gathered + n),
                        _mm256_i32gather_epi32(reinterpret_cast<const int*>(s.src), vo, 1));
    vax = _mm256_add_epi32(vax, fracX);
    vay = _mm256_add_epi32(vay, fracY);
    const __m256i cx = _mm256_cmpgt_epi32(vax, limit), cy = _mm256_cmpgt_epi32(vay, limit);
    vax = _mm256_sub_epi32(vax, _mm256_and_si256(cx, unit));
    vay = _mm256_sub_epi32(vay, _mm256_and_si256(cy, unit));
    vx = _mm256_add_epi32(vx, _mm256_add_epi32(wholeX, _mm256_and_si256(cx, signX)));
    vy = _mm256_add_epi32(vy, _mm256_add_epi32(wholeY, _mm256_and_si256(cy, signY)));
    vo = _mm256_add_epi32(vo, _mm256_add_epi32(offWhole, _mm256_add_epi32(_mm256_and_si256(cx, offX),
                                                                          _mm256_and_si256(cy, offY))));
  }
  if (n) {
    DRAWwalkAdvance(s.stepX, s.sx, n);
    DRAWwalkAdvance(s.stepY, s.sy, n);
    s.offset = s.sy * s.pitch + s.sx * 4;
  }
  return n;
}
#endif

// One of the 32 pixel loops: the variant's key, weight, mode and tone
// choices are constants here, so the pipeline's tests on them fold away.
// Both source coordinates are monotonic along a row, so the pixels inside
// the source form one run; with a row function that run is gathered and
// drawn in one call.
template <int V>
void drawSpan(uint32_t* row, int64_t x, int64_t end, Span s, const PipeParams& p) {
  if (s.row) {
    while (x < end && !insideSource(s)) {
      stepSpan(s);
      ++x;
    }
    int n = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (s.eights) n = gatherEights(s, end - x);
#endif
    for (; x + n < end && insideSource(s); ++n) {
      s.gathered[n] = *reinterpret_cast<const uint32_t*>(s.src + s.offset);
      stepSpan(s);
    }
    if (n) s.row(row + x, s.gathered, n, p);
    return;
  }
  PipeParams q = p;
  q.keyed = (V & 16) != 0;
  q.constAlpha = (V & 8) != 0;
  q.mode = (V >> 1) & 3;
  if (!(V & 1)) q.tone = 255;
  for (; x < end; ++x) {
    if (insideSource(s)) {
      const uint32_t v = *reinterpret_cast<const uint32_t*>(s.src + s.offset);
      if (!((V & 16) && v == q.key)) row[x] = pix::pixel(v, row[x], q);
    }
    stepSpan(s);
  }
}

using SpanFn = void (*)(uint32_t*, int64_t, int64_t, Span, const PipeParams&);

template <int... V>
constexpr auto spanTable(std::integer_sequence<int, V...>) {
  return std::array<SpanFn, sizeof...(V)>{&drawSpan<V>...};
}
constexpr auto kSpans = spanTable(std::make_integer_sequence<int, 32>{});

Rect intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

int DRAWextRotate(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t*, int srcSurf,
                  const Rect* srcRect, const Rect*, const int32_t*, int32_t, int32_t, int32_t, int32_t* extParams,
                  const int32_t* toneAdds, int32_t, uint32_t colourKey) {
  if (!dstRect || !srcRect) return 1;
  const Rect dr = *dstRect, sr = *srcRect;
  if (dr.left == dr.right || dr.top == dr.bottom) return 1;
  const int64_t dw = static_cast<int64_t>(dr.right) - dr.left, dh = static_cast<int64_t>(dr.bottom) - dr.top;
  const int64_t sw = static_cast<int64_t>(sr.right) - sr.left, sh = static_cast<int64_t>(sr.bottom) - sr.top;
  // The pivot divides by the source size.
  if (sw == 0 || sh == 0) return 1;
  SurfRec *rs, *rd;
  if (int done = kgeo::lockSurfaces({{srcSurf, &rs}, {dstSurf, &rd}}); done >= 0) return done;
  // A mirrored rectangle admits no source position to its inside test.
  if (sw < 0 || sh < 0) return 1;
  if (!DRAWfits32(dw) || !DRAWfits32(dh) || !DRAWfits32(sw) || !DRAWfits32(sh)) return 1;

  const PipeParams p = DRAWnormalise(CurDrawParams, toneAdds, colourKey);
  const int32_t angle = DRAWparam(extParams, 1);
  const int64_t s = MTHsin(angle), c = MTHcos(angle);
  const int64_t px = DRAWparam(extParams, 2) * dw / sw, py = DRAWparam(extParams, 3) * dh / sh;
  if (!DRAWfits32(px) || !DRAWfits32(py)) return 1;

  Corner k[4];
  const int64_t ox = dr.left + px, oy = dr.top + py;
  const int64_t offs[4][2] = {{-px, -py}, {dw - px, -py}, {-px, dh - py}, {dw - px, dh - py}};
  for (int i = 0; i < 4; ++i) {
    const int64_t dx = offs[i][0], dy = offs[i][1];
    k[i] = {ox + (dx * c - dy * s) / 65536, oy + (dx * s + dy * c) / 65536, i};
  }
  // Top to bottom, ties left to right (the first found wins a full tie);
  // then the middle pair ordered right (B) before left (C).
  for (int i = 0; i < 3; ++i) {
    int best = i;
    for (int j = i + 1; j < 4; ++j)
      if (k[j].y < k[best].y || (k[j].y == k[best].y && k[j].x < k[best].x)) best = j;
    std::swap(k[i], k[best]);
  }
  if (k[2].x > k[1].x) {
    std::swap(k[1].x, k[2].x);
    std::swap(k[1].y, k[2].y);
    k[1].label = k[2].label;
  }
  const Corner &A = k[0], &B = k[1], &C = k[2], &D = k[3];
  if (A.y >= D.y) return 1;

  QuadChains q;
  if (!DRAWchainsSetup(q, A, B, C, D, (A.label & 1) ? -sw : sw, (A.label & 2) ? -sh : sh)) return 1;
  StepRecord perX, perY;
  if (!DRAWstepSetup64(perX, sw * c / dw, 65536) || !DRAWstepSetup64(perY, -(sh * s / dh), 65536)) return 1;

  const int64_t startX = (A.label & 1) ? sr.left + sw - 1 : sr.left;
  const int64_t startY = (A.label & 2) ? sr.top + sh - 1 : sr.top;
  DRAWchainsStart(q, A.x, A.y == B.y ? B.x : A.x, startX, startY);

  const Rect dstBounds{0, 0, rd->width, rd->height}, srcBounds{0, 0, rs->width, rs->height};
  const Rect clip = intersect(dstClip ? *dstClip : dstBounds, dstBounds);
  const Rect inside = intersect(sr, srcBounds);
  Span span{};
  span.src = rs->pixels;
  span.pitch = rs->pitch;
  span.inLeft = inside.left;
  span.inTop = inside.top;
  span.inRight = inside.right;
  span.inBottom = inside.bottom;
  const SpanFn draw = kSpans[p.variant];
  // Gathering reads a row's source pixels before drawing any: not when the
  // row may read what it draws. The reference path stays pixel by pixel.
  const DrawRowSet rows = DRAWrowsFor(DRAWcurrentPath());
  static thread_local std::vector<uint32_t> gathered;
  if (rows.rows && rs != rd) {
    span.row = rows.rows[p.variant];
    gathered.resize(static_cast<size_t>(std::max<int64_t>(clip.right - clip.left, 1)));
    span.gathered = gathered.data();
    // The eight-pixel gather's offsets and coordinates are 32-bit.
    const int64_t limit = int64_t{1} << 30;
    span.eights = DRAWcurrentPath() == DrawPath::Avx2 && static_cast<int64_t>(rs->pitch) * rs->height < limit &&
                  rs->width < limit / 4 && std::abs(int64_t{perX.whole}) < (1 << 20) &&
                  std::abs(int64_t{perY.whole}) < (1 << 20);
  }

  int64_t y = A.y;
  if (y < clip.top) {
    const int64_t n = std::min<int64_t>(clip.top, D.y) - y;
    DRAWchainsSkip(q, y, n);
    y += n;
  }
  for (; y < D.y && y < clip.bottom; ++y) {
    int64_t x = q.leftX;
    const int64_t end = std::min<int64_t>(q.rightX, clip.right);
    if (x < end) {
      span.sx = q.coord[0];
      span.sy = q.coord[1];
      span.stepX = perX;
      span.stepY = perY;
      if (x < clip.left) {
        const int64_t n = std::min<int64_t>(clip.left, end) - x;
        DRAWwalkAdvance(span.stepX, span.sx, n);
        DRAWwalkAdvance(span.stepY, span.sy, n);
        x += n;
      }
      span.offset = span.sy * span.pitch + span.sx * 4;
      if (x < end) draw(reinterpret_cast<uint32_t*>(rd->pixels + y * rd->pitch), x, end, span, p);
    }
    DRAWchainsEndRow(q, y);
  }
  return 1;
}
