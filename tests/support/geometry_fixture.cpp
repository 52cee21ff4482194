/*
 * Calls one effect kernel directly through the kernel table and prepares the surfaces and tables
 * it reads. A test makes and fills its surfaces, adjusts an EffectCall, passes both to
 * TESTcallKernel and compares pixels. The record builders turn structs into the raw bytes that
 * TESTsetTable copies into a slot. EffectTest clears the shared table slots and display on both
 * sides of each test.
 */
#include "support/geometry_fixture.h"

#include <cstring>

#include "compositor/table_store.h"
#include "scene/text/text_settings.h"

EffectCall::EffectCall() {
  params.drawFlags = 0x10003u;
  params.tone = 255;
  params.alpha = 255;
  params.colourKey = TESTnoKey;
  params.zoomX = params.zoomY = params.zoomZ = 1.0f;
}

int TESTcallKernel(int slot, int dst, const Rect& dstRect, int src, const Rect& srcRect, EffectCall& call) {
  // The kernel gets these parameters through a global, not an argument. It points into the
  // caller's object, so it is set back to null before returning.
  CurDrawParams = call.withParams ? &call.params : nullptr;
  const int r = DrawKernelTablePtr[slot](dst, &dstRect, call.dstClip, call.dstWeights, src, &srcRect, call.srcClip,
                                         call.srcMultipliers, 0, 0, 0, call.ext.data(), call.toneAdds, 0, call.key);
  CurDrawParams = nullptr;
  return r;
}

void TESTfill(int slot, uint32_t v) {
  TESTfillWith(slot, [v](int, int) { return v; });
}

uint32_t TESTpixel(int slot, int x, int y) { return TESTrow(slot, y)[x]; }

void TESTsetTable(int n, const std::vector<uint8_t>& bytes) {
  uint8_t* block = TBLallocSlot(n, static_cast<int64_t>(bytes.size()));
  // When no block is returned, nothing is copied and the test is not told.
  if (block) std::memcpy(block, bytes.data(), bytes.size());
}

void TESTclearTables() {
  for (int n = 0; n < TableSlotCount; ++n) TBLfreeSlot(n);
  TBLfailAllocations(0);
}

namespace {
// Appends exactly four bytes in the host's byte order, so v must point to a 32-bit value.
void put(std::vector<uint8_t>& out, const void* v) {
  const uint8_t* b = static_cast<const uint8_t*>(v);
  out.insert(out.end(), b, b + 4);
}
}  // namespace

std::vector<uint8_t> TESTpointRecords(const std::vector<TESTpoint>& points) {
  std::vector<uint8_t> out;
  // The three trailing words get a conspicuous nonzero filler. Each record is 6 words, or 24
  // bytes.
  const int32_t unused = 0x7F7F7F7F;
  for (const TESTpoint& p : points) {
    put(out, &p.flags);
    put(out, &p.x);
    put(out, &p.y);
    for (int i = 0; i < 3; ++i) put(out, &unused);
  }
  return out;
}

std::vector<uint8_t> TESTmultiRecords(const std::vector<TESTmultiRecord>& records) {
  std::vector<uint8_t> out;
  const int32_t unused = 0x7F7F7F7F;
  for (const TESTmultiRecord& r : records) {
    put(out, &r.flags);
    // Order matters: flags, these seven floats and three filler words make the 44-byte record.
    for (const float* f : {&r.x, &r.y, &r.z, &r.order, &r.zoomX, &r.zoomY, &r.zoomZ}) put(out, f);
    for (int i = 0; i < 3; ++i) put(out, &unused);
  }
  return out;
}

void EffectTest::SetUp() {
  EngineTest::SetUp();
  TESTresetDisplay();
  TESTclearTables();
  ActiveTextSmoothOff = 0;
}

void EffectTest::TearDown() {
  TESTclearTables();
  ActiveTextSmoothOff = 0;
  TESTresetDisplay();
  EngineTest::TearDown();
}

void EffectTest::make(int slot, int w, int h) { ASSERT_EQ(DXGLmakeSurf(slot, w, h, 0x80000000u), 1); }
