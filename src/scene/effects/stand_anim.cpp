// STANDupdate: one frame of every running stand-animation slot. A slot's
// target is looked up by number each frame, so a deleted cell makes the
// slot wait rather than write through a freed record, and a restored slot
// runs on the target its own binding names.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/display/picture_load.h"
#include "platform/display/surfaces.h"
#include "platform/input/input.h"
#include "scene/cells/composition.h"
#include "scene/effects/filters.h"
#include "scene/effects/snapshots.h"
#include "scene/stand/stand.h"
#include "script/vm/vm.h"
#include "shared/arith.h"
#include "shared/calllog.h"
#include "shared/maths.h"
#include "shared/play_mode.h"
#include "shared/registers.h"

namespace {

// Advances stand-animation slots by one frame. STANDupdate calls runSlot for each slot in its
// range, again and again while the slot moves on to a next step. runSlot finds the target's memory
// and the current key, then hands over to runOneShot for loads, blends, filters and goals, or to
// runTimed for moves and fades. Both report back through slotFlags, where StandDone makes runSlot
// go to the next step or stop the slot. A goal is left in currentValues by one step and read from
// there by a later OpMoveGoal step.
constexpr int32_t ScreenW = 800, ScreenH = 600;
constexpr int FadeSurface = 993, FadeCell = 1493;
constexpr uint32_t OpLoad = 0x2000, OpBlend = 0x2001, OpFilter = 0x100f, OpSetGoal = 0x2010, OpMoveCentre = 0x1010,
                   OpMoveGoal = 0x2011, OpFade = 0x1020;

// The words of a target, by their place in a cell record.
enum Word : int {
  // The numbers count 4-byte words, so Alpha lies at byte 116. They have to follow the layout of
  // the cell record; moving a field there without changing them here would write into the wrong
  // field.
  Surface = 3, X = 6, Y = 7, Z = 8, Order = 9, SrcX = 11, SrcY = 12, SrcW = 13, SrcH = 14, AnchorX = 15,
  AnchorY = 16, ZoomX = 17, ZoomY = 18, Shown = 23, Changed = 24, Alpha = 29, Work0 = 33, Work1 = 34
};
constexpr int TargetWords = 35;  // the highest word written, plus one
// The last start index from which all 35 words still lie inside the register file.
constexpr int32_t LastRegisterTarget = RegisterCount - TargetWords;
constexpr int32_t LastCellTarget = MainTaskId - 1;

// A target's bytes for this frame, read and written word by word.
struct Target {
  // Null means there is no target.
  unsigned char* base = nullptr;
  int32_t get(int w) const {
    int32_t v;
    // The memory belongs to objects of other types, so words are copied instead of being read
    // through a cast pointer.
    std::memcpy(&v, base + 4 * w, 4);
    return v;
  }
  void set(int w, int32_t v) const { std::memcpy(base + 4 * w, &v, 4); }
  float getF(int w) const { return std::bit_cast<float>(get(w)); }
  void setF(int w, float v) const { set(w, std::bit_cast<int32_t>(v)); }
};

Target targetOf(int32_t kind, int32_t index) {
  Target t;
  if (kind == 0) {
    if (index >= 0 && index <= LastRegisterTarget) t.base = reinterpret_cast<unsigned char*>(&RegisterFile[index]);
  } else if ((kind == 0x10 || kind == 0x11) && index >= 0 && index <= LastCellTarget) {
    // Kind 0x11 means the local registers with the cell's number, and these count as a target only
    // while the cell exists.
    if (CellRecord* c = CELLget(index))
      t.base = kind == 0x10 ? reinterpret_cast<unsigned char*>(c)
                            : reinterpret_cast<unsigned char*>(LocalRegisters[index]);
  }
  return t;
}

void resolve(int i) {
  const StandSlot& s = StandSlotTable[i];
  // Kind -1 matches no target, yet the record is marked valid. A slot whose target is missing at
  // this moment therefore waits until it is resolved again, whereas one whose cell is deleted
  // later goes on once that number exists again.
  StandSlotStateRec r{-1, 0, 1};
  if (s.binding >= 0 && s.binding < StandBindingCount) {
    const StandBinding& b = StandBindingTable[s.binding];
    if (targetOf(b.kind, b.index).base) r = {b.kind, b.index, 1};
  }
  StandSlotState[i] = r;
}

bool isFade(const StandKey& k) { return k.opcode == OpFade; }

// Surfaces a keyframe may load into or draw on: not the display's own.
bool pictureSurface(int32_t s) { return SURFslotInRange(s) && !(s >= 1000 && s <= 1005); }

// 1203 becomes "ch01203". The longest int needs 14 bytes with the prefix and the terminator, so
// the name is never cut.
void pictureName(char (&name)[16], int32_t p) { std::snprintf(name, sizeof name, "ch%05d", p); }

void loadPicture(const Target& t, const int32_t* a) {
  const int32_t p = a[2], slot = t.get(Surface);
  char name[16];
  pictureName(name, p);
  const SurfRec* r = nullptr;
  // A number below 1000, a slot not open to pictures and a failed load all end the same way: the
  // target is hidden.
  if (ARIdiv(p, 1000) >= 1 && pictureSurface(slot) && DXGLloadSurf(slot, name, 1, a[3])) r = SURFget(slot);
  if (!r) {
    t.set(Shown, 0);
    t.set(Changed, 1);
    return;
  }
  t.set(SrcX, 0);
  t.set(SrcY, 0);
  t.set(SrcW, r->width);
  t.set(SrcH, r->height);
  int32_t row[16];
  if (StandHooks.characterRow && StandHooks.characterRow(a[0], p / 1000, row)) {
    // The row holds four groups of four values. With p = 12375 the last two digits, 75, add 2, and
    // a depth below a[0] adds 1, so g = 3 selects row[12] to row[15].
    const int g = (t.get(Z) < a[0] ? 1 : 0) + (p % 100 >= 50 ? 2 : 0);
    t.set(AnchorX, row[4 * g]);
    t.set(AnchorY, row[4 * g + 1]);
    // Work0 and Work1 hold the centre of projection that runTimed later uses for OpMoveGoal.
    t.set(Work0, row[4 * g + 2]);
    t.set(Work1, row[4 * g + 3]);
  } else {
    t.set(AnchorX, r->width / 2);
    t.set(AnchorY, r->height / 2);
    t.set(Work0, ScreenW / 2);
    t.set(Work1, ScreenH / 2);
  }
  t.set(Shown, 1);
  t.set(Changed, 1);
}

void blendPicture(const Target& t, const int32_t* a) {
  const int32_t p = a[0], slot = t.get(Surface);
  if (ARIdiv(p, 1000) <= 0) return;
  int32_t x = 0, y = 0;
  // A hook that fails may have written to x and y already, so both go back to 0.
  if (StandHooks.blendOrigin && !StandHooks.blendOrigin(p, &x, &y)) x = y = 0;
  char name[16];
  pictureName(name, p);
  if (pictureSurface(slot)) DXGLloadSurfBlend(slot, x, y, name, 1, static_cast<int>(0xFF00FF00u), a[1], 0);
  t.set(Changed, 1);
}

void filterPicture(const Target& t, const int32_t* a) {
  int32_t v[12];
  for (int i = 0; i < 4; ++i) {
    // Each word carries one curve parameter for all three curves, curve 0 in the highest of the
    // three bytes. 0x00FF8080 as the first word sets the pivots 255, 128 and 128.
    const uint32_t w = static_cast<uint32_t>(a[2 + i]);
    v[i] = static_cast<int32_t>((w >> 16) & 0xFF);
    v[4 + i] = static_cast<int32_t>((w >> 8) & 0xFF);
    v[8 + i] = static_cast<int32_t>(w & 0xFF);
  }
  const int32_t slot = t.get(Surface);
  if (pictureSurface(slot)) DRAWcolFilter(slot, slot, a[0], a[1], v);
  t.set(Changed, 1);
}

// The start of a perspective move: the target's position projected back by
// f about the centre (cx, cy), its depth and order, and its zooms times its
// depth over f. An f of 0 captures zeros.
void captureMove(StandSlot& s, const Target& t, int32_t f, int32_t cx, int32_t cy) {
  int32_t* v = s.startValues;
  const int32_t z = t.get(Z);
  // This is the inverse of applyMove. With X = 500, centre 400, depth 200 and f = 100 it stores
  // 200; projecting that at depth 400 gives 200 * 100 / 400 + 400 = 450.
  v[0] = ARIdiv(ARImul(ARIsub(t.get(X), cx), z), f);
  v[1] = ARIdiv(ARImul(ARIsub(t.get(Y), cy), z), f);
  v[2] = f ? z : 0;
  v[3] = f ? t.get(Order) : 0;
  const float fz = static_cast<float>(z), ff = static_cast<float>(f);
  v[4] = std::bit_cast<int32_t>(f ? fz * t.getF(ZoomX) / ff : 0.0f);
  v[5] = std::bit_cast<int32_t>(f ? fz * t.getF(ZoomY) / ff : 0.0f);
}

// Projects (x, y, z) with order o onto the target; a depth below 1 or an f
// of 0 only zeroes the zooms.
void applyMove(const StandSlot& s, const Target& t, int32_t f, int32_t cx, int32_t cy, const int32_t* m) {
  t.set(Changed, 1);
  // Stops a division by 0 and keeps points at or behind the viewer from being projected; zooms of
  // 0 leave nothing to see.
  if (f == 0 || m[2] < 1) {
    t.setF(ZoomX, 0.0f);
    t.setF(ZoomY, 0.0f);
    return;
  }
  t.set(X, ARIadd(ARIdiv(ARImul(m[0], f), m[2]), cx));
  t.set(Y, ARIadd(ARIdiv(ARImul(m[1], f), m[2]), cy));
  t.set(Z, m[2]);
  t.set(Order, m[3]);
  const float ff = static_cast<float>(f), fz = static_cast<float>(m[2]);
  // A zoom of 1 captured at depth 200 becomes 0.5 at depth 400.
  t.setF(ZoomX, ff * std::bit_cast<float>(s.startValues[4]) / fz);
  t.setF(ZoomY, ff * std::bit_cast<float>(s.startValues[5]) / fz);
}

// The eased weight of the goal at frame c of d, 0 to 65536.
int32_t easeWeight(int32_t c, int32_t d) {
  const int32_t k = MTHcos(ARIdiv(ARImul(c, 32768), d));
  // A cosine of 65536 gives 0, one of 0 gives 32768 and one of -65536 gives 65536. The move thus
  // starts and ends slowly.
  return ARIsub(65537, k) >> 1;
}

int32_t eased(int32_t from, int32_t to, int32_t w) {
  // Adding 32768 rounds the 16-bit fraction to nearest. Values have to lie in -32768 to 32767 for
  // the products to fit 32 bits.
  return ARIadd(ARIadd(ARImul(to, w), ARImul(from, ARIsub(65536, w))), 32768) >> 16;
}

int32_t truncated(double v) { return ARIftoi(v + 0.5); }

// The frame's (X, Y, Z, O) of a move to the goal of a preceding 0x2010.
void goalFrame(const StandSlot& s, const int32_t* a, int32_t c, int32_t d, int32_t* m) {
  // Word 0 is the f of the projection, so the goal itself starts at word 1.
  const int32_t* g = s.currentValues + 1;
  const int32_t* v = s.startValues;
  if (d == 0) {
    for (int i = 0; i < 4; ++i) m[i] = g[i];
    return;
  }
  if (a[0] == 1 || a[0] == 0x10) {
    const int32_t w = easeWeight(c, d);
    // The arc below replaces X and Y only; its depth and order keep these eased values.
    for (int i = 0; i < 4; ++i) m[i] = eased(v[i], g[i], w);
    if (a[0] == 1) return;
    const int32_t dx = ARIsub(v[0], g[0]), dy = ARIsub(v[1], g[1]);
    const double mx = ARIadd(v[0], g[0]) * 0.5, my = ARIadd(v[1], g[1]) * 0.5;
    const double r = std::sqrt(static_cast<double>(ARIadd(ARImul(dx, dx), ARImul(dy, dy)))) * 0.5;
    const double theta = c * static_cast<double>(3.1415927f) / d;
    if (r > 0) {
      const double ux = v[0] - mx, uy = v[1] - my;
      const double ratio = a[2] == 0 ? 0.0 : static_cast<double>(a[1]) / a[2];
      // The path is half an ellipse round the midpoint, from the start at theta 0 to the goal at
      // pi. The ratio scales the sideways axis against half the distance, and a[3] widens it by a
      // fixed amount. From (0, 0) to (200, 0) with ratio 1 and a[3] = 0, the halfway point is
      // (100, -100).
      const double b = (ratio + a[3] / r) * std::sin(theta);
      m[0] = truncated(mx + ux * std::cos(theta) - b * uy);
      m[1] = truncated(my + uy * std::cos(theta) + b * ux);
    } else {
      // Start and goal coincide, so there is no line to bulge from, and a[4] gives the direction
      // instead. The target goes out by a[3] and comes back.
      const double phi = a[4] * 9.58738e-05, b = a[3] * std::sin(theta);
      m[0] = truncated(mx - b * std::sin(phi));
      m[1] = truncated(my + b * std::cos(phi));
    }
    return;
  }
  for (int i = 0; i < 4; ++i)
    m[i] = ARIdiv(ARIadd(ARIadd(ARImul(ARIsub(d, c), v[i]), d / 2), ARImul(g[i], c)), d);
}

// The fade belongs to the highest slot of the range that runs one, so that
// two fading slots make one fade.
bool laterFade(int i, int last) {
  for (int j = i + 1; j <= last; ++j)
    if ((StandSlotTable[j].slotFlags & StandActive) && STANDanyKey(StandSlotTable[j], isFade)) return true;
  return false;
}

void startFade(StandSlot& s, int i, int last) {
  // Returning here leaves StandStarted clear, so runTimed will not call endFade for a fade this
  // slot does not own.
  if (laterFade(i, last)) return;
  DXGLmakeSurf(FadeSurface, ScreenW, ScreenH, 1);
  const SurfRec* from = SURFget(DXGLmapSlot(SnapSource));
  const SurfRec* to = SURFget(FadeSurface);
  if (SnapSource != -1 && from && to) {
    // Cut to the smaller of the two surfaces, since the photographed one may have any size.
    const Rect rect{0, 0, std::min(from->width, to->width), std::min(from->height, to->height)};
    if (rect.right > 0 && rect.bottom > 0) DXGLcopy(SnapSource, &rect, FadeSurface, &rect, NoColourKey);
  }
  if (CellRecord* c = CELLcreate(FadeCell)) {
    c->srcSurface = FadeSurface;
    c->x = c->y = c->z = 0;
    c->order = 990;
    c->ratio = 1.0f;
    c->srcX = c->srcY = 0;
    c->srcW = ScreenW;
    c->srcH = ScreenH;
    c->anchorX = c->anchorY = 0;
    c->alpha = 256;
    c->alphaMode = 1;
    c->zoomX = c->zoomY = c->zoomZ = 1.0f;
    c->tone = 255;
    c->toneColour = 0;
    c->colourKey = NoColourKey;
    c->shown = 1;
    c->changed = 1;
  }
  // Stays set until endFade clears it, so each started fade has to reach endFade.
  OverlaysOff = 1;
  RedrawAllFlag = 1;
  s.slotFlags |= StandStarted;
}

void endFade() {
  // The cell goes first because it draws from the surface.
  CELLdelete(FadeCell);
  DXGLdeleteSurf(FadeSurface);
  OverlaysOff = 0;
  RedrawAllFlag = 1;
}

void runOneShot(StandSlot& s, const StandKey& k, const Target& t, int32_t d) {
  uint32_t& fl = s.slotFlags;
  fl &= ~StandCapture;
  if (fl & (StandFinishStep | StandFinishAll)) fl &= ~StandFinishStep;
  fl &= ~StandRestart;
  // The action runs on the first visit alone and sets StandDone at once, so the step takes no
  // frame of its own.
  if (s.counter == 0) {
    switch (k.opcode) {
      case OpLoad: loadPicture(t, k.args); break;
      case OpBlend: blendPicture(t, k.args); break;
      case OpFilter: filterPicture(t, k.args); break;
      // Copies f and the four goal values for a following OpMoveGoal.
      case OpSetGoal: std::memcpy(s.currentValues, k.args, 5 * sizeof(int32_t)); break;
      default: break;
    }
    fl |= StandStarted | StandDone;
  }
  // An opcode not handled here counts as done, so the slot passes over it instead of hanging.
  if (k.opcode != OpLoad && k.opcode != OpBlend && k.opcode != OpFilter && k.opcode != OpSetGoal) fl |= StandDone;
  if ((k.keyFlags & StandEndAtEnd) && (fl & StandDone)) s.counter = d;
  if (!(k.keyFlags & StandLoops) && s.counter >= d) fl &= ~StandStarted;
}

void runTimed(StandSlot& s, int i, int last, const StandKey& k, const Target& t, int32_t d) {
  uint32_t& fl = s.slotFlags;
  const int32_t* a = k.args;
  const bool centre = k.opcode == OpMoveCentre;
  const int32_t f = centre ? a[0] : s.currentValues[0];
  const int32_t cx = centre ? ScreenW / 2 : t.get(Work0), cy = centre ? ScreenH / 2 : t.get(Work1);
  // runSlot sets this flag when it enters a step. The start must be captured once, before
  // applyMove changes the target; captured again midway, the move would start over from where it
  // is.
  if (fl & StandCapture) {
    if (k.opcode != OpFade) captureMove(s, t, f, cx, cy);
    fl &= ~StandCapture;
  }
  if ((k.keyFlags & StandEndOnButton) && InputState.buttonsPressed != 0) fl |= StandDone;
  if ((k.keyFlags & StandEndOnSkip) && (PlayModeFlags & 0x400u)) fl |= StandDone;
  if ((k.keyFlags & StandEndOnGlobal) && StandHooks.globalValue && StandHooks.globalValue(25) < 1) fl |= StandDone;
  if (fl & (StandFinishStep | StandFinishAll)) {
    // One below the end, so that the increment further down lands on d and the final position is
    // drawn.
    s.counter = ARIsub(d, 1);
    fl &= ~StandFinishStep;
  }
  // Comes after the finish test, so a restart wins when both are asked for.
  if (fl & StandRestart) {
    s.counter = 0;
    fl &= ~StandRestart;
  }
  if (s.counter == 0) {
    if (k.opcode == OpFade) startFade(s, i, last);
    else fl |= StandStarted;
  }
  // Counted before drawing, so the first frame shows c = 1 and the last c = d. A step that is
  // already done stays where it is.
  if (!(fl & StandDone)) s.counter = ARIadd(s.counter, 1);
  // With this key flag an early end jumps to the goal; without it the target stays at the point it
  // has reached.
  if ((k.keyFlags & StandEndAtEnd) && (fl & StandDone)) s.counter = d;
  const int32_t c = s.counter;
  int32_t m[4];
  switch (k.opcode) {
    case OpMoveCentre:
      for (int j = 0; j < 4; ++j)
        m[j] = d == 0 ? a[2 + j] : ARIdiv(ARIadd(ARImul(ARIsub(d, c), s.startValues[j]), ARImul(a[2 + j], c)), d);
      // Overwrites the f and the goal of an earlier OpSetGoal, so an OpMoveGoal after this needs a
      // new one first.
      std::memcpy(s.currentValues, m, sizeof m);
      applyMove(s, t, f, cx, cy, m);
      break;
    case OpMoveGoal:
      goalFrame(s, a, c, d, m);
      applyMove(s, t, f, cx, cy, m);
      break;
    default:
      if (CellRecord* fade = CELLget(FadeCell)) {
        // Over 10 frames, frame 4 gives 6 * 255 / 10 = 153.
        fade->alpha = d < 1 ? 0 : ARIdiv(ARImul(ARIsub(d, c), 255), d);
        fade->changed = 1;
      }
      break;
  }
  const bool reachedEnd = !(k.keyFlags & StandLoops) && c >= d;
  // A fade ended early (a key, skip, a finish from the script) goes too:
  // its captured screen would otherwise cover the game for good.
  if (k.opcode == OpFade && (fl & StandStarted) && (reachedEnd || (fl & StandDone))) {
    endFade();
    fl &= ~StandStarted;
  }
  if (reachedEnd) fl &= ~StandStarted;
}

// One step of slot i; true when it moved on to a next step that runs now.
bool runSlot(int i, int last) {
  StandSlot& s = StandSlotTable[i];
  if (!(s.slotFlags & StandActive)) return false;
  // Resolving must come before targetOf, which reads the state record written there.
  if ((s.slotFlags & StandResolve) || !StandSlotState[i].valid) {
    resolve(i);
    s.slotFlags &= ~StandResolve;
  }
  const Target t = targetOf(StandSlotState[i].kind, StandSlotState[i].index);
  const StandKey* k = STANDcurrentKey(s);
  // The counter stays as it is, so the step goes on from the same frame when a target is found
  // again.
  if (!t.base || !k) return false;
  const int32_t d = s.durations[s.step];
  if (k->opcode == OpMoveCentre || k->opcode == OpMoveGoal || k->opcode == OpFade) runTimed(s, i, last, *k, t, d);
  else runOneShot(s, *k, t, d);

  uint32_t& fl = s.slotFlags;
  if (!(fl & StandDone) && s.counter >= d) {
    if (!(k->keyFlags & StandLoops)) fl |= StandDone;
    else if (k->keyFlags & StandWraps) s.counter = d < 1 ? 0 : s.counter % d;
  }
  if (!(fl & StandDone)) return false;
  ++s.step;
  // A slot has at most eight steps, and a negative key ends the list early.
  if (s.step < 8 && s.keys[s.step] >= 0) {
    s.counter = 0;
    // The new step looks up its target and captures its start afresh, within this same call.
    fl = (fl & ~StandDone) | StandResolve | StandCapture;
    return true;
  }
  STANDstop(i);
  return false;
}

}  // namespace

int STANDupdate(int step, int slot) {
  CALLrecord("STANDupdate(%d,%d)", step, slot);
  if (slot >= StandSlotCount) return 1;
  // A negative slot number means all slots. When a single slot is updated, laterFade sees no
  // other, so that slot may start its own fade.
  const int first = slot < 0 ? 0 : slot, last = slot < 0 ? StandSlotCount - 1 : slot;
  // Each pass that moves on raises the step, which stays within 0-7.
  for (int i = first; i <= last; ++i)
    while (runSlot(i, last)) {
    }
  return 1;
}
