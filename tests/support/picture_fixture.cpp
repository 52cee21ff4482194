/*
 * Gives a picture test a known starting state and undoes it afterwards. SetUp builds on the files
 * fixture, clears the picture state, fixes the memory figures at 1 GiB and opens an 800 x 600
 * display; TearDown lifts those overrides before the files fixture goes. The cache, scenario
 * tables and loader are globals, so both ends reset them through the same helper.
 */
#include "support/picture_fixture.h"

#include <cstring>
#include <random>

#include "platform/display/scenario_files.h"
#include "platform/display/surf_keep.h"
#include "shared/calllog.h"
#include "platform/display/display.h"
#include "platform/files/files.h"
#include "support/fpk_writer.h"
#include "support/surface_fixture.h"

namespace {
void resetPictureState() {
  // The loader is stopped before the cache and tables below are cleared.
  DXGLstopLoader();
  DXGLclearCache();
  PictureCacheLimits = {};
  for (PictureCacheEntry& e : PictureCache) e = {};
  std::memset(ScenarioFileIds, 0, sizeof ScenarioFileIds);
  std::memset(ScenarioFileNames, 0, sizeof ScenarioFileNames);
}
}  // namespace

void PictureTest::SetUp() {
  FilesTest::SetUp();
  resetPictureState();
  DXGLsetLoaderThreadEnabled(false);
  DXGLoverrideMemory(true, 1ull << 30, 1ull << 30);
  TESTresetDisplay();
  ASSERT_TRUE(TESTvideo().create("pictures", 800, 600));
  ASSERT_EQ(DXGLinit(&TESTvideo(), 800, 600, 32, 0x300), 1);
  // Emptied last, so a test sees only the calls it causes itself.
  CALLentries().clear();
}

void PictureTest::TearDown() {
  resetPictureState();
  DXGLsetLoaderThreadEnabled(true);
  DXGLoverrideMemory(false, 0, 0);
  TESTresetDisplay();
  FilesTest::TearDown();
}

void PictureTest::putPicture(const std::string& name, const std::vector<uint8_t>& bytes) { put("Graph/" + name, bytes); }

void PictureTest::mountPictures(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
  FpkWriter w("Graph\\");
  for (const auto& [name, data] : entries) w.add(name, data);
  ASSERT_TRUE(w.write(host("pictures.fpk")));
  ASSERT_GT(FPKmount("pictures.fpk", 0, 0), 0);
}

void PictureTest::setScenario(int index, uint32_t id, const char* name) {
  ScenarioFileIds[index] = id;
  std::memset(ScenarioFileNames[index], 0, ScenarioNameSize);
  std::strncpy(ScenarioFileNames[index], name, ScenarioNameSize);
}

// Stored as slot + 1, so slot 0 becomes 1 and differs from a zeroed entry.
void PictureTest::keepSlot(int e, int slot) { SurfRestoreList[e] = slot + 1; }

std::vector<uint32_t> TESTpicturePixels(int width, int height, uint32_t seed, bool opaque) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> px(static_cast<size_t>(width) * height);
  for (uint32_t& p : px) p = static_cast<uint32_t>(rng()) | (opaque ? 0xFF000000u : 0u);
  return px;
}
