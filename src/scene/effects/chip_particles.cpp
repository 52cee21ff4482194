// What a chip does each frame: spawning with its start shape, the
// integrator, the camera follow, the projection onto its cells and the three
// particle types. Sums of fields wrap at 32 bits; products are 64-bit.
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "compositor/ext_params.h"
#include "platform/display/camera.h"
#include "platform/display/surfaces.h"
#include "scene/cells/cell_tiles.h"
#include "scene/effects/chips.h"
#include "script/vm/random.h"
#include "shared/arith.h"
#include "shared/maths.h"

namespace {

inline int32_t numberOf(const ChipRecord* r) { return static_cast<int32_t>(r - ChipTable.records); }

inline int32_t draw(int32_t n) { return static_cast<int32_t>(RNDfast(static_cast<uint32_t>(n))); }
inline int32_t jitter(int32_t n) { return n ? draw(n) : 0; }
inline uint32_t magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

constexpr int MaxSpawnNesting = 16;

// The emitter a particle reads push, drift and offset from; zeros for a
// parent outside the table (a free record reads zeros anyway).
const ChipRecord& parentOf(const ChipRecord* r) {
  static const ChipRecord none{};
  const int32_t p = r->f[1];
  return CHIPvalid(p) ? ChipTable.records[p] : none;
}

// A cell that chips may drive: 0-1499, never the main task.
CellRecord* chipCell(int32_t cell) { return cell >= 0 && cell < ChipCellLimit ? CellTable[cell] : nullptr; }

// R multiplied by the cosines and sines that the flag bits choose.
int32_t circular(uint32_t flags, int32_t radius, int32_t a, int32_t b, int32_t c) {
  if ((flags & 0xFC) == 0) return 0;
  int64_t v = radius;
  if (flags & 0x04) v = v * MTHcos(a) >> 16;
  if (flags & 0x08) v = v * MTHsin(a) >> 16;
  if (flags & 0x10) v = v * MTHcos(b) >> 16;
  if (flags & 0x20) v = v * MTHsin(b) >> 16;
  if (flags & 0x40) v = v * MTHcos(c) >> 16;
  if (flags & 0x80) v = v * MTHsin(c) >> 16;
  return static_cast<int32_t>(v);
}

inline uint32_t flagByte(int32_t word, int axis) { return (static_cast<uint32_t>(word) >> (8 * axis)) & 0xFF; }

void hideInChipMode(CellRecord* c) {
  if (!c || ChipTable.mode != 1) return;
  if (c->showDepth >= 0 && c->showDepth < 3) c->showStack[c->showDepth++] = c->shown;
  c->shown = 0;
}

void worldFromPosition(int32_t* f) {
  f[39] = f[43];
  f[40] = f[44];
  f[41] = f[45];
}

// Takes the particle's cell from its emitter's range: fields 10 and 11 the
// cell, 13 the end of the cells it keeps.
CellRecord* takeCell(ChipRecord* p) {
  const int32_t c = CHIPnextCell(p->f[1]);
  p->f[10] = p->f[11] = c;
  p->f[13] = ARIadd(c, p->f[12]);
  return c < 0 ? nullptr : chipCell(c);
}

// The particle picture: tile field 96 of surface field 95, or the whole
// surface anchored at its centre when it has no tile table.
void applyPicture(CellRecord* cell, const int32_t* f) {
  cell->srcSurface = f[95];
  const SurfRec* s = SURFget(f[95]);
  if (!s) return;
  if (s->tiles) {
    DXGLapplyCellRect(f[10], f[96], -1);
    return;
  }
  cell->srcX = cell->srcY = 0;
  cell->srcW = s->width;
  cell->srcH = s->height;
  cell->anchorX = s->width / 2;
  cell->anchorY = s->height / 2;
}

// A picture particle's cell: taken from the emitter's range, showing the
// particle picture, drawn with the picture's own alpha.
CellRecord* takePictureCell(ChipRecord* p) {
  CellRecord* c = takeCell(p);
  if (!c) return nullptr;
  applyPicture(c, p->f);
  c->alphaMode = 2;
  c->alpha = 255;
  return c;
}

int32_t lineParam(int32_t record, int n) { return DRAWsetExtParam(record, n, 0, 255); }

// Positive world coordinates and box tests.
bool insideWorld(const int32_t* f) {
  return f[43] >= f[26] && f[43] <= f[27] && f[44] >= f[28] && f[44] <= f[29] && f[45] >= f[30] && f[45] <= f[31];
}

// The box test that ends every particle step.
int finishStep(ChipRecord* p) {
  const int32_t* f = p->f;
  if (!insideWorld(f)) {
    CHIPdelete(numberOf(p));
    return 0;
  }
  if (CellRecord* c = chipCell(f[10])) {
    if (c->x < f[22] || c->x > f[23] || c->y < f[24] || c->y > f[25]) c->shown = 0;
    hideInChipMode(c);
  }
  return 1;
}

// The particle's cell, or null after deleting a particle whose cell is gone.
CellRecord* liveCell(ChipRecord* p) {
  CellRecord* c = chipCell(p->f[10]);
  if (!c) CHIPdelete(numberOf(p));
  return c;
}

void maybeTurn(int32_t* f) {
  if (draw(100) == 0) f[61] = draw(65536);
}

}  // namespace

