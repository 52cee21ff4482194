// Loads that composite a picture with alpha into part of an existing
// surface: one picture with its own alpha, or a colour picture with a gray
// alpha picture into a colour and an alpha surface. The pictures are loaded
// into borrowed slots (0, or 1000 and 1001) whose own records are put back.
#include <cstring>

#include "platform/display/scenario_files.h"
#include "platform/host/main_window.h"
#include "platform/host/msgbox.h"
#include "platform/display/picture_internal.h"
#include "platform/display/picture_load.h"
#include "platform/files/files.h"

namespace {

constexpr uint32_t GraphResolveFlags = 0x01010100u;
constexpr uint32_t BorrowedBlendFlags = 0x800u;

bool resolvePicture(const char* name, char* path) {
  uint32_t f = 0;
  return name && FILEresolve(path, PathBytes, &f, name, "Graph", GraphResolveFlags) != 0;
}

// One channel of the alpha composite; wd and ws sum to at most 255, so the
// result stays a byte.
inline uint8_t mix(uint32_t d, uint32_t s, uint32_t wd, uint32_t ws) {
  return static_cast<uint8_t>((d * wd + s * ws) / 255u);
}

uint8_t* pixelAt(const SurfRec* r, uint8_t* base, int x, int y) {
  return base + static_cast<int64_t>(y) * r->pitch + static_cast<int64_t>(x) * 4;
}

bool inside(const SurfRec* r, int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < r->width && y < r->height; }

// A slot taken out of the table for the time of one operation; the picture
// loaded into it goes and the slot's own record comes back.
class BorrowedSlot {
 public:
  explicit BorrowedSlot(int slot) : slot_(slot), own_(SURFexchange(slot, nullptr)) {}
  ~BorrowedSlot() { DXGLfreeRec(SURFexchange(slot_, own_)); }
  BorrowedSlot(const BorrowedSlot&) = delete;
  BorrowedSlot& operator=(const BorrowedSlot&) = delete;
  // The slot's own record while borrowed (it may be a target).
  SurfRec* own() const { return own_; }

 private:
  int slot_;
  SurfRec* own_;
};

// A target's record: the table's, or the borrowed one while its slot is lent.
SurfRec* targetRecord(int slot, const BorrowedSlot* a, int aSlot, const BorrowedSlot* b = nullptr, int bSlot = -1) {
  if (a && slot == aSlot) return a->own();
  if (b && slot == bSlot) return b->own();
  return SURFget(slot);
}

void logBlend(int e, uint32_t word0, uint32_t word1, uint32_t flags, uint32_t word4, uint32_t word5,
              uint32_t fileId) {
  SURFlogAppend(e, {word0, word1, flags, NoColourKey, word4, word5}, fileId);
}

uint32_t packPosition(int v, int size) {
  return (static_cast<uint32_t>(v) & 0xFFFF) | static_cast<uint32_t>(size) << 16;
}

}  // namespace

int DXGLloadSurfBlend(int slot, int x, int y, const char* name, uint32_t flags, int, int cacheAge, int) {
  if (!SURFslotInRange(slot)) return 0;
  const int e = DisplayResetting ? -1 : SURFrestoreEntry(slot);
  if (!DXGLisValid(slot) || (e >= 0 && SurfRestoreCounts[e] == 0)) return PICload(slot, name, flags, cacheAge, false);
  char path[PathBytes];
  if (!resolvePicture(name, path)) return 0;

  PauseHold hold;
  int32_t pw = 0, ph = 0;
  {
    BorrowedSlot zero(0);
    if (!PICload(0, path, BorrowedBlendFlags, cacheAge, true)) return 0;
    SurfRec* p = SURFget(0);
    SurfRec* t = targetRecord(slot, &zero, 0);
    uint8_t* ps = DXGLlockRec(p, 1);
    uint8_t* ts = DXGLlockRec(t, 1);
    if (!ps || !ts || t->bytesPerPixel != 4) return 0;
    pw = p->width;
    ph = p->height;
    for (int row = 0; row < ph; ++row) {
      for (int col = 0; col < pw; ++col) {
        const int64_t tx = static_cast<int64_t>(x) + col, ty = static_cast<int64_t>(y) + row;
        if (!inside(t, tx, ty)) continue;
        const uint8_t* s = pixelAt(p, ps, col, row);
        uint8_t* d = pixelAt(t, ts, static_cast<int>(tx), static_cast<int>(ty));
        const uint32_t sa = s[3], da = d[3], ia = 255 - sa;
        const uint32_t oa = 255 - ((255 - da) * ia) / 255;
        d[3] = static_cast<uint8_t>(oa);
        if (oa == 0) continue;
        const uint32_t wd = (ia * da) / oa, ws = (sa * 255) / oa;
        for (int c = 0; c < 3; ++c) d[c] = mix(d[c], s[c], wd, ws);
      }
    }
  }
  DXGLsetName(slot, "");
  if (e >= 0) {
    const int f = PICfindScenarioFile(path);
    if (f >= 0)
      logBlend(e, packPosition(x, pw), packPosition(y, ph), flags, 0, 0, ScenarioFileIds[f]);
    else
      PIClogClearNext(e);
  }
  return 1;
}

