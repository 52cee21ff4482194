// The chip particle system at C++ level: the table, emission, the
// integrator, the projection and the particle types, on a seeded generator
// and the reset camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "compositor/ext_params.h"
#include "platform/display/camera.h"
#include "scene/effects/chips.h"
#include "script/vm/random.h"
#include "shared/calllog.h"
#include "shared/maths.h"
#include "support/script_image.h"
#include "support/surface_fixture.h"

namespace {

using Fields = std::initializer_list<std::pair<int, int32_t>>;

class ChipTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    TESTresetScript();
    CHIPresetTable();
    FastRandomState = 12345;
    CHIPresetCamera(nullptr);
  }
  void TearDown() override {
    CHIPresetTable();
    TESTendScript();
    DisplayTest::TearDown();
  }

  // A record with the given fields over CHIPalloc's.
  static int32_t make(int32_t parent, Fields fields) {
    const int32_t n = CHIPalloc(parent);
    for (const auto& [field, value] : fields) ChipTable.records[n].f[field] = value;
    return n;
  }
  // An emitter that emits `per` sprites each frame into cells first..end-1;
  // its particles stay where they are.
  static int32_t sprites(int32_t per, int32_t first, int32_t end, Fields more = {}) {
    const int32_t e = make(0, {{2, 1}, {3, 1}, {5, per}, {7, 2}, {9, 0}, {11, first}, {12, 1}, {13, end},
                               {101, 65536}, {95, -1}});
    for (const auto& [field, value] : more) ChipTable.records[e].f[field] = value;
    return e;
  }
  static int particlesOf(int32_t e) {
    int n = 0;
    for (int i = 1; i < ChipCount; ++i)
      if (ChipTable.records[i].f[1] == e && i != e) ++n;
    return n;
  }
  static int cellCount() {
    int n = 0;
    for (int c = 0; c < ChipCellLimit; ++c) n += CellTable[c] != nullptr;
    return n;
  }
  static int32_t* f(int32_t n) { return ChipTable.records[n].f; }
  // A whole-world box and a whole-screen box for particles that must live.
  static constexpr Fields OpenBoxes = {{22, -100000}, {23, 100000}, {24, -100000}, {25, 100000}, {26, -1000000},
                                       {27, 1000000}, {28, -1000000}, {29, 1000000}, {30, -1000000}, {31, 1000000}};
};

TEST_F(ChipTest, NextFreeStaysTheLowestFreeRecord) {
  EXPECT_EQ(CHIPalloc(0), 1);
  EXPECT_EQ(CHIPalloc(1), 2);
  EXPECT_EQ(CHIPalloc(1), 3);
  EXPECT_EQ(CHIPalloc(0), 4);
  EXPECT_EQ(ChipTable.liveCount, 4);
  EXPECT_EQ(f(2)[0], 2);
  EXPECT_EQ(f(2)[1], 1);
  EXPECT_EQ(f(4)[1], 4);
  EXPECT_EQ(f(4)[10], -1);
  EXPECT_EQ(CHIPdelete(3), 1);
  EXPECT_EQ(ChipTable.nextFree, 3);
  EXPECT_EQ(CHIPdelete(2), 1);
  EXPECT_EQ(ChipTable.nextFree, 2);
  EXPECT_EQ(CHIPalloc(1), 2);
  EXPECT_EQ(ChipTable.nextFree, 3);
  // Field 0 is only stored: the number is the record's index.
  f(4)[0] = 0;
  EXPECT_EQ(CHIPdelete(4), 1);
  EXPECT_EQ(ChipTable.nextFree, 3);
  for (int32_t bad : {-1, 4097, 5000, 3}) EXPECT_EQ(CHIPdelete(bad), 0) << bad;
  // A record whose parent a script cleared is claimed again zeroed.
  f(2)[1] = 0;
  f(2)[50] = 77;
  EXPECT_EQ(CHIPdelete(0), 1);  // deletes emitter 1 only: record 2 is no longer live
  EXPECT_EQ(ChipTable.nextFree, 1);
  EXPECT_EQ(CHIPalloc(0), 1);
  EXPECT_EQ(CHIPalloc(0), 2);
  EXPECT_EQ(f(2)[50], 0);
}

