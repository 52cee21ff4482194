// Chip particles: emitters that scripts make and the particles they emit.
// Each particle owns a cell, moves in a small 3-D world by a three-level
// integrator (acceleration, velocity, position) and is projected onto the
// screen through the display's camera every logical frame.
#pragma once
#include <cstdint>

#include "script/vm/cells.h"

inline constexpr int ChipCount = 4097;  // record 0 is never used
inline constexpr int ChipFieldCount = 102;
inline constexpr int ChipKindCount = 5;  // entries of the spawn and step tables
inline constexpr int ChipCellLimit = MainTaskId;  // chips use cells 0-1499 only

// 102 signed fields addressed by number (the script interface of ChipPrm).
// Field 0 own number, 1 parent (0 free; an emitter names itself), 2 spawn
// kind, 3 period, 4 its counter, 5 particles per period, 6 warm-up frames of
// a load, 7 particle type, 8 and 9 step kinds, 10 cell (an emitter's cursor),
// 11-13 cell range first, step, end, 15/18/21 drawing orders, 22-25 screen
// box, 26-31 world box, 32 start shape, 33-38 start range, 39-41 world
// position, 42-52 position level, 55-74 velocity level, 75-94 acceleration
// level, 95 surface, 96 tile, 100 twinkle phase, 101 picture scale.
struct ChipRecord {
  int32_t f[ChipFieldCount];
};
static_assert(sizeof(ChipRecord) == 408, "a chip record is 102 words");

struct ChipTableRec {
  ChipRecord records[ChipCount];
  int32_t nextFree;   // the lowest free record; ChipCount when full
  int32_t liveCount;
  int32_t mode;       // 1: projected cells are hidden
};
extern ChipTableRec ChipTable;

// Empties the table (every record zero, next-free 1, mode 0).
void CHIPresetTable();

inline bool CHIPvalid(int32_t n) { return n >= 1 && n < ChipCount; }
inline bool CHIPlive(int32_t n) { return CHIPvalid(n) && ChipTable.records[n].f[1] > 0; }
inline bool CHIPisEmitter(int32_t n) { return CHIPvalid(n) && ChipTable.records[n].f[1] == n; }

// Claims the next-free record for `parent` (0: the record is its own
// emitter); 0 when the table is full.
int32_t CHIPalloc(int32_t parent);
// Deletes chip n with its cell: 0 every chip, an emitter with its
// particles. 1 when something was deleted.
int32_t CHIPdelete(int32_t n);
// Steps every emitter and particle by one logical frame.
int CHIPupdateAll();
// The camera the particles are seen through: the whole screen, far plane
// 5000, focal value 1. Clears the back buffer.
int CHIPresetCamera(ChipRecord* record);
// Writes the fields of emitter preset 0 (sprites), 1 (streaks) or 2
// (scatter) into a record; false (nothing written) for another kind.
bool CHIPwritePreset(ChipRecord* record, int32_t kind);
// The engine shutdown's particle hook: nothing to do.
int CHIPdoNothing();

// The next free cell of an emitter's range, created; -1 when none.
int32_t CHIPnextCell(int32_t emitter);
// Projects the record's world position onto its cells; the depth (z x 65536)
// of the first existing one, INT32_MIN when none exists.
int32_t CHIPproject(ChipRecord* record);
// One integrator step of a particle.
void CHIPstep(ChipRecord* particle);
// Makes the camera follow an emitter.
int32_t CHIPtransform(ChipRecord* emitter);
// The sprites' fade by projected depth: hides from 65537, fades from 49153.
void CHIPdepthFade(CellRecord* cell, int32_t depth);

// Spawn table: 0 nothing, 1 CHIPspawn, 2 CHIPinitSprite, 3 CHIPinitStreak,
// 4 CHIPinitScatter. Step table: 0 nothing, 1 CHIPstepEmitter, 2
// CHIPstepSprite, 3 CHIPstepStreak, 4 CHIPstepScatter. 1 on success.
int CHIPspawn(ChipRecord* emitter);
// Runs spawn-table entry `kind` (entry 0 for a kind outside 0-4).
int CHIPrunSpawnEntry(int32_t kind, ChipRecord* record);
int CHIPinitSprite(ChipRecord* particle);
int CHIPinitStreak(ChipRecord* particle);
int CHIPinitScatter(ChipRecord* particle);
int CHIPstepEmitter(ChipRecord* emitter);
int CHIPstepSprite(ChipRecord* particle);
int CHIPstepStreak(ChipRecord* particle);
int CHIPstepScatter(ChipRecord* particle);