int CHIPspawn(ChipRecord* emitter) {
  const int32_t n = CHIPalloc(numberOf(emitter));
  if (!n) return 0;
  ChipRecord& p = ChipTable.records[n];
  p = *emitter;
  int32_t* f = p.f;
  f[0] = n;
  const int32_t rx = ARIadd(f[33], draw(ARIsub(f[36], f[33])));
  const int32_t ry = ARIadd(f[34], draw(ARIsub(f[37], f[34])));
  const int32_t rz = ARIadd(f[35], draw(ARIsub(f[38], f[35])));
  const int32_t a = draw(65536), b = draw(65536);
  const int32_t shape = f[32];
  int64_t x = rx, y = ry, z = rz;
  if (shape == 0x111) {
    x = ((int64_t{MTHcos(a)} * rx >> 16) * MTHcos(b)) >> 16;
    y = int64_t{MTHsin(a)} * ry >> 16;
    z = int64_t{MTHsin(b)} * rz >> 16;
  } else if ((shape & 0xFF) == 0x11) {
    x = int64_t{MTHcos(a)} * rx >> 16;
    y = int64_t{MTHsin(a)} * ry >> 16;
  } else if ((shape & 0xFF0) == 0x110) {
    y = int64_t{MTHcos(a)} * ry >> 16;
    z = int64_t{MTHsin(a)} * rz >> 16;
  } else if ((shape & 0xF0F) == 0x101) {
    z = int64_t{MTHcos(a)} * rz >> 16;
    x = int64_t{MTHsin(a)} * rx >> 16;
  }
  f[43] = static_cast<int32_t>(x);
  f[44] = static_cast<int32_t>(y);
  f[45] = static_cast<int32_t>(z);
  // Particle type 1 spawns again from the new particle; the chain is cut
  // short so that a script's field cannot exhaust the stack.
  static int nesting = 0;
  int ok = 0;
  if (nesting < MaxSpawnNesting) {
    ++nesting;
    ok = CHIPrunSpawnEntry(f[7], &p);
    --nesting;
  }
  if (!ok) {
    // The particle may have stepped on itself through kind 1: delete by number.
    if (CHIPlive(n) && !CHIPisEmitter(n)) CHIPdelete(n);
    return 0;
  }
  return 1;
}