TEST_F(ChipTest, DeletingAnEmitterDeletesItsParticlesAndTheirCells) {
  const int32_t a = sprites(3, 10, 20), b = sprites(2, 30, 40);
  CHIPupdateAll();
  ASSERT_EQ(particlesOf(a), 3);
  ASSERT_EQ(particlesOf(b), 2);
  for (int c : {10, 11, 12, 30, 31}) EXPECT_NE(CellTable[c], nullptr) << c;
  EXPECT_EQ(CHIPdelete(a), 1);
  EXPECT_EQ(particlesOf(a), 0);
  EXPECT_FALSE(CHIPlive(a));
  for (int c : {10, 11, 12}) EXPECT_EQ(CellTable[c], nullptr) << c;
  EXPECT_EQ(particlesOf(b), 2);
  EXPECT_EQ(ChipTable.nextFree, 1);
  EXPECT_EQ(ChipTable.liveCount, 3);
  EXPECT_EQ(CHIPdelete(0), 1);
  EXPECT_EQ(ChipTable.liveCount, 0);
  EXPECT_EQ(cellCount(), 0);
  EXPECT_EQ(CHIPdelete(0), 0);
}

TEST_F(ChipTest, AFullTableEmitsNothingWhileParticlesStillStep) {
  const int32_t e = sprites(4, 0, 100);
  const int32_t moving = make(e, {{9, 2}, {10, 5}, {11, 5}, {13, 6}, {57, 256}});
  for (const auto& [field, value] : OpenBoxes) f(moving)[field] = value;
  ASSERT_NE(CELLcreate(5), nullptr);
  while (CHIPalloc(e)) {
  }
  ASSERT_EQ(ChipTable.liveCount, 4096);
  CHIPupdateAll();
  EXPECT_EQ(cellCount(), 1);
  EXPECT_EQ(f(moving)[44], 256);
  EXPECT_EQ(ChipTable.liveCount, 4096);
}

TEST_F(ChipTest, APeriodEmitsItsCountUntilCellsRunOut) {
  const int32_t e = sprites(32, 0, 40);
  CHIPupdateAll();
  EXPECT_EQ(particlesOf(e), 32);
  CHIPupdateAll();
  EXPECT_EQ(particlesOf(e), 40);
  EXPECT_EQ(cellCount(), 40);
  CHIPupdateAll();
  EXPECT_EQ(particlesOf(e), 40);
  // A period of 3 emits on every third frame.
  const int32_t slow = sprites(1, 50, 60, {{3, 3}});
  for (int i = 0; i < 6; ++i) CHIPupdateAll();
  EXPECT_EQ(particlesOf(slow), 2);
}

TEST_F(ChipTest, EmitterCellRangesStayInsideTheCells) {
  struct Case {
    int32_t first, step, end;
    int expected;  // cells made by 20 attempts
  };
  const Case cases[] = {
      {1495, 1, 1510, 5},         // never 1500, the main task
      {0, 0, 10, 0},              // a step below 1 finds nothing
      {-5, 1, 3, 3},              // numbers below 0 are never free
      {0, 1, 2000000000, 20},     // a huge end ends at the last cell
      // From the cursor -1: 6, 13, 20, 27; wrapped to the first: 2, 9, 16, 23.
      // The steps below 0 are passed in one jump.
      {-2000000000, 7, 30, 8},
  };
  for (const Case& c : cases) {
    CHIPresetTable();
    TESTresetScript();
    const int32_t e = make(0, {{11, c.first}, {12, c.step}, {13, c.end}});
    int made = 0;
    for (int i = 0; i < 20; ++i) made += CHIPnextCell(e) >= 0;
    EXPECT_EQ(made, c.expected) << c.first << " " << c.step << " " << c.end;
    EXPECT_EQ(cellCount(), c.expected);
  }
}

TEST_F(ChipTest, OneIntegratorStepByHand) {
  const int32_t e = make(0, {{50, 50}, {51, 60}, {52, 70}, {70, 1}, {71, 2}, {72, 3}, {90, 5}, {91, 6}, {92, 7}});
  const int32_t p = make(e, {{82, 3}, {62, 10}, {76, 1}, {77, 2}, {78, 3}, {56, 100}, {57, 200}, {58, 300},
                             {79, 16384}, {75, 0x08}, {55, 0x08}, {42, 0x08}, {43, 1000}});
  CHIPstep(&ChipTable.records[p]);
  const std::pair<int, int32_t> expected[] = {
      {62, 13},                           // radius velocity first
      {56, 109}, {57, 208}, {58, 310},    // + acceleration + push, then 3 sin(A) at x
      {59, 16384}, {60, 0}, {61, 0},      // angular velocity
      {49, 13},                           // radius sees the new radius velocity
      {43, 1123}, {44, 210}, {45, 313},   // + velocity + drift, then 13 sin(59) at x
      {46, 16384},                        // angle sees the new angular velocity
      {39, 1186}, {40, 270}, {41, 383},   // + offset, then 13 sin(46) at x
  };
  for (const auto& [field, value] : expected) EXPECT_EQ(f(p)[field], value) << "field " << field;
}

