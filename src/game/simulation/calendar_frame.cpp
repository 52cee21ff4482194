// One frame of the calendar view: each record shown or hidden by the phase,
// the background's fade, the place pictures growing and shrinking, the
// icons' animation and reveal, then the phase's advance.
#include <algorithm>
#include <cstdlib>

#include "game/simulation/calendar_place.h"
#include "game/simulation/calendar_view.h"
#include "platform/display/surfaces.h"
#include "scene/cells/cell_tiles.h"
#include "shared/fast_random.h"
#include "shared/registers.h"

namespace {

// Draws and advances one frame of the calendar view. EVTstepView unpacks a phase and its frame
// counter from one register, updates the cell of each record in CalendarCells, then moves the
// phase on and packs both back. Places and icons also keep their own step counts in the records,
// so it must run once per frame. A replaced place passes from the current to the previous record
// through handOver, growing in one and shrinking in the other.
uint32_t showBits(int32_t phase) {
  switch (phase) {
    case 0x100: case 0x101: case 0x102: case 0x104: case 0x200: case 0x203: case 0x204: case 0x205:
    case 0x300: case 0x301: case 0x302: case 0x304: case 0x400:
      return 0x1;
    case 0x201: case 0x202: return 0x4001;
    default: return 0;
  }
}

void show(int cell, bool on) {
  CellRecord* c = CELLget(cell);
  // A cell is marked changed only when its visibility flips.
  if (!c || (c->shown != 0) == on) return;
  c->shown = on ? 1 : 0;
  c->changed = 1;
}

void background(int cell, int32_t phase, int32_t counter) {
  CellRecord* c = CELLget(cell);
  if (!c) return;
  // In phase 0x100 the first 30 frames are fully transparent, the next 45 fade in, and the rest
  // are opaque.
  const int32_t t = counter - 30;
  c->zoomX = c->zoomY = 1.0f;
  if (phase == 0x100 && t < 0) {
    c->alphaMode = 1, c->alpha = 0, c->z = 999999;
  } else if (phase == 0x100 && t < 45) {
    // The fade is quadratic and 2025 is 45 squared: t = 15 gives 225 * 255 / 2025 = 28, and t = 44
    // gives 243.
    c->alphaMode = 1, c->alpha = t * t * 255 / 2025, c->z = 999999;
    c->x = c->anchorX = 400;
    c->y = c->anchorY = 300;
  } else if (phase == 0x100) {
    c->alphaMode = 0, c->alpha = 255, c->z = 999999;
  } else {
    c->alphaMode = 0, c->alpha = 255, c->z = 0;
  }
  c->changed = 1;
}

// A place picture k/8 of the way from the place's icon to its target.
void placeAt(CellRecord* c, const EvtPlaceEntry& p, int32_t k) {
  // 64-bit products keep large coordinates from overflowing. With icon x 100, target x 400 and k =
  // 4, x is 250 and the zoom 0.5.
  const int64_t ix = p.values[CalPlaceIconX], iy = p.values[CalPlaceIconY];
  const int64_t tx = p.values[CalPlaceTargetX], ty = p.values[CalPlaceTargetY];
  c->x = static_cast<int32_t>((ix * (8 - k) + tx * k) / 8);
  c->y = static_cast<int32_t>((iy * (8 - k) + ty * k) / 8);
  c->zoomX = c->zoomY = static_cast<float>(k) / 8.0f;
  c->changed = 1;
}

void currentPlace(CalendarCellRecord& r, uint32_t bits) {
  const EvtPlaceEntry* p = CALplace(r.placeEntry);
  if (r.state == CalAppearing && p) {
    show(r.cell, bits & 0x4000);
    CellRecord* c = CELLget(r.cell);
    // The picture is loaded on the first step only, and the cell is fitted after that because its
    // size comes from the surface.
    if (r.stepCounter == 0) {
      EVTloadPosPicture(CalPlaceSurface, p->id);
      if (c) CALfitPlacePicture(c, CalPlaceSurface);
    }
    ++r.stepCounter;
    // Growth takes eight frames: steps 1 to 7 are partial, and the eighth sets full size and ends
    // the state.
    if (r.stepCounter > 7) {
      r.state = CalShown;
      if (c) placeAt(c, *p, 8);
    } else if (c) {
      placeAt(c, *p, r.stepCounter);
    }
  } else if (r.state == CalShown) {
    // Once fully grown, the place stays visible in each phase that has any show bit, not just
    // those with 0x4000.
    show(r.cell, bits != 0);
  } else {
    show(r.cell, false);
  }
}

void previousPlace(CalendarCellRecord& r, uint32_t bits) {
  const EvtPlaceEntry* p = CALplace(r.placeEntry);
  if (r.state != CalLeaving || !p) {
    show(r.cell, false);
    return;
  }
  show(r.cell, bits & 0x4000);
  // Shrinking runs at twice the speed of growing: from 8 it draws 6, 4 and 2, then hides on the
  // fourth frame.
  r.stepCounter -= 2;
  if (r.stepCounter < 1) {
    show(r.cell, false);
    r.state = 0;
    r.stepCounter = 0;
    return;
  }
  if (CellRecord* c = CELLget(r.cell)) {
    CALfitPlacePicture(c, CalPreviousPlaceSurface);
    placeAt(c, *p, r.stepCounter);
  }
}

void animate(CalendarCellRecord& r) {
  // A change of row restarts its animation from the first step.
  if (r.animRow != r.lastAnimRow) {
    r.animStep = r.stepFrames = 0;
    r.lastAnimRow = r.animRow;
  }
  if (r.pairEntry < 0 || r.pairEntry >= EvtPairTable.count || r.animRow < 0 || r.animRow > 1) return;
  const EvtPairStep* steps = EvtPairTable.entries[r.pairEntry].rows[r.animRow];
  r.animStep = std::clamp(r.animStep, 0, EvtPairSteps - 1);
  // A duration of 0 would hold the step for ever: it lasts one frame.
  const int64_t d = std::max<int64_t>(1, std::llabs(int64_t{steps[r.animStep].duration}));
  // A saved count beyond the step's length (the tables are defined anew
  // after a load) counts as its end.
  r.stepFrames = static_cast<int32_t>(std::clamp<int64_t>(r.stepFrames, 0, d - 1) + 1);
  // A step of duration 3 counts 1, 2, 3 and gives way on the third frame. The count never exceeds
  // d, so the loop body runs once at most.
  while (r.stepFrames >= d) {
    r.stepFrames = static_cast<int32_t>(r.stepFrames - d);
    // A row without a back-jump starts again; a jump never lands before step 0.
    r.animStep = r.animStep + 1 < EvtPairSteps ? r.animStep + 1 : 0;
    // A negative frame is a jump back by that many steps: -3 found at step 5 leads to step 2.
    if (steps[r.animStep].frame < 0) r.animStep = std::max(0, r.animStep + steps[r.animStep].frame);
    DXGLapplyCellRect(r.cell, steps[r.animStep].frame, CalIconSheet);
  }
}

void reveal(const CalendarCellRecord& r, int index, int32_t phase, int32_t counter, int32_t chosen) {
  CellRecord* c = CELLget(r.cell);
  const EvtPlaceEntry* p = CALplace(r.placeEntry);
  if (!c || !p) return;
  // Each frame starts from the whole tile, so a cut never accumulates.
  if (r.pairEntry >= 0 && r.pairEntry < EvtPairTable.count && r.animRow >= 0 && r.animRow <= 1)
    DXGLapplyCellRect(r.cell, EvtPairTable.entries[r.pairEntry].rows[r.animRow][r.animStep].frame, CalIconSheet);
  const int32_t h = c->srcH, y0 = p->values[CalPlaceIconY];
  const int slot = std::clamp(r.kind - CalKindIcon, 0, CalIconMax - 1);
  int64_t cut = 0;  // rows hidden at the top
  const bool isChosen = chosen != -1 && chosen == index;
  if (phase == 0x200) {
    // The delay is drawn once, at the start of the phase, and kept for its later frames; each icon
    // slot has its own.
    if (counter == 0) CalendarIconDelays[slot] = static_cast<int32_t>(RNDfast(6) * 5);
    const int32_t t = counter - CalendarIconDelays[slot];
    // After its delay an icon comes out over 15 frames: with h = 30 and t = 5, 10 * 30 / 15 = 20
    // rows are still cut.
    cut = t < 0 ? h : t < 15 ? int64_t{15 - t} * h / 15 : 0;
  } else if (phase == 0x202) {
    // The icons not chosen go away over eight frames while the chosen one stays whole; chosen is
    // an index into the records, not an icon number.
    cut = isChosen ? 0 : counter < 8 ? int64_t{counter} * h / 8 : h;
  } else if (phase == 0x203 || phase == 0x204 || (phase >= 0x300 && phase <= 0x304) ||
             (phase >= 0x400 && phase <= 0x404)) {
    cut = isChosen ? 0 : h;
  }
  // Height and y change by the same amount, so the lower edge stays put: a cut of 20 from 30 rows
  // leaves 10 rows, drawn 20 lower.
  c->srcH = static_cast<int32_t>(h - cut);
  c->y = static_cast<int32_t>(y0 + cut);
  c->changed = 1;
}

// The current place goes to the previous-place record to shrink away.
void handOver(CalendarCellRecord& current, CalendarCellRecord& previous) {
  const EvtPlaceEntry* p = CALplace(current.placeEntry);
  if (!p) return;
  // The old place gets its own surface, so the current one is free to load the next picture.
  EVTloadPosPicture(CalPreviousPlaceSurface, p->id);
  previous.state = CalLeaving;
  previous.eventRow = current.eventRow;
  previous.placeEntry = current.placeEntry;
  // A place replaced while still growing shrinks from the size it had reached; otherwise it starts
  // from full size, 8.
  previous.stepCounter = current.state == CalAppearing ? current.stepCounter : 8;
  current.state = 0;
  current.stepCounter = 0;
  current.placeEntry = -1;
}

// One phase change. A phase found in neither table below, such as 0x201, stays until the register
// is set from elsewhere.
struct Next {
  int32_t from, to;
};
constexpr Next AtOnce[] = {{0, 1},         {2, 3},         {4, 3},         {0x102, 0x103}, {0x104, 0x103},
                           {0x204, 0x203}, {0x205, 0x203}, {0x300, 0x301}, {0x302, 0x303}, {0x304, 0x303},
                           {0x400, 0x401}, {0x402, 0x403}, {0x404, 0x403}};
constexpr Next Counted[] = {{0x100, 0x101}, {0x200, 0x201}, {0x202, 0x203}};
// Parallel to Counted: phase 0x100 lasts 90 frames, 0x200 lasts 30 and 0x202 lasts 10.
constexpr int32_t CountedFrames[] = {90, 30, 10};

}  // namespace

