// The calendar view's mouse: each icon rated by its cell's rectangle or the
// hit map's colour, the best one hovered (its place picture grows in, the
// previous one shrinks away), the choice on a release; and the ranking.
#include <algorithm>

#include "game/adventure/excmd.h"
#include "game/simulation/calendar_place.h"
#include "game/simulation/calendar_view.h"
#include "platform/input/input.h"
#include "scene/cells/hit_test.h"
#include "shared/registers.h"

namespace {

// The register number is 64 bits wide so that a sum such as firstOut + k cannot wrap before the
// range test; a number outside the file is skipped.
void writeReg(int64_t reg, int32_t v) {
  if (reg >= 0 && reg < RegisterCount) REGset(static_cast<int>(reg), v);
}

// The rectangle is half open: its left and top edges belong to the cell, its right and bottom ones
// do not. With x 100, anchorX 10, srcW 40 and zoomX 2 it spans 80 to 160, so 80 hits and 160
// misses.
bool under(const CellRecord& c, int32_t mx, int32_t my) {
  const double left = c.x - c.anchorX * double{c.zoomX}, right = c.x + (c.srcW - c.anchorX) * double{c.zoomX};
  const double top = c.y - c.anchorY * double{c.zoomY}, bottom = c.y + (c.srcH - c.anchorY) * double{c.zoomY};
  return left <= mx && mx < right && top <= my && my < bottom;
}

// A channel of the hit map's value against a place's {divisor, expected}.
bool channelIs(uint32_t v, int shift, const int32_t* pair) {
  // A negative expected value or a zero divisor switches the channel off, which also keeps the
  // division below from dividing by zero. The pair {16, 3} accepts channel values 48 to 63.
  if (pair[1] < 0 || pair[0] == 0) return false;
  return static_cast<int64_t>((v >> shift) & 0xFF) / pair[0] == pair[1];
}

// -1 when the icon is not rated.
int64_t level(const CalendarCellRecord& r) {
  if (const CellRecord* c = CELLget(r.cell); c && under(*c, InputState.mouseX, InputState.mouseY))
    return int64_t{c->z} + 100;
  const EvtPlaceEntry* p = CALplace(r.placeEntry);
  if (!p) return -1;
  uint32_t v = CELLhitTest(CalHitMapCell);
  if (v == 0) return -1;
  // The test for 0 has to come before this addition, since a colour key other than 0 would turn a
  // miss into a colour.
  if (const CellRecord* map = CELLget(CalHitMapCell)) v += map->colourKey;
  if (channelIs(v, 16, p->values + CalPlaceRedPair)) return 3;
  if (channelIs(v, 8, p->values + CalPlaceGreenPair)) return 2;
  if (channelIs(v, 0, p->values + CalPlaceBluePair)) return 1;
  return -1;
}

bool isIcon(const CalendarCellRecord& r) { return (r.kind & ~0xFF) == CalKindIcon; }

}  // namespace

void EVTtrackMouse(const int32_t* regs) {
  const int32_t mode = regs[0] >= 0 ? REGget(regs[0]) : -1;
  for (int k = 1; k < 6; ++k) writeReg(regs[k], -1);
  CalendarCellTable& t = CalendarCells;
  const int32_t count = std::clamp(t.count, 0, CalendarCellMax);
  int hovered = -1;
  // A mode with a bit in its top byte, -1 for "no register" included, leaves hovered at -1, so the
  // pass below clears every icon's animRow.
  if (!(static_cast<uint32_t>(mode) & 0xFF000000u)) {
    int64_t best = -1;
    for (int32_t k = 0; k < count; ++k) {
      if (!isIcon(t.records[k])) continue;
      const int64_t l = level(t.records[k]);
      // Strictly greater, so among equal levels the first icon in record order stays hovered.
      if (l > best) best = l, hovered = k;
    }
  }
  CalendarCellRecord* current = CALrecordOfKind(CalKindPlace);
  for (int32_t k = 0; k < count; ++k) {
    CalendarCellRecord& r = t.records[k];
    if (!isIcon(r)) continue;
    if (k == hovered) {
      r.animRow = 1;
      // Only a change of place restarts the growth; while the mouse rests on the icon the entries
      // are equal and the picture's state is left alone.
      if (current && current->placeEntry != r.placeEntry) {
        CALhandOverPlace();
        current->state = CalAppearing;
        current->stepCounter = 0;
        current->eventRow = r.eventRow;
        current->placeEntry = r.placeEntry;
        SYSplayMove();
      }
    } else {
      r.animRow = 0;
      if (current && current->placeEntry >= 0 && current->placeEntry == r.placeEntry) CALhandOverPlace();
    }
  }
  if (mode == 0x100 && (InputState.buttonsReleased & 0x10))
    for (int32_t k = 0; k < count; ++k) {
      const CalendarCellRecord& r = t.records[k];
      if (!isIcon(r) || r.animRow != 1) continue;
      writeReg(regs[1], r.kind);
      writeReg(regs[2], r.eventRow);
      // Without a cell, registers 3 to 5 keep the -1 written at the start, though kind and row are
      // reported.
      if (const CellRecord* c = CELLget(r.cell)) {
        writeReg(regs[3], k);
        writeReg(regs[4], c->x);
        writeReg(regs[5], c->y);
      }
      break;
    }
}

// Each round takes the greatest value whose bit 4 * j + 1 in the mask is clear, then sets that
// bit. Values 5, 9, 9 give 1, 2, 0: ties go to the lower index. Values of -999999 or less are
// passed over, and a round without a candidate writes -1.
void EVTrankValues(int32_t firstOut, int32_t firstValue, int32_t n, uint32_t mask) {
  n = std::clamp(n, 0, 8);
  int32_t values[8] = {};
  for (int j = 0; j < n; ++j)
    if (const int64_t reg = int64_t{firstValue} + j; reg >= 0 && reg < RegisterCount) values[j] = REGget(static_cast<int>(reg));
  for (int k = 0; k < n; ++k) {
    int best = -1;
    for (int j = 0; j < n; ++j)
      if (!(mask & (1u << (4 * j + 1))) && values[j] > -999999 && (best < 0 || values[j] > values[best])) best = j;
    if (firstOut >= 0) writeReg(int64_t{firstOut} + k, best);
    if (best >= 0) mask |= 1u << (4 * best + 1);
  }
}
