// Script commands that change how a cell is drawn: position and order,
// source rectangle and tile, scale, tone, alpha, colour key, draw flags,
// surfaces, clip rectangle and the effect of extended drawing.
#include <cstring>

#include "compositor/ext_params.h"
#include "platform/display/surfaces.h"
#include "scene/cells/cell_draw.h"
#include "scene/cells/cell_tiles.h"
#include "scene/cells/cmd_support.h"
#include "scene/text/text_settings.h"
#include "scene/cells/commands.h"
#include "script/commands/handlers.h"
#include "shared/registers.h"
#include "script/vm/vm.h"
#include "shared/arith.h"

namespace {

// Honoured only by the six-value source commands, through applySrc.
constexpr int32_t Keep = INT32_MIN;  // 0x80000000: the field stays

// Fetches the cell number and up to n further integers (defaults preset).
ArgFrame* fetch(ArgFrame* frame, int32_t* cell, int32_t* v, int n) {
  SCRgetInt(frame, cell);
  for (int i = 0; i < n; ++i) SCRgetInt(frame, &v[i]);
  ArgCursor = frame->cursor;
  return frame;
}

// Divides as double, which holds any 32-bit integer exactly, and rounds once to float: 32768 /
// 65536 gives 0.5. Callers must rule out a zero denominator first.
float ratioOf(int32_t num, int32_t den) { return static_cast<float>(static_cast<double>(num) / den); }

// Compares the stored bits, so a NaN equals itself while 0.0 and -0.0 differ.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Stores a value into a field; true when it differs.
bool store(int32_t* field, int32_t v) {
  // The comparison has to come before the write, which destroys the old value.
  const bool differs = *field != v;
  *field = v;
  return differs;
}

// Carries one source change through the void pointer that SCNwaitFrames hands to applySrc. The
// four-value form leaves the two anchors in v at 0 and does not read them.
struct SrcChange {
  CellRecord* cell;
  int32_t v[6];  // x, y, width, height, anchor x, anchor y
  bool anchored;
};

// Run directly or by SCNwaitFrames. The six-value form skips each field given as Keep. The
// four-value form always stores x and y, but a width of 0 leaves both width and height: 10, 20, 0,
// 50 only moves the source to 10, 20. The cell is marked only when some field differs.
void applySrc(void* p) {
  auto* s = static_cast<SrcChange*>(p);
  CellRecord* c = s->cell;
  if (!c) return;
  bool changed = false;
  if (s->anchored) {
    int32_t* fields[6] = {&c->srcX, &c->srcY, &c->srcW, &c->srcH, &c->anchorX, &c->anchorY};
    for (int i = 0; i < 6; ++i)
      if (s->v[i] != Keep) changed |= store(fields[i], s->v[i]);
  } else {
    // The |= evaluates store every time; a short-circuiting || would skip the later writes once
    // one field had changed.
    changed |= store(&c->srcX, s->v[0]);
    changed |= store(&c->srcY, s->v[1]);
    if (s->v[2] != 0) {
      changed |= store(&c->srcW, s->v[2]);
      changed |= store(&c->srcH, s->v[3]);
    }
  }
  if (changed) SCNmark(c);
}

struct TileChange {
  int32_t cell, index;
};

// The change holds a cell number, not a pointer, so the cell is looked up when the change is
// applied, and one that is gone by then is passed over.
void applyTile(void* p) {
  auto* t = static_cast<TileChange*>(p);
  if (SCNcell(t->cell)) DXGLapplyCellRect(t->cell, t->index, -1);
}

// The common body of CSrc, CSrcA, CSrcC and CSrcAC. The A forms read a wait between the cell
// number and the source values; the C forms read six values instead of four.
void srcCommand(ArgFrame* frame, bool withWait, bool anchored) {
  int32_t cell = -1, wait = 0;
  SrcChange s{};
  SCRgetInt(frame, &cell);
  if (withWait) SCRgetInt(frame, &wait);
  for (int i = 0; i < (anchored ? 6 : 4); ++i) SCRgetInt(frame, &s.v[i]);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  s.cell = SCNcell(cell);
  s.anchored = anchored;
  if (!withWait) return applySrc(&s);
  // A negative wait only clears the running task's wait counter; the source values are read but
  // dropped.
  if (wait < 0) {
    if (CellRecord* task = SCNrunningTask()) task->waitCounter = 0;
    return;
  }
  SCNwaitFrames(wait, applySrc, &s);
}

}  // namespace

void EXEChangeZ(ArgFrame* frame) {
  int32_t cell = -1, z = 0;
  fetch(frame, &cell, &z, 1);
  if (SCRreplayGuard()) return;
  if (CellRecord* c = SCNcell(cell)) c->z = z;
}