TEST_F(ChipTest, TheVelocityRingTermsMoveXAndZ) {
  struct Case {
    int32_t angleC;
    int32_t dx, dz;
  };
  for (const Case& c : {Case{0, 65536, 0}, Case{16384, 0, 65536}, Case{32768, -65536, 0}}) {
    CHIPresetTable();
    const int32_t e = make(0, {});
    const int32_t p = make(e, {{55, 0x880048}, {62, 65536}, {59, 16384}, {61, c.angleC}});
    CHIPstep(&ChipTable.records[p]);
    EXPECT_EQ(f(p)[43], c.dx) << c.angleC;
    EXPECT_EQ(f(p)[44], 0);
    EXPECT_EQ(f(p)[45], c.dz) << c.angleC;
  }
}

TEST_F(ChipTest, StartShapes) {
  for (int32_t shape : {0x101, 0x111}) {
    for (int k = 0; k < 20; ++k) {
      CHIPresetTable();
      TESTresetScript();
      const int32_t e = sprites(1, 0, 10,
                                {{32, shape}, {33, 0}, {34, -1536}, {35, 0}, {36, 3072}, {37, -1536}, {38, 3072}});
      FastRandomState = 1000u + static_cast<uint32_t>(k);
      const int64_t rx = RNDfast(3072), ry = -1536 + int64_t{RNDfast(0)}, rz = RNDfast(3072);
      const int64_t a = RNDfast(65536), b = RNDfast(65536);
      FastRandomState = 1000u + static_cast<uint32_t>(k);
      ASSERT_EQ(CHIPspawn(&ChipTable.records[e]), 1);
      const int32_t* p = f(e + 1);
      if (shape == 0x101) {
        EXPECT_EQ(p[43], MTHsin(static_cast<int32_t>(a)) * rx >> 16);
        EXPECT_EQ(p[44], -1536);  // the ring lies at height min y
        EXPECT_EQ(p[45], MTHcos(static_cast<int32_t>(a)) * rz >> 16);
      } else {
        EXPECT_EQ(p[43], ((MTHcos(static_cast<int32_t>(a)) * rx >> 16) * MTHcos(static_cast<int32_t>(b))) >> 16);
        EXPECT_EQ(p[44], MTHsin(static_cast<int32_t>(a)) * ry >> 16);
        EXPECT_EQ(p[45], MTHsin(static_cast<int32_t>(b)) * rz >> 16);
      }
      EXPECT_EQ(p[39], p[43]);  // a sprite starts with world = position
    }
  }
}

TEST_F(ChipTest, Projection) {
  const int32_t e = make(0, {{11, 3}, {13, 4}, {15, 70}, {18, 45}, {21, 95}, {101, 65536}});
  ASSERT_NE(CELLcreate(3), nullptr);
  EXPECT_EQ(CHIPproject(&ChipTable.records[e]), -65536);
  const CellRecord* c = CellTable[3];
  EXPECT_EQ(c->x, 400);
  EXPECT_EQ(c->y, 300);
  EXPECT_EQ(c->order, 95);
  EXPECT_EQ(c->shown, 1);
  EXPECT_EQ(c->changed, 1);
  const double q = 5000.0 / 4999.0;
  EXPECT_NEAR(c->zoomX, 1.0 / std::sqrt(1.0 + q * q), 1e-5);
  EXPECT_EQ(c->zoomY, c->zoomX);
  // (2, 1, 3) by hand: (2, 4/3, 2q, 3) / 4.33352 -> x 769.2, y 484.6,
  // depth 0.46161, order 70 - 11; zoom from (1, 0, 2q, 3) / 3.74187.
  f(e)[39] = 512;
  f(e)[40] = 256;
  f(e)[41] = 768;
  f(e)[101] = 131072;
  EXPECT_EQ(CHIPproject(&ChipTable.records[e]), 30252);
  EXPECT_EQ(c->x, 769);
  EXPECT_EQ(c->y, 484);
  EXPECT_EQ(c->order, 59);
  EXPECT_NEAR(c->zoomX, 2 * 0.267246, 1e-5);
  // No cell in the range: the lowest depth.
  f(e)[11] = 4;
  f(e)[13] = 9;
  EXPECT_EQ(CHIPproject(&ChipTable.records[e]), INT32_MIN);
}

TEST_F(ChipTest, DepthFade) {
  CellRecord* c = CELLcreate(2);
  c->shown = 1;
  const std::pair<int32_t, int32_t> fades[] = {{52428, 204}, {49152, 255}, {49153, 254}, {65536, 0}, {0, 255}};
  for (const auto& [depth, alpha] : fades) {
    CHIPdepthFade(c, depth);
    EXPECT_EQ(c->alpha, alpha) << depth;
    EXPECT_EQ(c->shown, 1) << depth;
  }
  CHIPdepthFade(c, 65537);
  EXPECT_EQ(c->shown, 0);
}

