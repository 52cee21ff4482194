// The chip table, its allocation and the frame update with the spawn and
// step tables. Chip fields arrive from scripts and saves unchecked, so every
// field that indexes something (kinds, parent, cells) is range-tested here.
#include "scene/effects/chips.h"

#include <cstring>

#include "platform/display/camera.h"
#include "shared/arith.h"
#include "shared/calllog.h"

ChipTableRec ChipTable = {{}, 1, 0, 0};

namespace {

using ChipEntry = int (*)(ChipRecord*);

int nothing(ChipRecord*) { return 0; }

const ChipEntry SpawnTable[ChipKindCount] = {nothing, CHIPspawn, CHIPinitSprite, CHIPinitStreak, CHIPinitScatter};
const ChipEntry StepTable[ChipKindCount] = {nothing, CHIPstepEmitter, CHIPstepSprite, CHIPstepStreak,
                                            CHIPstepScatter};

// A kind outside the tables selects entry 0.
ChipEntry entryOf(const ChipEntry* table, int32_t kind) {
  return kind >= 0 && kind < ChipKindCount ? table[kind] : table[0];
}

void deleteRecord(int32_t n) {
  ChipRecord& r = ChipTable.records[n];
  const int32_t cell = r.f[10];
  if (cell >= 0 && cell < ChipCellLimit) CELLdelete(cell);
  if (n < ChipTable.nextFree) ChipTable.nextFree = n;
  if (ChipTable.liveCount > 0) --ChipTable.liveCount;
  std::memset(&r, 0, sizeof r);
}

}  // namespace

int CHIPrunSpawnEntry(int32_t kind, ChipRecord* record) { return entryOf(SpawnTable, kind)(record); }

void CHIPresetTable() {
  std::memset(&ChipTable, 0, sizeof ChipTable);
  ChipTable.nextFree = 1;
}

int32_t CHIPalloc(int32_t parent) {
  const int32_t n = ChipTable.nextFree;
  if (!CHIPvalid(n)) return 0;
  ChipRecord& r = ChipTable.records[n];
  // A script can leave a record that lost its parent holding other fields.
  std::memset(&r, 0, sizeof r);
  r.f[0] = n;
  r.f[1] = parent ? parent : n;
  r.f[10] = -1;
  int32_t next = n + 1;
  while (next < ChipCount && ChipTable.records[next].f[1] != 0) ++next;
  ChipTable.nextFree = next;
  ++ChipTable.liveCount;
  return n;
}

int32_t CHIPdelete(int32_t n) {
  if (n < 0 || n >= ChipCount) return 0;
  if (n == 0 || CHIPisEmitter(n)) {
    int32_t deleted = 0;
    for (int32_t i = 1; i < ChipCount; ++i) {
      const int32_t parent = ChipTable.records[i].f[1];
      if (parent > 0 && (n == 0 || parent == n)) {
        deleteRecord(i);
        deleted = 1;
      }
    }
    return deleted;
  }
  if (!CHIPlive(n)) return 0;
  deleteRecord(n);
  return 1;
}

int CHIPupdateAll() {
  CALLrecord("CHIPupdateAll");
  if (ChipTable.liveCount <= 0) return 0;
  int result = 0;
  for (int32_t i = 1; i < ChipCount; ++i) {
    ChipRecord& r = ChipTable.records[i];
    if (r.f[1] == i) result |= entryOf(StepTable, r.f[8])(&r);
  }
  for (int32_t i = 1; i < ChipCount; ++i) {
    ChipRecord& r = ChipTable.records[i];
    if (r.f[1] <= 0) continue;
    if (r.f[1] != i) {
      result |= entryOf(StepTable, r.f[9])(&r);
      continue;
    }
    if (r.f[4] >= r.f[3]) continue;
    if (++r.f[4] < r.f[3]) continue;
    const ChipEntry spawn = entryOf(SpawnTable, r.f[2]);
    // A failed spawn (table full, no free cell) fails the same way for the
    // rest of the period, so the count a script set cannot stall the frame.
    for (int32_t k = 0; k < r.f[5]; ++k) {
      const int ok = spawn(&r);
      result |= ok;
      if (!ok) break;
    }
    r.f[4] = 0;
  }
  return result;
}

int CHIPresetCamera(ChipRecord*) {
  DXGLsetViewport(0.0f, 0.0f, 1.0f, 1.0f, 5000.0f);
  DXGLsetFov(1.0f);
  return 1;
}

int CHIPdoNothing() { return 0; }

int32_t CHIPnextCell(int32_t emitter) {
  if (!CHIPlive(emitter)) return -1;
  int32_t* f = ChipTable.records[emitter].f;
  const int64_t step = f[12], first = f[11], end = f[13];
  if (step < 1) return -1;
  if (f[10] < f[11]) f[10] = f[11];
  auto isFree = [](int64_t c) { return c >= 0 && c < ChipCellLimit && !CellTable[c]; };
  // Numbers below 0 are never free: the first of them a step lands on at or
  // above 0 is taken at once.
  auto stepFrom = [step](int64_t c) {
    c += step;
    if (c < 0) c += (-c + step - 1) / step * step;
    return c;
  };
  int64_t c = f[10];
  if (isFree(c)) return CELLcreate(static_cast<int>(c)) ? static_cast<int32_t>(c) : -1;
  const int64_t s = c;
  for (;;) {
    if (c < s) {
      c = stepFrom(c);
      // Everything from 1500 up to the start is taken.
      if (c >= end || c >= s || c >= ChipCellLimit) return -1;
    } else {
      c = stepFrom(c);
      // From 1500 up to the end nothing is free: wrap at once.
      if (c >= end || c >= ChipCellLimit) {
        c = first;
        if (first >= s) return -1;
      }
    }
    if (isFree(c)) break;
  }
  if (!CELLcreate(static_cast<int>(c))) return -1;
  f[10] = static_cast<int32_t>(c);
  return f[10];
}

void CHIPdepthFade(CellRecord* cell, int32_t depth) {
  if (!cell) return;
  if (depth >= 65537) {
    cell->shown = 0;
    cell->changed = 1;
  } else if (depth >= 49153) {
    cell->alpha = (65536 - depth) * 255 / 16384;
  } else {
    cell->alpha = 255;
  }
}
