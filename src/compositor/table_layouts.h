// The layouts of the effect tables as the table commands write them and the
// kernels read them. Every reader takes a slot through these checks, which
// hold a table's header against its block size, so that no kind of table is
// read past its end as another kind.
#pragma once
#include <cstdint>
#include <cstring>

#include "compositor/table_store.h"

namespace tbl {

inline int16_t get16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void put16(uint8_t* p, int32_t v) {
  const int16_t s = static_cast<int16_t>(static_cast<uint16_t>(v));
  std::memcpy(p, &s, 2);
}
inline int32_t get32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void put32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// Palettes: 32-bit entries.
inline uint32_t paletteEntries(const TableSlot* s) { return s && s->block ? s->size / 4 : 0; }

// Line tables: rows of eight 32-bit words.
inline uint32_t lineRows(const TableSlot* s) { return s && s->block ? s->size / 32 : 0; }

// Raster tables: rows of dx, dy, key (16 bits each).
inline uint32_t rasterRows(const TableSlot* s) { return s && s->block ? s->size / 6 : 0; }

// Division grids: width, height (16 bits unsigned), then width x height
// points of dx, dy. False when the slot holds no grid of that header.
inline bool gridOf(const TableSlot* s, uint32_t* w, uint32_t* h) {
  *w = *h = 0;
  if (!s || !s->block || s->size < 4) return false;
  const uint32_t gw = static_cast<uint16_t>(get16(s->block)), gh = static_cast<uint16_t>(get16(s->block + 2));
  if (4 + 4ull * gw * gh > s->size) return false;
  *w = gw;
  *h = gh;
  return true;
}
inline uint8_t* gridPoint(const TableSlot* s, uint32_t w, uint32_t x, uint32_t y) {
  return s->block + 4 + 4 * (static_cast<uint64_t>(y) * w + x);
}

// Axis maps: width, height, count1, count2 (16 bits signed), then the
// offsets of the cells and the two tables (32 bits each, from the block's
// start), then the cells and the tables, two 16-bit values an entry.
inline constexpr uint32_t AxisHeaderBytes = 20;
struct AxisMap {
  int32_t w, h, n, m;
  uint8_t* cells;
  uint8_t* table1;
  uint8_t* table2;
};
inline bool axisMapOf(const TableSlot* s, AxisMap* out) {
  if (!s || !s->block || s->size < AxisHeaderBytes) return false;
  const uint8_t* b = s->block;
  const int32_t w = get16(b), h = get16(b + 2), n = get16(b + 4), m = get16(b + 6);
  if (w < 0 || h < 0 || n < 0 || m < 0) return false;
  const uint64_t cells = AxisHeaderBytes, t1 = cells + 4ull * w * h, t2 = t1 + 4ull * n;
  if (t2 + 4ull * m > s->size) return false;
  if (static_cast<uint32_t>(get32(b + 8)) != cells || static_cast<uint32_t>(get32(b + 12)) != t1 ||
      static_cast<uint32_t>(get32(b + 16)) != t2)
    return false;
  *out = {w, h, n, m, s->block + cells, s->block + t1, s->block + t2};
  return true;
}

}  // namespace tbl