TEST_F(ChipTest, ChipModeOneKeepsSpritesHidden) {
  ChipTable.mode = 1;
  const int32_t e = sprites(1, 0, 1, OpenBoxes);
  f(e)[9] = 2;
  for (int i = 0; i < 10; ++i) {
    CHIPupdateAll();
    ASSERT_NE(CellTable[0], nullptr);
    EXPECT_EQ(CellTable[0]->shown, 0) << i;
    EXPECT_LE(CellTable[0]->showDepth, 3);
  }
  EXPECT_EQ(CellTable[0]->showDepth, 3);
}

TEST_F(ChipTest, AStreakGrowsItsFourStepTrail) {
  const int32_t e = make(0, {{3, 1000}, {7, 3}, {9, 3}, {11, 0}, {12, 1}, {13, 1}, {57, 2560}});
  for (const auto& [field, value] : OpenBoxes) f(e)[field] = value;
  ASSERT_EQ(CHIPspawn(&ChipTable.records[e]), 1);
  ASSERT_NE(CellTable[0], nullptr);
  const CellRecord* c = CellTable[0];
  EXPECT_EQ(c->effectKind, 7);
  const int32_t rec = c->effectRecord;
  ASSERT_GT(rec, 0);
  auto param = [rec](int n) { return DRAWsetExtParam(rec, n, 0, 255); };
  EXPECT_EQ(param(1), 0xFFFFF);
  EXPECT_EQ(param(6), 1);
  EXPECT_EQ(param(3), param(5));  // zero length
  EXPECT_EQ(param(2), param(4));
  std::vector<int32_t> ys = {c->y};
  for (int i = 0; i < 6; ++i) {
    CHIPupdateAll();
    ys.push_back(c->y);
    EXPECT_EQ(param(5), c->y);
    EXPECT_EQ(param(3), ys[ys.size() > 5 ? ys.size() - 5 : 0]) << i;
  }
  EXPECT_NE(ys.front(), ys.back());
}

TEST_F(ChipTest, BoxesHideAndDelete) {
  const int32_t e = sprites(1, 0, 1, OpenBoxes);
  f(e)[9] = 2;
  CHIPupdateAll();
  ASSERT_EQ(particlesOf(e), 1);
  const int32_t p = e + 1;
  f(e)[3] = 1000;
  // Outside the screen box: hidden, kept.
  f(p)[22] = 1000;
  CHIPupdateAll();
  ASSERT_NE(CellTable[0], nullptr);
  EXPECT_EQ(CellTable[0]->shown, 0);
  EXPECT_TRUE(CHIPlive(p));
  // Outside the world box: cell and particle go.
  f(p)[27] = -1;
  CHIPupdateAll();
  EXPECT_EQ(CellTable[0], nullptr);
  EXPECT_FALSE(CHIPlive(p));
  // A particle whose cell another command deleted dies at its next step.
  f(e)[3] = 1;
  f(e)[4] = 0;
  CHIPupdateAll();
  ASSERT_TRUE(CHIPlive(p));
  f(e)[3] = 1000;
  CELLdelete(0);
  CHIPupdateAll();
  EXPECT_FALSE(CHIPlive(p));
}

TEST_F(ChipTest, TheCameraFollowsAnEmitterButTheViewStaysIdentity) {
  const int32_t e = make(0, {{8, 1}, {43, 2560}, {44, 512}, {45, 0}, {46, 16384}, {49, 256}});
  const Matrix4 projection = ViewMatrices.projection;
  CALLentries().clear();
  CHIPupdateAll();
  // T = (10 + cos(A) sin(B) r, 2 + r sin(A), cos(A) cos(B) r) / 256 with A a quarter turn.
  EXPECT_EQ(TESTcallsMatching({"DXGLsetCamera"}),
            std::vector<std::string>{"DXGLsetCamera(10.0,3.0,0.0,1.0,1.5707964,0.0000000,0.0)"});
  EXPECT_EQ(std::memcmp(&projection, &ViewMatrices.projection, sizeof projection), 0);
  const int32_t p = make(e, {{11, 7}, {13, 8}});
  ASSERT_NE(CELLcreate(7), nullptr);
  CHIPproject(&ChipTable.records[p]);
  EXPECT_EQ(CellTable[7]->x, 400);
  EXPECT_EQ(CellTable[7]->y, 300);
}

}  // namespace
