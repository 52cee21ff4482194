// Cell drawing: how a cell's fields become the kernel slot, the rectangles,
// the multipliers, weights and tone additions the kernel is called with.
#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <utility>

#include "compositor/ext_params.h"
#include "compositor/kernels.h"
#include "platform/display/display.h"
#include "platform/movie/movie.h"
#include "scene/cells/cell_draw.h"
#include "support/movie_play_fixture.h"
#include "support/scene_fixture.h"
#include "support/script_image.h"
#include "support/surface_fixture.h"

namespace {

// Captures the arguments with which CELLdraw calls a drawing kernel, so that tests can compare
// them without looking at pixels. The fixture points DrawKernelTablePtr at a table of recording
// kernels, one for each slot, and puts the real table back afterwards. A test changes fields of a
// cell, draws it and reads the globals Last and Calls. Only the clip test switches to the real
// kernels, to see that an empty clip leaves the surface alone.
struct KernelCall {
  int slot = -1;
  int dst = 0, src = 0;
  Rect dstRect{}, dstClip{}, srcRect{};
  bool srcClip = false;
  std::array<int32_t, 4> mult{}, weights{}, tone{};
  int32_t param0 = 0, param1 = 0;
  uint32_t key = 0;
  const DrawParamBlock* params = nullptr;
};
// Kernels are plain function pointers and cannot carry state, so the recordings go into globals.
KernelCall Last;
int Calls;
int WatchedMovie = -1;
bool MovieLockHeld;

// One instance for each slot, so that the table entry that was called reports its own index.
template <int Slot>
int recordKernel(int dstSurf, const Rect* dstRect, const Rect* dstClip, const int32_t* dstWeights, int srcSurf,
                 const Rect* srcRect, const Rect* srcClip, const int32_t* srcMultipliers, int32_t extParam0, int32_t,
                 int32_t, int32_t* extParams, const int32_t* toneAdds, int32_t, uint32_t colourKey) {
  ++Calls;
  Last = KernelCall{};
  if (WatchedMovie >= 0) {
    std::mutex& m = MovieSlotTable[WatchedMovie].lock.mutex;
    MovieLockHeld = !m.try_lock();
    if (!MovieLockHeld) m.unlock();
  }
  Last.slot = Slot;
  Last.dst = dstSurf;
  Last.src = srcSurf;
  Last.dstRect = *dstRect;
  Last.dstClip = *dstClip;
  Last.srcRect = *srcRect;
  Last.srcClip = srcClip != nullptr;
  for (int i = 0; i < 4; ++i) {
    Last.mult[i] = srcMultipliers[i];
    Last.weights[i] = dstWeights[i];
    Last.tone[i] = toneAdds[i];
  }
  Last.param0 = extParam0;
  // Without effect parameters the pointer is null, recorded as -1 so that it differs from a
  // parameter of 0.
  Last.param1 = extParams ? extParams[0] : -1;
  Last.key = colourKey;
  // Has to be taken during the call, since CELLdraw sets CurDrawParams back to null before it
  // returns.
  Last.params = CurDrawParams;
  return 1;
}

// Expands the index sequence into one kernel for each slot, in order, so the recording table has
// the same size and indices as the real one.
template <int... I>
constexpr std::array<DrawKernel, DrawKernelCount> recordingTable(std::integer_sequence<int, I...>) {
  return {recordKernel<I>...};
}
constexpr auto Recording = recordingTable(std::make_integer_sequence<int, DrawKernelCount>{});

class CellDrawTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    TESTresetScript();
    TESTresetScene();
    TESTsolidSurface(3, 200, 100, 0xFF808080u);
    // Done after the base set-up, so that the draws of the test itself reach the recorders.
    DrawKernelTablePtr = Recording.data();
    Calls = 0;
  }
  void TearDown() override {
    // The pointer is global; left alone, later tests would record calls instead of drawing.
    DrawKernelTablePtr = DrawKernelTable;
    TESTendScript();
    DisplayTest::TearDown();
  }
  // Puts a 10 by 20 piece of surface 3 at (100, 50) with anchor (5, 6), so unscaled it covers (95,
  // 44) to (105, 64). Cases rely on each call giving back the default zoom, alpha, mode and tone,
  // whatever the case before it changed.
  CellRecord* cell() {
    CellRecord* c = TESTmakeCell(1, 3, 100, 50);
    c->srcX = 2;
    c->srcY = 3;
    c->srcW = 10;
    c->srcH = 20;
    c->anchorX = 5;
    c->anchorY = 6;
    return c;
  }
};