void EXECUpdate(ArgFrame* frame) {
  int32_t cell = -1;
  fetch(frame, &cell, nullptr, 0);
  if (SCRreplayGuard()) return;
  if (CellRecord* c = SCNcell(cell)) SCNmark(c);
}

// The second value picks the operation. With flags 5 and value 4, code 0 gives 4, code 1 gives 5,
// code 2 gives 1 and code 3 gives 4. Code 255 changes nothing and writes the flags to the register
// numbered by the first value.
void EXECDrawMode(ArgFrame* frame) {
  int32_t cell = -1, v[2] = {0, 0};
  fetch(frame, &cell, v, 2);
  if (SCRreplayGuard()) return;
  CellRecord* c = SCNcell(cell);
  if (!c) return;
  if (c->shown > 0) SCNmark(c);
  const uint32_t value = static_cast<uint32_t>(v[0]);
  switch (v[1]) {
    case 0: c->drawFlags = value; break;
    case 1: c->drawFlags |= value; break;
    case 2: c->drawFlags &= ~value; break;
    case 3: c->drawFlags &= value; break;
    case 255:
      if (v[0] >= 0) REGset(v[0], static_cast<int32_t>(c->drawFlags));
      break;
    default: break;
  }
}

void EXECPos(ArgFrame* frame) {
  int32_t cell = -1;
  SCRgetInt(frame, &cell);
  // The cell is looked up before the other arguments are read, because its present values serve as
  // their defaults. They are read even without a cell, so that ArgCursor ends behind them.
  CellRecord* c = SCNcell(cell);
  int32_t v[6] = {0, 0, 0, 0, 0, 0};
  if (c) {
    v[0] = c->x;
    v[1] = c->y;
    v[2] = c->z;
    v[3] = c->order;
  }
  for (int32_t& x : v) SCRgetInt(frame, &x);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard() || !c) return;
  // The ratio changes only when numerator and denominator are both non-zero.
  const float ratio = v[4] != 0 && v[5] != 0 ? ratioOf(v[4], v[5]) : c->ratio;
  if (v[0] == c->x && v[1] == c->y && v[2] == c->z && v[3] == c->order && sameBits(ratio, c->ratio)) return;
  // Marked while the record still holds the old position; a cell that is not shown is moved
  // without a mark.
  if (c->shown > 0) SCNmark(c);
  c->x = v[0];
  c->y = v[1];
  c->z = v[2];
  c->order = v[3];
  c->ratio = ratio;
}

// Unlike CPos, the defaults are 0: an omitted coordinate moves the cell to 0 on that axis.
void EXECPosZ(ArgFrame* frame) {
  int32_t cell = -1, v[3] = {0, 0, 0};
  fetch(frame, &cell, v, 3);
  if (SCRreplayGuard()) return;
  CellRecord* c = SCNcell(cell);
  if (!c || (v[0] == c->x && v[1] == c->y && v[2] == c->z)) return;
  if (c->shown != 0) SCNmark(c);
  c->x = v[0];
  c->y = v[1];
  c->z = v[2];
}

// Mask bits 0-3 set x, y, z and order, and bits 4-7 add to them. Mask 0x21 sets x and adds to y.
// As with CPos, the present values are the defaults.
void EXECPosM(ArgFrame* frame) {
  int32_t cell = -1;
  SCRgetInt(frame, &cell);
  CellRecord* c = SCNcell(cell);
  int32_t v[7] = {0, 0, 0, 0, 0, 0, 0};  // mask, x, y, z, order, numerator, denominator
  if (c) {
    v[1] = c->x;
    v[2] = c->y;
    v[3] = c->z;
    v[4] = c->order;
  }
  for (int32_t& x : v) SCRgetInt(frame, &x);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard() || !c) return;
  if (c->shown > 0) SCNmark(c);
  const uint32_t m = static_cast<uint32_t>(v[0]);
  int32_t* fields[4] = {&c->x, &c->y, &c->z, &c->order};
  for (int i = 0; i < 4; ++i)
    if (m & (1u << i)) *fields[i] = v[1 + i];
  // Adding comes after setting, so a field with both bits gets the value twice: mask 0x11 with x 5
  // leaves x at 10.
  for (int i = 0; i < 4; ++i)
    if (m & (0x10u << i)) *fields[i] = ARIadd(*fields[i], v[1 + i]);
  // The ratio does not depend on the mask.
  if (v[5] != 0 && v[6] != 0) c->ratio = ratioOf(v[5], v[6]);
}