int DXGLloadSurfPair(int colourSlot, int alphaSlot, int x, int y, const char* colourName, const char* alphaName,
                     uint32_t flags, int cacheAge) {
  if (!DXGLisValid(colourSlot) || !DXGLisValid(alphaSlot)) return 0;
  PauseHold hold;
  char colourPath[PathBytes], alphaPath[PathBytes];
  int32_t cw = 0, ch = 0;
  {
    BorrowedSlot first(PrimarySlot);
    if (!resolvePicture(colourName, colourPath) || !PICload(PrimarySlot, colourPath, flags, cacheAge, true))
      return 0;
    BorrowedSlot second(BackBufferSlot);
    if (!resolvePicture(alphaName, alphaPath) || !PICload(BackBufferSlot, alphaPath, flags, cacheAge, true))
      return 0;
    SurfRec* c = SURFget(PrimarySlot);
    SurfRec* a = SURFget(BackBufferSlot);
    SurfRec* tc = targetRecord(colourSlot, &first, PrimarySlot, &second, BackBufferSlot);
    SurfRec* ta = targetRecord(alphaSlot, &first, PrimarySlot, &second, BackBufferSlot);
    uint8_t* cs = DXGLlockRec(c, 1);
    uint8_t* as = DXGLlockRec(a, 1);
    uint8_t* tcs = DXGLlockRec(tc, 1);
    uint8_t* tas = DXGLlockRec(ta, 1);
    if (!cs || !as || !tcs || !tas || tc->bytesPerPixel != 4 || ta->bytesPerPixel != 4) return 0;
    cw = c->width;
    ch = c->height;
    if (c->bytesPerPixel == 3 || c->bytesPerPixel == 4) {
      for (int row = 0; row < ch; ++row) {
        for (int col = 0; col < cw; ++col) {
          const int64_t tx = static_cast<int64_t>(x) + col, ty = static_cast<int64_t>(y) + row;
          // Only positions inside every surface involved.
          if (!inside(tc, tx, ty) || !inside(ta, tx, ty) || !inside(a, col, row)) continue;
          const uint8_t* s = pixelAt(c, cs, col, row);
          uint8_t* d = pixelAt(tc, tcs, static_cast<int>(tx), static_cast<int>(ty));
          uint8_t* dAlpha = pixelAt(ta, tas, static_cast<int>(tx), static_cast<int>(ty));
          const uint32_t sa = pixelAt(a, as, col, row)[0], da = dAlpha[0];
          const uint32_t oa = 255 - ((255 - da) * (255 - sa)) / 255;
          if (oa != da) dAlpha[0] = dAlpha[1] = dAlpha[2] = static_cast<uint8_t>(oa);
          if (oa == 0) continue;
          const uint32_t wd = ((255 - sa) * da) / oa, ws = (sa * 255) / oa;
          for (int k = 0; k < 3; ++k) d[k] = mix(d[k], s[k], wd, ws);
        }
      }
    }
  }
  DXGLsetName(colourSlot, "");
  if (!DisplayResetting) {
    const int ec = SURFrestoreEntry(colourSlot), ea = SURFrestoreEntry(alphaSlot);
    if (ec >= 0 && ea >= 0) {
      const int fc = PICfindScenarioFile(colourPath), fa = PICfindScenarioFile(alphaPath);
      if (fc >= 0 && fa >= 0)
        logBlend(ec, packPosition(x, cw), packPosition(y, ch), flags, static_cast<uint32_t>(ea), ScenarioFileIds[fa],
                 ScenarioFileIds[fc]);
      else
        PIClogClearNext(ec);
    }
  }
  return 1;
}
