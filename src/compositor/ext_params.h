// The effect-parameter store: one record of numeric effect parameters per
// cell at most, found by cell number. A cell keeps its record's 1-based index
// in effectRecord; the kernels get P0 by value and the address of P1.
#pragma once
#include <cstddef>
#include <cstdint>

// The 80-byte little-endian image a snapshot stores.
struct ExtParamRecord {
  uint32_t owner;       // cell number of the holder
  int32_t params[19];   // P0 to P18
};
static_assert(sizeof(ExtParamRecord) == 80, "effect parameter record is 80 bytes");
static_assert(offsetof(ExtParamRecord, params) == 4);

inline constexpr int ExtParamRecordCount = 1502;  // record 0 is never handed out
inline constexpr int ExtParamCount = 19;
extern ExtParamRecord ExtParamTable[ExtParamRecordCount];
// Whether a record is claimed. Owner 0 is also cell 0's number, so the owner
// word alone cannot tell a free record from cell 0's.
extern uint8_t ExtParamInUse[ExtParamRecordCount];

// The record the cell holds, else the first record not in use, claimed for
// it (its parameters are kept); 0 when every record is in use.
int32_t DRAWallocExtParams(int32_t cell);
// Releases a record (nothing for 0 or an index outside the table); returns 0.
int32_t DRAWfreeExtParams(int32_t index);
// Releases every record whose owner cell no longer exists.
void DRAWsweepExtParams();
// Applies arithmetic code `op` with `value` to parameter n of a record and
// returns the parameter afterwards. Index 0, an index outside the table and
// n outside 0-18 change nothing and return 0.
int32_t DRAWsetExtParam(int32_t index, int32_t n, int32_t value, int32_t op);
// A record by index; record 0 for an index outside 1-1501.
ExtParamRecord* DRAWextParamRecord(int32_t index);
