// Taking a snapshot of a surface's screen area and drawing one back. Only
// pixels inside the surfaces are read or written, whatever their sizes.
#include "scene/effects/snapshots.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/display/picture_load.h"
#include "platform/display/surfaces.h"
#include "platform/host/main_window.h"

// Shrinks the screen area of a surface into a small buffer by averaging, and copies such buffers
// back with clipping. SNAPcopyScreen locks the mapped slot, sums the samples row by row and
// unlocks it; overlay then borrows that same slot to load each picture to be laid on top. The lock
// has to be gone by then, because overlay swaps the slot's record out. The two draw functions
// share the Locked guard and leave the buffer as it is.
uint8_t ThumbnailBuffer[SnapBufferSize];
uint8_t SnapBuffer2[SnapBufferSize];
int32_t SnapSource = -1;
uint32_t SnapOverlayOps[SnapOverlayCount];
char SnapOverlayNames[SnapOverlayCount][SnapNameSize];

namespace {

constexpr int ScreenW = 800, ScreenH = 600;

// A locked 32-bit (or 24-bit) surface, unlocked when it goes.
class Locked {
 public:
  // The slot must already be mapped. Without a record, or below three bytes per pixel, nothing is
  // locked; width(), height() and at() may be called only after ok() returns true.
  explicit Locked(int slot) : slot_(slot), rec_(SURFget(slot)) {
    if (rec_ && rec_->bytesPerPixel >= 3) pixels_ = DXGLlock(slot, 1);
  }
  ~Locked() {
    if (pixels_) DXGLlock(slot_, 0);
  }
  // A copy would unlock the same slot a second time.
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  bool ok() const { return pixels_ != nullptr; }
  int width() const { return rec_->width; }
  int height() const { return rec_->height; }
  uint8_t* at(int x, int y) const {
    return pixels_ + static_cast<ptrdiff_t>(y) * rec_->pitch + static_cast<ptrdiff_t>(x) * rec_->bytesPerPixel;
  }

 private:
  int slot_;
  const SurfRec* rec_;
  uint8_t* pixels_ = nullptr;
};

// Sample positions along one axis: `count` samples over `extent` pixels in
// integer steps with the remainder carried.
std::vector<int> samplePositions(int64_t count, int extent) {
  std::vector<int> pos(static_cast<size_t>(count));
  // For 240 samples over 800 pixels the step is 3 and the remainder 80. Starting the error at half
  // the count rounds to nearest, giving 0, 3, 7, 10, 13, 17. The count must be at least 1.
  const int64_t step = extent / count, rem = extent % count;
  int64_t p = 0, err = count / 2;
  for (int64_t k = 0; k < count; ++k) {
    // With far more samples than pixels the last position can round up to the extent itself, so
    // the caller still checks against the surface size.
    pos[static_cast<size_t>(k)] = static_cast<int>(std::min<int64_t>(p, extent));
    p += step;
    err += rem;
    if (err >= count) {
      err -= count;
      ++p;
    }
  }
  return pos;
}

// Loads picture `name` into the slot in place of its own record, combines it
// into the buffer and puts the record back. The load leaves no restore-log
// entry, and the loader stays paused while the slot is lent.
void overlay(uint8_t* buffer, int slot, int w, int h, uint32_t op, const char* name) {
  DXGLpauseLoader(1);
  SurfRec* own = SURFexchange(slot, nullptr);
  // The flag may already be set, so its old value is kept and put back instead of 0.
  const int32_t resetting = DisplayResetting;
  DisplayResetting = 1;
  const int loaded = DXGLloadSurf(slot, name, 0, 256);
  DisplayResetting = resetting;
  if (loaded && (op == 1 || op == 2)) {
    // The inner scope unlocks the picture before the slot is deleted below.
    Locked pic(slot);
    if (pic.ok()) {
      // The picture is laid at the top left without scaling, and what sticks out of the buffer is
      // cut off.
      const int cw = std::min(w, pic.width()), ch = std::min(h, pic.height());
      for (int j = 0; j < ch; ++j)
        for (int i = 0; i < cw; ++i) {
          const uint8_t* s = pic.at(i, j);
          uint8_t* d = buffer + (static_cast<size_t>(j) * w + i) * 3;
          // Adding saturates: 200 + 100 gives 255.
          for (int k = 0; k < 3; ++k) d[k] = op == 1 ? s[k] : static_cast<uint8_t>(std::min(255, d[k] + s[k]));
        }
    }
  }
  // Whatever the load left in the slot goes; the slot's own record returns.
  DisplayResetting = 1;
  DXGLdeleteSurf(slot);
  DisplayResetting = resetting;
  // The exchange hands back whatever record is still in the slot, and that one is freed, not the
  // slot's own.
  DXGLfreeRec(SURFexchange(slot, own));
  DXGLpauseLoader(0);
}

}  // namespace