void EXECDrawSurf(ArgFrame* frame) {
  int32_t cell = -1, surface = 0;
  fetch(frame, &cell, &surface, 1);
  if (SCRreplayGuard()) return;
  CellRecord* c = SCNcell(cell);
  // An out-of-range slot is ignored, and setting the same surface again leaves the cell unmarked.
  if (c && SURFslotInRange(surface) && c->dstSurface != surface) {
    c->dstSurface = surface;
    SCNmark(c);
  }
}

void EXECSurf(ArgFrame* frame) {
  int32_t cell = -1, surface = 0;
  fetch(frame, &cell, &surface, 1);
  if (SCRreplayGuard()) return;
  CellRecord* c = SCNcell(cell);
  if (c && SURFslotInRange(surface) && c->srcSurface != surface) {
    c->srcSurface = surface;
    SCNmark(c);
  }
}

void EXECSrc(ArgFrame* frame) { srcCommand(frame, false, false); }
void EXECSrcA(ArgFrame* frame) { srcCommand(frame, true, false); }
void EXECSrcC(ArgFrame* frame) { srcCommand(frame, false, true); }
void EXECSrcAC(ArgFrame* frame) { srcCommand(frame, true, true); }

void EXECCell(ArgFrame* frame) {
  int32_t cell = -1, v[2] = {0, -1};
  fetch(frame, &cell, v, 2);
  if (SCRreplayGuard()) return;
  if (SCNcell(cell)) DXGLapplyCellRect(cell, v[0], v[1]);
}

void EXECCellA(ArgFrame* frame) {
  TileChange t{-1, 0};
  int32_t wait = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(frame, &t.cell), &t.index), &wait);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  SCNwaitFrames(wait, applyTile, &t);
}

// With the default denominator the factor counts in 65536ths, so 98304 is a zoom of 1.5 on all
// three axes. A zero denominator leaves the cell alone.
void EXECReduct(ArgFrame* frame) {
  int32_t cell = -1, v[2] = {0, 65536};
  fetch(frame, &cell, v, 2);
  if (SCRreplayGuard()) return;
  CellRecord* c = SCNcell(cell);
  if (!c || v[1] == 0) return;
  c->zoomX = c->zoomY = c->zoomZ = ratioOf(v[0], v[1]);
  SCNmark(c);
}

void EXECReductXY(ArgFrame* frame) {
  int32_t cell = -1;
  SCRgetInt(frame, &cell);
  CellRecord* c = SCNcell(cell);
  int32_t v[4] = {0, 0, 0, 65536};
  // Presets the present zooms in 65536ths, so 1.5 becomes 98304. An omitted factor therefore keeps
  // its zoom only while the denominator is 65536 too.
  if (c) {
    v[0] = ARIftoi(static_cast<double>(c->zoomX) * 65536.0);
    v[1] = ARIftoi(static_cast<double>(c->zoomY) * 65536.0);
    v[2] = ARIftoi(static_cast<double>(c->zoomZ) * 65536.0);
  }
  for (int32_t& x : v) SCRgetInt(frame, &x);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard() || !c || v[3] == 0) return;
  c->zoomX = ratioOf(v[0], v[3]);
  c->zoomY = ratioOf(v[1], v[3]);
  c->zoomZ = ratioOf(v[2], v[3]);
  SCNmark(c);
}

void EXECTone(ArgFrame* frame) {
  int32_t cell = -1, level = 0;
  fetch(frame, &cell, &level, 1);
  if (SCRreplayGuard()) return;
  CellRecord* c = SCNcell(cell);
  if (!c) return;
  // Levels above 255 count back down towards white: 256 becomes tone 255, 300 becomes 211 and 511
  // becomes 0, each with colour 0xFFFFFF. Levels up to 255 are stored as they are, with black.
  if (level > 255) {
    c->tone = ARIsub(511, level);
    c->toneColour = 0xFFFFFF;
  } else {
    c->tone = level;
    c->toneColour = 0;
  }
  SCNmark(c);
}

// Stores level and colour unchanged; the folding of levels above 255 belongs to CTone alone.
void EXECToneC(ArgFrame* frame) {
  int32_t cell = -1, v[2] = {0, 255};
  fetch(frame, &cell, v, 2);
  if (SCRreplayGuard()) return;
  CellRecord* c = SCNcell(cell);
  if (!c) return;
  c->toneColour = static_cast<uint32_t>(v[0]);
  c->tone = v[1];
  SCNmark(c);
}

