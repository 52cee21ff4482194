// Simulation parameter records: the game's actions, items and happenings,
// keyed by id and sub-id, with their condition and effect tables, the
// register tables through which they read and change the game's state, the
// condition evaluator, the result writer and the effects.
#pragma once
#include <cstdint>

inline constexpr int SlgRecordMax = 1024;

struct SlgRecord {
  int32_t id, subId;
  char name[64];
  char caption[256];
  char text1[1024];
  char text2[1024];
  int32_t A[7];   // any-mask, flags, need-mask, ban-mask, kind-mask, kind override, group
  int32_t B[8];   // B2 bits 0-1: the halving rule
  int32_t C[8];   // required records (ids; 0 ends)
  int32_t D[8];   // required state bits (from 1; 0 ends)
  int32_t E[8];   // weights, ten-thousandths
  int32_t F[4];   // score window low, mapped low, high, mapped high
  int32_t firstDay;
  int32_t low[16];  // G, H: lower bounds of the measured values (0 none)
  int32_t lastDay;
  int32_t high[16];  // I, J: upper bounds
  int32_t K[8];      // effects on the actor's inputs
  int32_t L[8];      // further effects
};

extern SlgRecord SlgRecordTable[SlgRecordMax];
extern int32_t SlgRecordCount;

// Register numbers, 0 or negative for none. SlgSysRegs: result, M, U, X, N,
// P, roster, lineup. SlgContextRegs: date, points, state bits S.
// SlgSlots[s]: outputs, inputs, and for slot 2 the reserve and the extras.
extern int32_t SlgSysRegs[8];
extern int32_t SlgContextRegs[8];
extern int32_t SlgSlots[8][8];
inline constexpr int SlgActorSlot = 2, SlgOtherSlot = 1;

// Empties the records and the register tables.
void SLGclearAll();

// Addressing: an id of 1 or more names (id, sub-id); an id of 0 or less the
// record number sub-id. -1 when there is none (a negative sub-id never
// names one); SLGaddress appends a new key while there is room.
int SLGfind(int32_t id, int32_t subId);
int SLGaddress(int32_t id, int32_t subId);
inline bool SLGinTable(int64_t index) { return index >= 0 && index < SlgRecordCount; }

// Fill sub-codes 0x13-0x1f: `count` values given (the rest keep theirs).
void SLGfillValues(int code, int32_t id, int32_t subId, const int32_t* values, int count);
// Fill sub-codes 0x10-0x12, 0x92: a text cut to its field less one byte.
void SLGfillText(int code, int32_t id, int32_t subId, const char* text);
// Read sub-codes 0x20-0x2f, 0xa2 into registers from `reg` on.
void SLGreadField(int code, int32_t reg, int32_t id, int32_t subId);

// A register named by a table entry plus an offset: a missing entry, or a
// number outside the register file, reads 0 and takes no write.
int32_t SLGget(int32_t base, int64_t offset);
void SLGset(int32_t base, int64_t offset, int32_t value);
bool SLGbit(int32_t first, int64_t bit);
void SLGsetBit(int32_t first, int64_t bit);
int32_t SLGdayNumber(int32_t year, int32_t month, int32_t day);
int32_t SLGtoday();

// The failure bits of a record's conditions with the summary bit 31;
// 0x10000000 for an index outside the table. *kind (0-7) chooses the slot
// whose inputs are measured and may be overridden by the record.
// The sum of the inputs from register `inputs` on times the weights E.
int32_t SLGweightedSum(const SlgRecord& r, int32_t inputs);
uint32_t SLGevalRecord(int32_t index, int32_t kindBit, int32_t* kind);
// Writes the record's outcome into the slot's output registers, the ten
// draws too when `draw` is set; 0 for a bad slot or record, else 1.
int SLGwriteRecord(int32_t slot, int32_t index, int32_t kind, uint32_t result, int32_t draw);
// 0x40: the pick-register-th passing record that is not blocked, written;
// 1 when one was. 0x41: the passing records listed; their number.
int SLGpickRecord(int32_t slot, int32_t kindBit, int32_t kind, uint32_t mask, int32_t draw);
int32_t SLGlistRecords(int32_t first, int32_t room, int32_t kindBit, int32_t kind, uint32_t mask);
// 0x42: the lineup penalty of one member (which 0-5) or of all (which < 0).
int32_t SLGlineupPenalty(int32_t which, int32_t self, int32_t id, int32_t subId);
// 0x50: the effects of the slot's record chosen by the bits of g.
void SLGapplyEffects(int32_t slot, uint32_t g);