void SNAPreset() {
  std::memset(ThumbnailBuffer, 0, sizeof ThumbnailBuffer);
  std::memset(SnapBuffer2, 0, sizeof SnapBuffer2);
  SnapSource = -1;
  // With an operation of 0, SNAPcopyScreen skips the overlay entry.
  std::memset(SnapOverlayOps, 0, sizeof SnapOverlayOps);
  std::memset(SnapOverlayNames, 0, sizeof SnapOverlayNames);
}

int SNAPcopyScreen(uint8_t* buffer, int surface, int w, int h, int stepX, int stepY, const uint32_t* ops,
                   const char (*names)[SnapNameSize]) {
  // The buffer must hold w * h * 3 bytes; its size is not known here. A surface of -1, the value
  // for none, ends here.
  if (!buffer || w < 1 || w >= ScreenW || h < 1 || stepX < 1 || stepY < 1 || surface < 0) return 0;
  const int slot = DXGLmapSlot(surface);
  {
    Locked src(slot);
    if (!src.ok()) return 0;
    const std::vector<int> xs = samplePositions(int64_t{w} * stepX, ScreenW);
    const std::vector<int> ys = samplePositions(int64_t{h} * stepY, ScreenH);
    std::vector<uint32_t> acc(static_cast<size_t>(w) * 3);
    // The divisor counts samples outside the surface as well, so a pixel with half its samples
    // outside comes out half as bright.
    const uint32_t samples = static_cast<uint32_t>(stepX) * static_cast<uint32_t>(stepY);
    size_t row = 0;
    for (int j = 0; j < h; ++j) {
      std::fill(acc.begin(), acc.end(), 0u);
      // row runs on across the output rows, as ys lists all h * stepY positions in order. It
      // advances in the loop header so that the continue below cannot leave it behind.
      for (int sy = 0; sy < stepY; ++sy, ++row) {
        const int y = ys[row];
        if (y >= src.height()) continue;  // outside the surface: 0
        size_t col = 0;
        for (int i = 0; i < w; ++i)
          for (int sx = 0; sx < stepX; ++sx, ++col) {
            const int x = xs[col];
            if (x >= src.width()) continue;
            const uint8_t* p = src.at(x, y);
            for (int k = 0; k < 3; ++k) acc[static_cast<size_t>(i) * 3 + k] += p[k];
          }
      }
      uint8_t* out = buffer + static_cast<size_t>(j) * w * 3;
      for (size_t k = 0; k < acc.size(); ++k) out[k] = static_cast<uint8_t>(acc[k] / samples);
    }
  }
  if (ops && names)
    for (int k = 0; k < SnapOverlayCount; ++k)
      if (ops[k] != 0 && names[k][0]) overlay(buffer, slot, w, h, ops[k], names[k]);
  return 1;
}

int SNAPdraw(int surface, int x, int y, const uint8_t* buffer, int w, int h) {
  if (!buffer) return 0;
  Locked dst(DXGLmapSlot(surface));
  if (!dst.ok() || w < 1 || h < 1) return 1;
  // At x = -30 drawing starts with buffer column 30; at x = 750 on a surface 800 wide it stops
  // after 50 columns. The 64-bit sums keep extreme positions from overflowing.
  const int64_t i0 = std::max<int64_t>(0, -int64_t{x}), i1 = std::min<int64_t>(w, int64_t{dst.width()} - x);
  const int64_t j0 = std::max<int64_t>(0, -int64_t{y}), j1 = std::min<int64_t>(h, int64_t{dst.height()} - y);
  for (int64_t j = j0; j < j1; ++j)
    for (int64_t i = i0; i < i1; ++i)
      std::memcpy(dst.at(static_cast<int>(x + i), static_cast<int>(y + j)), buffer + (j * w + i) * 3, 3);
  return 1;
}

int SNAPdrawScaled(int surface, int x, int y, const uint8_t* buffer, int w, int h, int targetW, int targetH) {
  if (!buffer) return 0;
  Locked dst(DXGLmapSlot(surface));
  if (!dst.ok() || w < 1 || h < 1 || targetW < 1 || targetH < 1) return 1;
  const int64_t c0 = std::max<int64_t>(0, -int64_t{x}), c1 = std::min<int64_t>(targetW, int64_t{dst.width()} - x);
  const int64_t r0 = std::max<int64_t>(0, -int64_t{y}), r1 = std::min<int64_t>(targetH, int64_t{dst.height()} - y);
  for (int64_t r = r0; r < r1; ++r) {
    // Since r stays below targetH, j stays below h. Stretching 120 columns to 240 uses each one
    // twice, and c = 239 reads column 119.
    const int64_t j = r * h / targetH;
    for (int64_t c = c0; c < c1; ++c) {
      const int64_t i = c * w / targetW;
      std::memcpy(dst.at(static_cast<int>(x + c), static_cast<int>(y + r)), buffer + (j * w + i) * 3, 3);
    }
  }
  return 1;
}