void CALfitPlacePicture(CellRecord* c, int surface) {
  const SurfRec* s = SURFget(surface);
  // With no surface the cell gets an empty rectangle instead of keeping its old one.
  const int32_t w = s ? s->width : 0, h = s ? s->height : 0;
  c->srcX = c->srcY = 0;
  c->srcW = w;
  c->srcH = h;
  c->anchorX = w / 2;
  c->anchorY = h / 2;
}

CalendarCellRecord* CALrecordOfKind(int32_t kind) {
  // The count is clamped because a stored value outside the array would lead the loop past its
  // end.
  for (int32_t k = 0; k < std::clamp(CalendarCells.count, 0, CalendarCellMax); ++k)
    if (CalendarCells.records[k].kind == kind) return &CalendarCells.records[k];
  return nullptr;
}

void CALhandOverPlace() {
  CalendarCellRecord* current = CALrecordOfKind(CalKindPlace);
  CalendarCellRecord* previous = CALrecordOfKind(CalKindPreviousPlace);
  if (current && previous) handOver(*current, *previous);
}

void EVTstepView(int32_t phaseReg, int32_t chosen) {
  // The phase is in the upper 16 bits and the counter in the lower: 0x02020003 is phase 0x202,
  // frame 3. A negative register number gives phase 0, and nothing is written back.
  const uint32_t s = phaseReg >= 0 ? static_cast<uint32_t>(REGget(phaseReg)) : 0;
  int32_t phase = static_cast<int32_t>(s >> 16), counter = static_cast<int32_t>(s & 0xFFFF);
  // Done before the records are walked, so the old place begins to shrink in this same frame.
  if (phase == 0x202 && counter == 0) CALhandOverPlace();
  const uint32_t bits = showBits(phase);
  for (int32_t k = 0; k < std::clamp(CalendarCells.count, 0, CalendarCellMax); ++k) {
    CalendarCellRecord& r = CalendarCells.records[k];
    switch (r.kind) {
      case CalKindBackground:
        show(r.cell, bits & 0x1);
        background(r.cell, phase, counter);
        break;
      case CalKindPlace: currentPlace(r, bits); break;
      case CalKindPreviousPlace: previousPlace(r, bits); break;
      default:
        if ((r.kind & ~0xFF) != CalKindIcon) break;
        show(r.cell, bits & 0x1000);
        animate(r);
        reveal(r, k, phase, counter, chosen);
        break;
    }
  }
  bool changed = false;
  // The loop stops at the first match, so a phase moves one step per call and the new one is first
  // drawn on the next frame.
  for (const Next& n : AtOnce)
    if (phase == n.from) {
      phase = n.to;
      changed = true;
      break;
    }
  for (int i = 0; i < 3 && !changed; ++i)
    if (phase == Counted[i].from) {
      ++counter;
      // EVTskipAnimation ends a counted phase at once, whatever its counter.
      if (counter >= CountedFrames[i] || EVTskipAnimation()) phase = Counted[i].to, changed = true;
    }
  // A new phase must begin at 0, since the hand-over and the icon delays are triggered by that
  // value.
  if (changed) counter = 0;
  if (phaseReg >= 0) REGset(phaseReg, static_cast<int32_t>((static_cast<uint32_t>(phase) << 16) | (counter & 0xFFFF)));
}