void CHIPstep(ChipRecord* particle) {
  int32_t* f = particle->f;
  const ChipRecord& parent = parentOf(particle);
  const int32_t* e = parent.f;
  f[62] = ARIadd(f[62], ARIadd(f[82], jitter(f[89])));
  for (int i = 0; i < 3; ++i) {
    f[56 + i] = ARIadd(f[56 + i], ARIadd(ARIadd(f[76 + i], jitter(f[83 + i])), e[90 + i]));
    f[59 + i] = ARIadd(f[59 + i], ARIadd(f[79 + i], jitter(f[86 + i])));
    f[56 + i] = ARIadd(f[56 + i], circular(flagByte(f[75], i), f[82], f[79], f[80], f[81]));
  }
  f[49] = ARIadd(f[49], ARIadd(f[62], jitter(f[69])));
  for (int i = 0; i < 3; ++i) {
    f[43 + i] = ARIadd(f[43 + i], ARIadd(ARIadd(f[56 + i], jitter(f[63 + i])), e[70 + i]));
    f[46 + i] = ARIadd(f[46 + i], ARIadd(f[59 + i], jitter(f[66 + i])));
    f[43 + i] = ARIadd(f[43 + i], circular(flagByte(f[55], i), f[62], f[59], f[60], f[61]));
  }
  for (int i = 0; i < 3; ++i)
    f[39 + i] = ARIadd(ARIadd(f[43 + i], e[50 + i]), circular(flagByte(f[42], i), f[49], f[46], f[47], f[48]));
}

int32_t CHIPtransform(ChipRecord* emitter) {
  const int32_t* f = emitter->f;
  const int64_t ca = MTHcos(f[46]), sa = MTHsin(f[46]), cb = MTHcos(f[47]), sb = MTHsin(f[47]);
  const int64_t r = f[49];
  // cos x sin x r reaches 2^63 for r = -2^31: multiply the radius last in 128 bits.
  const auto term = [r](int64_t u, int64_t v) { return static_cast<int64_t>((static_cast<__int128>(u * v) * r) >> 32); };
  const float target[3] = {static_cast<float>((f[43] + term(ca, sb)) / 256),
                           static_cast<float>((f[44] + (r * sa >> 16)) / 256),
                           static_cast<float>((f[45] + term(ca, cb)) / 256)};
  constexpr float toRadians = 6.2831853f / 65536.0f;
  const float angles[3] = {static_cast<float>(f[46]) * toRadians, static_cast<float>(f[47]) * toRadians,
                           static_cast<float>(f[48]) * toRadians};
  DXGLsetCamera(target, static_cast<float>(f[49]) / 256.0f, angles);
  return 1;
}

int32_t CHIPproject(ChipRecord* record) {
  const int32_t* f = record->f;
  // The view matrix is the identity: V = P.
  const float v[4] = {static_cast<float>(f[39]) / 256.0f, static_cast<float>(f[40]) / 256.0f,
                      static_cast<float>(f[41]) / 256.0f, 1.0f};
  float q[4], u[4];
  CAMtransformNormalize(q, v, &ViewMatrices.projection);
  const float side[4] = {1.0f, 0.0f, v[2], 1.0f};
  CAMtransformNormalize(u, side, &ViewMatrices.projection);
  const float kx = ViewParams.pixelScaleX, ky = ViewParams.pixelScaleY;
  const float ox = static_cast<float>(ViewportOrigin[0]), oy = static_cast<float>(ViewportOrigin[1]);
  const float sx = q[0] * kx * 800.0f + ox, sy = q[1] * ky * 600.0f + oy;
  const float zoom = (u[0] * kx * 800.0f + ox) * static_cast<float>(f[101]) / 52428800.0f;
  const bool inRange = q[2] >= -1.0f && q[2] <= 1.0f;
  int32_t order = f[15];
  if (q[2] >= 0.0f)
    order = ARIadd(f[15], ARIftoi(static_cast<double>(int64_t{f[18]} - f[15]) * q[2]));
  else
    order = ARIsub(f[15], ARIftoi(static_cast<double>(int64_t{f[21]} - f[15]) * q[2]));
  int32_t depth = INT32_MIN;
  const int32_t lo = f[11] < 0 ? 0 : f[11];
  const int32_t hi = f[13] > ChipCellLimit ? ChipCellLimit : f[13];
  for (int32_t n = lo; n < hi; ++n) {
    CellRecord* c = CellTable[n];
    if (!c) continue;
    if (depth == INT32_MIN) depth = ARIftoi(static_cast<double>(q[2]) * 65536.0);
    if (inRange) {
      c->x = ARIftoi(static_cast<double>(sx + 400.0f));
      c->y = ARIftoi(static_cast<double>(sy + 300.0f));
      c->order = order;
      c->zoomX = c->zoomY = zoom;
      c->shown = 1;
    } else {
      c->shown = 0;
    }
    c->changed = 1;
    hideInChipMode(c);
  }
  return depth;
}

