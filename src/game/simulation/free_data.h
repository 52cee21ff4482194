// Free data tables: multi-dimensional arrays of fixed-size elements that the
// scripts keep in the slots of the effect-table store, made empty or loaded
// from the text tables of the "Dat" folder, and the curve fills over them.
//
// Block layout (32-bit little-endian words): type (the caller's number),
// element size in bytes (a multiple of 4), n, the dimensions d0 ... dn-1,
// then d0 x ... x dn-1 elements, the first index running fastest.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int32_t FdbMaxDims = 2048;
inline constexpr int32_t FdbMaxColumns = 1024;
// No table from a script or a text grows past this.
inline constexpr int64_t FdbMaxBytes = int64_t{256} << 20;

// The header of a slot that holds a free data table, checked against the
// slot's block size.
struct FdbHeader {
  uint32_t elementSize;
  int32_t n;
  const uint8_t* dims;  // n words
  uint8_t* elements;
};
bool FDBheaderOf(int32_t slot, FdbHeader* out);

// Releases the slot's block; the recorded size stays.
void FDBfree(int32_t slot);
// A zero-filled table of n dimensions (element size rounded up to a multiple
// of 4); null when refused (negative sizes, n outside 0-2048, above
// FdbMaxBytes) or when allocation fails, the slot left empty either way.
uint8_t* FDBcreate(int32_t slot, int32_t type, int32_t elementSize, int32_t n, const int32_t* dims);
// Loads the text table `name` (kind "Dat") against the column format. dims
// holds n words: the first n - 1 are the caller's, the last is set from the
// rows read. Null on failure; a missing file leaves the slot as it was.
uint8_t* FDBloadText(int32_t slot, const char* name, int32_t type, const char* format, int32_t n, int32_t* dims);
// The same over text already in memory (size bytes; a zero byte ends it).
uint8_t* FDBreadText(int32_t slot, const uint8_t* text, size_t size, int32_t type, const char* format, int32_t n,
                     int32_t* dims);
// The element at one index per dimension, or null (no table, a bad header,
// an index out of range). n = 0 gives the first element.
uint8_t* FDBelementAddress(int32_t slot, const int32_t* indices);

// Fills `count` (rounded down to a multiple of 4) 8-byte curve elements from
// element `first`, a float and a zero word each, in four equal quarters.
// args: cell, percent and the mode's two values (mode 16: b; 32: t;
// any other: min, max).
void FDBfillCurve(int32_t slot, int32_t mode, int32_t first, int32_t count, const int32_t* args);
