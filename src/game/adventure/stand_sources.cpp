#include "game/adventure/stand_sources.h"

#include <cstring>

#include "compositor/table_store.h"
#include "game/adventure/file_registry.h"
#include "game/simulation/free_data.h"

namespace {

constexpr int RowWords = 16;

// Only a one-dimensional table of rows of at least sixteen words is read:
// the slot may hold a table of another shape that the scripts made.
bool readRow(int32_t slot, int32_t row, int32_t* out16) {
  FdbHeader h;
  if (!FDBheaderOf(slot, &h) || h.n != 1 || h.elementSize < RowWords * 4) return false;
  const uint8_t* e = FDBelementAddress(slot, &row);
  if (!e) return false;
  std::memcpy(out16, e, RowWords * 4);
  return true;
}

}  // namespace

bool FDBcharacterRow(int32_t slot, int32_t row, int32_t* out16) {
  if (!TBLslot(slot)) return false;
  if (readRow(slot, row, out16)) return true;
  int32_t dims[1] = {0};
  if (!FDBloadText(slot, "ch_pos", 0, "%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", 1, dims)) return false;
  return readRow(slot, row, out16);
}

bool PAGEblendOrigin(int32_t picture, int32_t* x, int32_t* y) {
  const int32_t query[ScenarioValueCount] = {5, 0, picture};
  const int i = PAGEfindFile(5, query, 0);
  if (i < 0) return false;
  *x = ScenarioFileValues[i][6];
  *y = ScenarioFileValues[i][7];
  return true;
}