int CHIPinitSprite(ChipRecord* p) {
  CellRecord* c = takePictureCell(p);
  if (!c) return 0;
  int32_t* f = p->f;
  f[48] = draw(65536);
  worldFromPosition(f);
  const int32_t depth = CHIPproject(p);
  CHIPdepthFade(c, depth);
  hideInChipMode(c);
  return 1;
}

int CHIPinitStreak(ChipRecord* p) {
  CellRecord* c = takeCell(p);
  if (!c) return 0;
  int32_t* f = p->f;
  c->alphaMode = 0;
  c->alpha = 255;
  const int32_t rec = DRAWallocExtParams(f[10]);
  c->effectRecord = rec;
  c->effectKind = 7;  // the textured line
  DRAWsetExtParam(rec, 1, 0xFFFFF, 0);
  DRAWsetExtParam(rec, 6, 1, 0);
  DRAWsetExtParam(rec, 7, 0, 0);
  DRAWsetExtParam(rec, 8, 0, 0);
  f[48] = draw(65536);
  const uint32_t s = magnitude(f[57]);
  f[56] = static_cast<int32_t>((int64_t{RNDfast(s) >> 3} * MTHcos(f[48])) >> 16);
  f[58] = static_cast<int32_t>((int64_t{RNDfast(s) >> 3} * MTHsin(f[48])) >> 16);
  worldFromPosition(f);
  CHIPproject(p);
  for (int n : {2, 4, 9, 11, 13}) DRAWsetExtParam(rec, n, c->x, 0);
  for (int n : {3, 5, 10, 12, 14}) DRAWsetExtParam(rec, n, c->y, 0);
  return 1;
}

int CHIPinitScatter(ChipRecord* p) {
  CellRecord* c = takePictureCell(p);
  if (!c) return 0;
  int32_t* f = p->f;
  f[48] = draw(65536);
  const uint32_t s = magnitude(f[57]);
  f[56] = static_cast<int32_t>((int64_t{RNDfast(s)} * MTHcos(f[48]) * 2) >> 16);
  f[58] = static_cast<int32_t>((int64_t{RNDfast(s)} * MTHsin(f[48]) * 2) >> 16);
  f[48] = draw(65536);
  f[100] = draw(65536);
  worldFromPosition(f);
  CHIPproject(p);
  return 1;
}

int CHIPstepEmitter(ChipRecord* emitter) { return CHIPtransform(emitter); }

int CHIPstepSprite(ChipRecord* p) {
  CellRecord* c = liveCell(p);
  if (!c) return 0;
  CHIPstep(p);
  maybeTurn(p->f);
  CHIPdepthFade(c, CHIPproject(p));
  hideInChipMode(c);
  return finishStep(p);
}

int CHIPstepStreak(ChipRecord* p) {
  CellRecord* c = liveCell(p);
  if (!c) return 0;
  CHIPstep(p);
  CHIPproject(p);
  const int32_t rec = c->effectRecord;
  const int moves[4][2] = {{2, 9}, {9, 11}, {11, 13}, {13, 4}};
  for (const auto& m : moves) {
    DRAWsetExtParam(rec, m[0], lineParam(rec, m[1]), 0);
    DRAWsetExtParam(rec, m[0] + 1, lineParam(rec, m[1] + 1), 0);
  }
  DRAWsetExtParam(rec, 4, c->x, 0);
  DRAWsetExtParam(rec, 5, c->y, 0);
  return finishStep(p);
}

int CHIPstepScatter(ChipRecord* p) {
  CellRecord* c = liveCell(p);
  if (!c) return 0;
  CHIPstep(p);
  maybeTurn(p->f);
  CHIPproject(p);
  p->f[100] = ARIadd(p->f[100], draw(512));
  c->alpha = 127 + (MTHsin(p->f[100]) >> 9);
  return finishStep(p);
}
