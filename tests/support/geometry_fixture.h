// Test support for the geometric effect kernels: surfaces made and filled in place,
// a draw-parameter block, one kernel call with the contract's arguments,
// and the effect-table slots the kernels read.
#pragma once
#include <cstdint>
#include <vector>

#include "compositor/kernels.h"
#include "support/kernel_fixture.h"

constexpr uint32_t TESTnoKey = 0xFFFFFF;

// The arguments of one kernel call besides the two surfaces and rectangles.
struct EffectCall {
  DrawParamBlock params{};
  bool withParams = true;          // false: CurDrawParams stays null
  const Rect* dstClip = nullptr;
  const Rect* srcClip = nullptr;
  int32_t dstWeights[4] = {0, 0, 0, 0};
  int32_t srcMultipliers[4] = {255, 255, 255, 0};
  int32_t toneAdds[4] = {0, 0, 0, 0};
  std::vector<int32_t> ext = std::vector<int32_t>(18, 0);  // P1..P18
  uint32_t key = TESTnoKey;
  EffectCall();
};

// Calls slot `slot` through the table with CurDrawParams set around it.
int TESTcallKernel(int slot, int dst, const Rect& dstRect, int src, const Rect& srcRect, EffectCall& call);

// Fills a slot with one value, or with the value fn(x, y).
void TESTfill(int slot, uint32_t v);
template <class Fn>
void TESTfillWith(int slot, Fn fn) {
  SurfRec* r = SURFget(slot);
  for (int y = 0; y < r->height; ++y) {
    uint32_t* row = TESTrow(slot, y);
    for (int x = 0; x < r->width; ++x) row[x] = fn(x, y);
  }
}
uint32_t TESTpixel(int slot, int x, int y);

// Puts a copy of `bytes` into table slot n (freed by TESTclearTables).
void TESTsetTable(int n, const std::vector<uint8_t>& bytes);
void TESTclearTables();
// Point records of six words (flags, x, y, three more) and multi-draw
// records of eleven (flags, x, y, z, order, zoom x, y, z, three more).
struct TESTpoint {
  int32_t flags;
  float x, y;
};
std::vector<uint8_t> TESTpointRecords(const std::vector<TESTpoint>& points);
struct TESTmultiRecord {
  uint32_t flags;
  float x, y, z, order, zoomX, zoomY, zoomZ;
};
std::vector<uint8_t> TESTmultiRecords(const std::vector<TESTmultiRecord>& records);

// A clean display and table store around each test.
class EffectTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  void make(int slot, int w, int h);
};