void EXECMove(ArgFrame* frame) {
  int32_t cell = -1, v[2] = {0, 0};
  fetch(frame, &cell, v, 2);
  if (SCRreplayGuard()) return;
  CellRecord* c = SCNcell(cell);
  if (!c || (v[0] == 0 && v[1] == 0)) return;
  if (c->shown != 0) SCNmark(c);
  c->x = ARIadd(c->x, v[0]);
  c->y = ARIadd(c->y, v[1]);
}

void EXECAlpha(ArgFrame* frame) {
  int32_t cell = -1, alpha = 0;
  fetch(frame, &cell, &alpha, 1);
  if (SCRreplayGuard()) return;
  CellRecord* c = SCNcell(cell);
  if (!c) return;
  c->alpha = alpha;
  c->alphaMode = 1;
  SCNmark(c);
}

void EXECAlphaM(ArgFrame* frame) {
  int32_t cell = -1, v[2] = {0, 0};
  fetch(frame, &cell, v, 2);
  if (SCRreplayGuard()) return;
  CellRecord* c = SCNcell(cell);
  if (!c) return;
  // Any mode outside 1-3 ignores the given alpha and restores the values a new cell starts with,
  // 256 and mode 0.
  if (v[1] >= 1 && v[1] <= 3) {
    c->alpha = v[0];
    c->alphaMode = v[1];
  } else {
    c->alpha = 256;
    c->alphaMode = 0;
  }
  SCNmark(c);
}

void EXECCKey(ArgFrame* frame) {
  int32_t cell = -1, key = 0xFFFFFF;
  fetch(frame, &cell, &key, 1);
  if (SCRreplayGuard()) return;
  if (CellRecord* c = SCNcell(cell)) c->colourKey = static_cast<uint32_t>(key);
}

void EXECClip(ArgFrame* frame) {
  int32_t cell = -1, v[4] = {0, 0, 0, 0};
  fetch(frame, &cell, v, 4);
  if (SCRreplayGuard()) return;
  if (SCNcell(cell)) CELLsetClip(cell, Rect{v[0], v[1], v[2], v[3]});
}

// Scales the source offset about the given point by 2, or by 1 when ActiveTextSmoothOff is set,
// while width and height double either way. With srcX 110 and point 100, factor 2 gives (110 -
// 100) * 2 + 100 = 120.
void EXECAdjMsg(ArgFrame* frame) {
  int32_t cell = -1, v[2] = {0, 0};
  fetch(frame, &cell, v, 2);
  if (SCRreplayGuard()) return;
  CellRecord* c = SCNcell(cell);
  if (!c) return;
  const int32_t f = ActiveTextSmoothOff != 0 ? 1 : 2;
  c->srcX = ARIadd(ARImul(ARIsub(c->srcX, v[0]), f), v[0]);
  c->srcY = ARIadd(ARImul(ARIsub(c->srcY, v[1]), f), v[1]);
  c->srcW = ARImul(c->srcW, 2);
  c->srcH = ARImul(c->srcH, 2);
}

void EXECRedraw(ArgFrame* frame) { ArgCursor = frame->count; }

void EXECExtDraw(ArgFrame* frame) {
  int32_t cell = -1, number = 0;
  fetch(frame, &cell, &number, 1);
  if (SCRreplayGuard()) return;
  // Only the table's kernels can be chosen: -1 off, 0-47 an effect.
  if (number < -1 || number > 47) return;
  CellRecord* c = SCNcell(cell);
  if (number != -1) {
    if (!c) return;
    c->effectRecord = DRAWallocExtParams(cell);
    // Stored one higher than the script's number, so that 0 can stand for no effect: effect 0
    // becomes kind 1 and 47 becomes 48.
    c->effectKind = number + 1;
  } else if (c) {
    DRAWfreeExtParams(c->effectRecord);
    c->effectRecord = 0;
    c->effectKind = 0;
  } else {
    // Switching off with a number that is no cell sweeps the parameter records instead; there is
    // no cell to mark.
    DRAWsweepExtParams();
    return;
  }
  SCNmark(c);
}

void EXECExtPrm(ArgFrame* frame) {
  int32_t cell = -1, v[3] = {0, 0, 0};  // parameter, value, code
  fetch(frame, &cell, v, 3);
  if (SCRreplayGuard()) return;
  CellRecord* c = SCNcell(cell);
  if (!c) return;
  // Code 255 reads: the second value is then the register for the result, and the cell is not
  // marked.
  if (v[2] == 255) {
    if (v[1] >= 0) REGset(v[1], DRAWsetExtParam(c->effectRecord, v[0], 0, 255));
    return;
  }
  DRAWsetExtParam(c->effectRecord, v[0], v[1], v[2]);
  SCNmark(c);
}