bool same(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string str(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

using A4 = std::array<int32_t, 4>;

TEST_F(CellDrawTest, FieldsToKernelArguments) {
  // Multipliers, weights and tone are listed blue, green, red, alpha. Zoom acts on the anchor too:
  // at zoomY 0.5 the top is 50 - 6 * 0.5 = 47 and the height 10, so the bottom is 57.
  struct Case {
    const char* name;
    void (*set)(CellRecord*);
    int slot;
    Rect dst, src;
    A4 mult, weights, tone;
  } cases[] = {
      {"plain", [](CellRecord*) {}, 0, {95, 44, 105, 64}, {2, 3, 12, 23}, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"zoom 1.0 x 0.5 takes the scaled kernel", [](CellRecord* c) { c->zoomY = 0.5f; }, 8, {95, 47, 105, 57},
       {2, 3, 12, 23}, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"mirrored at x 400",
       [](CellRecord* c) {
         // A mirrored cell keeps its destination in order and reverses the source, which runs from
         // pixel 99 down to just before -1. The destination ends at 399, one pixel left of x.
         c->zoomX = -1.0f;
         c->srcX = 0;
         c->srcW = 100;
         c->anchorX = 0;
         c->x = 400;
       },
       8, {299, 44, 399, 64}, {99, 3, -1, 23}, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"blend at alpha 255 is an opaque copy", [](CellRecord* c) { c->alphaMode = 1; }, 0, {95, 44, 105, 64},
       {2, 3, 12, 23}, {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"blend at 255 scaled",
       [](CellRecord* c) {
         c->alphaMode = 1;
         // The anchor doubles as well: 100 - 5 * 2 = 90 and 50 - 6 * 2 = 38, with a size of 20 by
         // 40. Unlike the unscaled case, a scaled blend at 255 keeps a blending slot.
         c->zoomX = c->zoomY = 2.0f;
       },
       14, {90, 38, 110, 78}, {2, 3, 12, 23}, {255, 255, 255, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"blend at 128 with a key",
       [](CellRecord* c) {
         c->alphaMode = 1;
         c->alpha = 128;
         // The key moves the choice from slot 6 to slot 7. The destination keeps 255 - 128 = 127.
         c->colourKey = 0xFF00FF00u;
       },
       7, {95, 44, 105, 64}, {2, 3, 12, 23}, {128, 128, 128, 128}, {127, 127, 127, 127}, {0, 0, 0, 0}},
      {"add",
       [](CellRecord* c) {
         c->alphaMode = 2;
         // Adding leaves the destination at its full weight of 255 and scales only the source.
         c->alpha = 64;
       },
       6, {95, 44, 105, 64}, {2, 3, 12, 23}, {64, 64, 64, 64}, {255, 255, 255, 255}, {0, 0, 0, 0}},
      {"subtract",
       [](CellRecord* c) {
         c->alphaMode = 3;
         // Subtracting is adding with negated multipliers.
         c->alpha = 100;
       },
       6, {95, 44, 105, 64}, {2, 3, 12, 23}, {-100, -100, -100, -100}, {255, 255, 255, 255}, {0, 0, 0, 0}},
      {"tone 128 toward white",
       [](CellRecord* c) {
         c->tone = 128;
         // The tone is the share of its own colour that the cell keeps: 128 stays as the
         // multiplier, and the other 127 parts of white are added.
         c->toneColour = 0xFFFFFF;
       },
       4, {95, 44, 105, 64}, {2, 3, 12, 23}, {128, 128, 128, 0}, {0, 0, 0, 0}, {127, 127, 127, 0}},
      {"tone toward a colour on a blend",
       [](CellRecord* c) {
         c->tone = 0;
         // At tone 0 the cell's own colour is gone and this one is added whole, blue first. The
         // alpha of 200 remains in the fourth multiplier and leaves the destination 255 - 200 =
         // 55.
         c->toneColour = 0x204080;
         c->alphaMode = 1;
         c->alpha = 200;
       },
       6, {95, 44, 105, 64}, {2, 3, 12, 23}, {0, 0, 0, 200}, {55, 55, 55, 55}, {0x80, 0x40, 0x20, 0}},
      {"mode beyond 3 is opaque", [](CellRecord* c) { c->alphaMode = 9; }, 0, {95, 44, 105, 64}, {2, 3, 12, 23},
       {255, 255, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    CellRecord* cl = cell();
    c.set(cl);
    Calls = 0;
    CELLdraw(1001, 1, nullptr);
    ASSERT_EQ(Calls, 1) << c.name;
    EXPECT_EQ(Last.slot, c.slot) << c.name;
    EXPECT_TRUE(same(Last.dstRect, c.dst)) << c.name << " " << str(Last.dstRect);
    EXPECT_TRUE(same(Last.srcRect, c.src)) << c.name << " " << str(Last.srcRect);
    EXPECT_TRUE(same(LastDrawRect, c.dst)) << c.name;
    EXPECT_EQ(Last.mult, c.mult) << c.name;
    EXPECT_EQ(Last.weights, c.weights) << c.name;
    EXPECT_EQ(Last.tone, c.tone) << c.name;
    // The kernel finds the cell's own record through CurDrawParams, which is valid only while the
    // draw lasts.
    EXPECT_EQ(Last.params, cl) << c.name;
    EXPECT_TRUE(Last.srcClip) << c.name;
    EXPECT_EQ(CurDrawParams, nullptr) << c.name;
  }
}

TEST_F(CellDrawTest, NothingIsDrawn) {
  struct Case {
    const char* name;
    void (*set)(CellRecord*);
    int dst;
  } cases[] = {
      {"hidden", [](CellRecord* c) { c->shown = 0; }, 1001},
      {"alpha 0", [](CellRecord* c) { c->alpha = 0; }, 1001},
      {"add with alpha 0 or below",
       [](CellRecord* c) {
         c->alphaMode = 2;
         c->alpha = -5;
       },
       1001},
      {"subtract with alpha below 0",
       [](CellRecord* c) {
         c->alphaMode = 3;
         // Negating this alpha would give a positive multiplier and brighten the picture, so
         // values below zero have to stop the draw.
         c->alpha = -1;
       },
       1001},
      {"clip index outside the table", [](CellRecord* c) { c->clipIndex = 16; }, 1001},
      {"negative clip index", [](CellRecord* c) { c->clipIndex = -1; }, 1001},
      {"empty destination slot", [](CellRecord*) {}, 40},
  };
  for (const auto& c : cases) {
    c.set(cell());
    // A marker no draw here would produce; it must survive, since a skipped cell may not touch
    // LastDrawRect.
    LastDrawRect = Rect{1, 2, 3, 4};
    Calls = 0;
    CELLdraw(c.dst, 1, nullptr);
    EXPECT_EQ(Calls, 0) << c.name;
    EXPECT_TRUE(same(LastDrawRect, Rect{1, 2, 3, 4})) << c.name;
  }
  Calls = 0;
  CELLdraw(1001, 77, nullptr);  // no such cell
  EXPECT_EQ(Calls, 0);
}

TEST_F(CellDrawTest, ClipsNarrowTheDestination) {
  CellRecord* c = cell();
  CELLdraw(1001, 1, nullptr);
  // Without a clip from the caller or the cell, the whole surface is the limit.
  EXPECT_TRUE(same(Last.dstClip, Rect{0, 0, 800, 600}));
  const Rect given{10, 20, 700, 500};
  CELLdraw(1001, 1, &given);
  EXPECT_TRUE(same(Last.dstClip, given));
  CELLsetClip(1, Rect{50, 0, 900, 400});
  CELLdraw(1001, 1, &given);
  // The intersection of the surface, the caller's rectangle and the cell's entry: 50 and 400 come
  // from the entry, 20 and 700 from the caller.
  EXPECT_TRUE(same(Last.dstClip, Rect{50, 20, 700, 400}));
  // An all-zero entry: the kernel gets an empty clip and draws nothing.
  c->clipIndex = 9;
  CELLdraw(1001, 1, nullptr);
  EXPECT_TRUE(same(Last.dstClip, Rect{0, 0, 0, 0}));
  // From here on real pixels are checked; TearDown sets the same table again.
  DrawKernelTablePtr = DrawKernelTable;
  DXGLfill(1001, nullptr, 0xFF000000u);
  CELLdraw(1001, 1, nullptr);
  EXPECT_EQ(TESTrow(1001, 50)[100], 0xFF000000u);
  // The counter-check: with the first entry the same pixel, inside the cell's rectangle, does get
  // painted.
  c->clipIndex = 0;
  CELLdraw(1001, 1, nullptr);
  EXPECT_EQ(TESTrow(1001, 50)[100], 0xFF808080u);
}

TEST_F(CellDrawTest, EffectsChooseTheirSlotAndParameters) {
  CellRecord* c = cell();
  c->effectRecord = DRAWallocExtParams(1);
  ASSERT_GT(c->effectRecord, 0);
  // The first parameter reaches the kernel as an argument of its own, the second through the
  // parameter pointer.
  DRAWsetExtParam(c->effectRecord, 0, 42, 0);
  DRAWsetExtParam(c->effectRecord, 1, 7, 0);
  c->effectKind = 3;  // CExtDraw 2
  CELLdraw(1001, 1, nullptr);
  EXPECT_EQ(Last.slot, 34);
  EXPECT_EQ(Last.param0, 42);
  EXPECT_EQ(Last.param1, 7);
  c->effectKind = 48;
  CELLdraw(1001, 1, nullptr);
  // The slot is the effect kind plus 31: 3 gives 34, and 48, the last kind, gives 79.
  EXPECT_EQ(Last.slot, 79);
  c->effectKind = 49;  // past the table: the plain choice
  CELLdraw(1001, 1, nullptr);
  EXPECT_EQ(Last.slot, 0);
  EXPECT_EQ(Last.param1, -1);
  c->effectKind = 3;
  c->effectRecord = 5000;  // outside: the record never handed out
  CELLdraw(1001, 1, nullptr);
  // A bad record number does not cancel the effect; the kernel is still chosen and sees zero
  // parameters.
  EXPECT_EQ(Last.slot, 34);
  EXPECT_EQ(Last.param0, 0);
  DRAWfreeExtParams(1);
}

TEST_F(CellDrawTest, DrawingAMoviesCellHoldsItsLock) {
  TestPlayingMovie movie(2);
  ASSERT_TRUE(movie.playing());
  cell();
  WatchedMovie = 2;
  CELLdraw(1001, 1, nullptr);
  EXPECT_FALSE(MovieLockHeld);  // the movie shows in no cell
  // The slot's real binding is kept and put back, so the playing movie is taken down with the cell
  // it started with.
  const int32_t bound = MovieSlotTable[2].cell;
  MovieSlotTable[2].cell = 1;
  CELLdraw(1001, 1, nullptr);
  EXPECT_TRUE(MovieLockHeld);
  MovieSlotTable[2].cell = bound;
  // Stops the recording kernels from touching the movie's mutex in later tests.
  WatchedMovie = -1;
  EXPECT_EQ(Calls, 2);
}

TEST_F(CellDrawTest, SetClipSharesEntriesAndRefusesTheSeventeenth) {
  TESTmakeCell(2, 3, 0, 0);
  // This rectangle is already held by entry 0, so that index is returned and no new entry is used.
  EXPECT_EQ(CELLsetClip(1, Rect{0, 0, 800, 600}), 0);
  EXPECT_EQ(CELLsetClip(1, Rect{1, 1, 2, 2}), 1);
  EXPECT_EQ(CELLsetClip(2, Rect{1, 1, 2, 2}), 1);
  // No cell has the number -1, yet each new rectangle still gets an entry, which fills the table
  // up to index 15.
  for (int i = 2; i < 16; ++i) EXPECT_EQ(CELLsetClip(-1, Rect{i, 0, 9, 9}), i);
  // With the table full a new rectangle gives -1, and cell 2 keeps the entry it shares with cell
  // 1.
  EXPECT_EQ(CELLsetClip(2, Rect{99, 0, 9, 9}), -1);
  EXPECT_EQ(CellTable[2]->clipIndex, 1);
  EXPECT_EQ(ClipRectCount, 16);
}

}  // namespace
