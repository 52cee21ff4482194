// The stand animator frame by frame at C++ level: character pictures from a
// temporary game folder with a "ch_pos" table, the moves against values
// worked out by hand, the cross-fade, looping, early and outside ends, and
// targets that go away and come back.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/adventure/file_registry.h"
#include "platform/display/scenario_files.h"
#include "platform/input/input.h"
#include "scene/cells/composition.h"
#include "scene/effects/filters.h"
#include "scene/effects/snapshots.h"
#include "scene/stand/stand.h"
#include "script/vm/cells.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "shared/registers.h"
#include "support/files_fixture.h"
#include "support/picture_writer.h"
#include "support/scene_fixture.h"
#include "support/script_image.h"
#include "support/surface_fixture.h"

namespace {

// Drives the stand animator through its C++ entry points and checks cells, slots, surfaces and
// registers after each update. The usual path is: cell() makes a target, key() or stepKey() fills
// keyframes, run() binds and starts them in a free slot, and frame() advances the slots before the
// test reads the result. Keyframes, bindings, slots, input and play flags are global, so cases
// start from STANDinit, set their keyframes after it, and put back the globals they changed.
constexpr int Cell = 20, Surface = 30, Binding = 7;
constexpr uint32_t Body = 0xFF336699u, Face = 0x80C08040u;

// Rows 0 and 1: row 1 holds the four groups {anchor x, y, centre x, y}.
const char* const ChPos =
    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "10 20 300 200 11 21 310 210 12 22 320 220 13 23 330 230\n";

// Gives each test a game folder of its own. A picture's number is the one in its file name, so
// 1000 loads ch01000; its thousands pick the "ch_pos" row. Character 3 has a picture but no row,
// which is what the centred fallback needs.
class StandTest : public DisplayTest {
 protected:
  // The script state and the animator tables are emptied before the pictures are written, and the
  // folder is handed over only once its files exist. The three pictures differ in size, so a wrong
  // load shows up in srcW, srcH or a centred anchor.
  void SetUp() override {
    DisplayTest::SetUp();
    TESTresetScript();
    STANDinit();
    put("Graph/ch01000.png", PNGTfromPixels(40, 60, std::vector<uint32_t>(40 * 60, Body)));
    put("Graph/ch01050.png", PNGTfromPixels(20, 30, std::vector<uint32_t>(20 * 30, Face)));
    put("Graph/ch03000.png", PNGTfromPixels(16, 8, std::vector<uint32_t>(16 * 8, Body)));
    put("Dat/ch_pos", std::vector<uint8_t>(ChPos, ChPos + std::strlen(ChPos)));
    TESTuseGameFolder(game.str());
  }
  void TearDown() override {
    STANDinit();
    TESTendScript();
    DisplayTest::TearDown();
  }
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // file is complete before anything loads it. Missing parent folders are made first, because
  // ofstream doesn't create them.
  void put(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string host = game.str() + "/" + path;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }

  // A shown cell on a 64 x 64 surface at (x, y, z), zooms 1.
  static CellRecord* cell(int32_t x, int32_t y, int32_t z, int n = Cell) {
    // Every call repaints the surface opaque black, so what an earlier case blended or loaded into
    // it is gone.
    TESTsolidSurface(Surface, 64, 64, 0xFF000000u);
    CellRecord* c = TESTmakeCell(n, Surface, x, y);
    c->z = z;
    c->zoomX = c->zoomY = 1.0f;
    return c;
  }
  // Word 0 is the key's flags and the arguments follow from word 1, so at most 15 fit. ASSERT_EQ
  // returns from this helper only; a refused key marks the test failed but the caller carries on.
  static void key(int i, uint32_t opcode, uint32_t flags, std::initializer_list<int32_t> args) {
    int32_t w[16] = {static_cast<int32_t>(flags)};
    int k = 1;
    for (int32_t a : args) w[k++] = a;
    ASSERT_EQ(STANDsetKey(i, opcode, w), 1);
  }
  // Starts keys (the rest -1) with durations on a binding to the cell.
  static void run(std::initializer_list<int32_t> keys, std::initializer_list<int32_t> durations,
                  int binding = Binding) {
    // Unused keys must be -1, which ends the program; a 0 would name keyframe 0. Missing durations
    // are 0, so those steps finish in the frame they begin. The binding is written on each call,
    // so callers need only set their keyframes first.
    int32_t k[8] = {-1, -1, -1, -1, -1, -1, -1, -1}, d[8] = {};
    int i = 0;
    for (int32_t v : keys) k[i++] = v;
    i = 0;
    for (int32_t v : durations) d[i++] = v;
    STANDsetBinding(binding, 0x10, Cell);
    ASSERT_EQ(STANDstart(binding, k, d), 1);
  }
  // The -1 updates every slot; a slot number in its place updates that one alone.
  static void frame() { STANDupdate(1, -1); }
  static CellRecord& C(int n = Cell) { return *CELLget(n); }
  static bool running(int slot = 0) { return (StandSlotTable[slot].slotFlags & StandActive) != 0; }

  TempDir game;
};

struct Pos {
  int32_t x, y, z, order;
};
// Uses EXPECT rather than ASSERT, so one wrong coordinate doesn't hide the others. Callers in
// loops add a SCOPED_TRACE to tell the cases apart.
void expectAt(const CellRecord& c, Pos p) {
  EXPECT_EQ(c.x, p.x);
  EXPECT_EQ(c.y, p.y);
  EXPECT_EQ(c.z, p.z);
  EXPECT_EQ(c.order, p.order);
}

TEST_F(StandTest, LoadSetAndLinearMoveChainInOneFrameThenMoveByHand) {
  cell(500, 260, 100)->order = 3;
  key(100, 0x2000, 0, {5, 0, 1000, 0});  // slot 5, depth 5: group 0
  key(101, 0x2010, 0, {100, 200, -100, 200, 9});
  key(102, 0x2011, 0, {0});  // linear, rounded
  // The order matters: the load stores the centre in work[0] and work[1], the set step stores f
  // and the goal, and only then can the move use them. The first two have duration 0, so one frame
  // runs through both and also plays frame 1 of the move's 4.
  run({100, 101, 102}, {0, 0, 4});
  frame();
  // The load: the picture's size, group 0 of row 1.
  EXPECT_EQ(C().srcW, 40);
  EXPECT_EQ(C().srcH, 60);
  EXPECT_EQ(C().anchorX, 10);
  EXPECT_EQ(C().anchorY, 20);
  EXPECT_EQ(C().work[0], 300);
  EXPECT_EQ(C().work[1], 200);
  EXPECT_EQ(C().shown, 1);
  EXPECT_EQ(StandSlotTable[0].step, 2);
  EXPECT_EQ(StandSlotTable[0].counter, 1);
  // Start (200, 60, 100, 3) about (300, 200) at f 100; the goal (200, -100, 200, 9).
  const Pos want[] = {{460, 216, 125, 5}, {433, 188, 150, 6}, {414, 167, 175, 8}, {400, 151, 200, 9}};
  // Each interpolated value gets a half added and is cut toward zero, then the projected offset is
  // cut again. Frame 1: x 200 x 100 / 125 = 160, giving 460; y 60 - 40 = 20, giving 216; order 3 +
  // 1.5 + 0.5 = 5. At the goal, y -100 + 0.5 is cut to -99, and -99 x 100 / 200 to -49, hence 151
  // and not 150.
  expectAt(C(), want[0]);
  // The zoom is f over the new depth: 100 / 125 here and 100 / 200 = 0.5 at the goal.
  EXPECT_FLOAT_EQ(C().zoomX, 0.8f);
  for (int f = 1; f < 4; ++f) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(running());
    frame();
    expectAt(C(), want[f]);
  }
  EXPECT_FLOAT_EQ(C().zoomY, 0.5f);
  EXPECT_FALSE(running()) << "the last step ended the program";
}

// This opcode carries f and the goal in one key and measures from the screen centre (400, 300)
// instead of the cell's work words. With f 200 the start is (500 - 400) x 100 / 200 = 50 across
// and likewise 50 down. The two zooms start different to show that each scales from its own value.
TEST_F(StandTest, CentreMoveFrameByFrame) {
  CellRecord* c = cell(500, 400, 100);
  c->order = 2;
  c->zoomY = 2.0f;
  key(100, 0x1010, 0, {200, 0, 100, -50, 300, 8});
  run({100}, {2});
  frame();  // start (50, 50, 100, 2): half-way to the goal
  expectAt(C(), {475, 300, 200, 5});
  EXPECT_FLOAT_EQ(C().zoomX, 0.5f);
  EXPECT_FLOAT_EQ(C().zoomY, 1.0f);
  frame();
  // No half is added in this move: 100 x 200 / 300 = 66.7 is cut to 66, and -50 x 200 / 300 =
  // -33.3 to -33. The rounding of the 0x2011 move would give 268 for y.
  expectAt(C(), {466, 267, 300, 8});
  EXPECT_FLOAT_EQ(C().zoomX, 200 * 0.5f / 300);
  EXPECT_FALSE(running());
}

TEST_F(StandTest, CosineArcAndHop) {
  struct Case {
    const char* what;
    Pos start;  // the cell, about the centre (400, 300) at f 100
    std::initializer_list<int32_t> goal, curve;
    int frames;
    Pos want;
    bool ends;
  };
  // The ninth cosine frame has a weight of (1 - cos(0.9 pi)) / 2 = 0.9755, so x is 95.1 and z
  // 197.6, rounded to 95 and 198; 95 x 100 / 198 = 47.98 is cut to 47, giving 447. The arc's
  // radius is 100, so at mid-step it bulges by 100 / 2 + 10 = 60: y -60 + 0.5 is cut to -59,
  // giving 241. With a2 0 just the 10 is left, giving 291. The hop adds its 40 in full at mid-step
  // and nothing at the end.
  const Case cases[] = {
      {"cosine, ninth of ten frames", {300, 250, 100, 0}, {100, 100, 50, 200, 4}, {1}, 9, {447, 324, 198, 4}, false},
      {"cosine, tenth frame: the goal exactly", {300, 250, 100, 0}, {100, 100, 50, 200, 4}, {1}, 10,
       {450, 325, 200, 4}, true},
      // Half an ellipse from (-100, 0) to (100, 0) bulging by 0.5 r + 10.
      {"arc at mid-step", {300, 300, 100, 0}, {100, 100, 0, 100, 0}, {0x10, 1, 2, 10}, 5, {400, 241, 100, 0}, false},
      {"arc with a2 0: the ratio counts as 0", {300, 300, 100, 0}, {100, 100, 0, 100, 0}, {0x10, 1, 0, 10}, 5,
       {400, 291, 100, 0}, false},
      {"hop at mid-step", {400, 300, 100, 0}, {100, 0, 0, 100, 0}, {0x10, 0, 1, 40, 0}, 5, {400, 340, 100, 0}, false},
      {"hop at the end: back at the goal", {400, 300, 100, 0}, {100, 0, 0, 100, 0}, {0x10, 0, 1, 40, 0}, 10,
       {400, 300, 100, 0}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    STANDinit();
    CellRecord* c = cell(k.start.x, k.start.y, k.start.z);
    // No load step runs here, so the centre it would have stored is written by hand.
    c->work[0] = 400;
    c->work[1] = 300;
    key(100, 0x2010, 0, k.goal);
    key(101, 0x2011, 0, k.curve);
    run({100, 101}, {0, 10});
    for (int f = 0; f < k.frames; ++f) frame();
    expectAt(C(), k.want);
    EXPECT_EQ(running(), !k.ends);
  }
}

// Moves straight to the goal (d = 0).
TEST_F(StandTest, NoDepthOrNoFocalLengthZeroesTheZoomsOnly) {
  struct Case {
    const char* what;
    uint32_t opcode;
    std::initializer_list<int32_t> set, move;
  };
  // The divisor is either f or the goal depth, so each opcode is tried with both at zero, and
  // 0x2011 also with a negative depth. The curve words differ to reach the linear, cosine and arc
  // forms.
  const Case cases[] = {
      {"goal depth 0", 0x2011, {100, 50, 50, 0, 1}, {0}},
      {"goal depth below 0", 0x2011, {100, 50, 50, -5, 1}, {1}},
      {"f 0", 0x2011, {0, 50, 50, 100, 1}, {0x10, 1, 1, 1}},
      {"centre move, f 0", 0x1010, {}, {0, 0, 50, 50, 100, 1}},
      {"centre move, goal depth 0", 0x1010, {}, {100, 0, 50, 50, 0, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    STANDinit();
    // Cleared so that the 1 expected below can only come from the animator: the cell is reported
    // as changed although its position, depth and order stay as they were.
    cell(123, 45, 100)->changed = 0;
    key(101, k.opcode, 0, k.move);
    if (k.opcode == 0x2011) {
      key(100, 0x2010, 0, k.set);
      run({100, 101}, {0, 0});
    } else {
      run({101}, {0});
    }
    frame();
    expectAt(C(), {123, 45, 100, 0});
    EXPECT_EQ(C().zoomX, 0.0f);
    EXPECT_EQ(C().zoomY, 0.0f);
    EXPECT_EQ(C().changed, 1);
  }
}

TEST_F(StandTest, TwoFadesMakeOneFadeOfTheHigherSlot) {
  TESTsolidSurface(40, 800, 600, 0xFF204060u);
  SnapSource = 40;
  cell(0, 0, 0);
  key(100, 0x1020, 0, {});
  run({100}, {4});  // slot 0
  // Both programs share keyframe 100 and the one fade cell, 1493, with its surface 993. Slots run
  // in rising order, so slot 0 sets alpha (4 - 1) x 255 / 4 = 191 first and slot 1 then overwrites
  // it with 127.
  run({100}, {2});  // slot 1: makes the fade
  OverlaysOff = RedrawAllFlag = 0;
  frame();
  ASSERT_TRUE(CELLget(1493));
  const SurfRec* s = SURFget(993);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width, 800);
  EXPECT_EQ(TESTrow(993, 10)[10], 0xFF204060u) << "the snapshot source is copied";
  EXPECT_EQ(C(1493).srcSurface, 993);
  EXPECT_EQ(C(1493).order, 990);
  EXPECT_EQ(C(1493).alphaMode, 1);
  EXPECT_EQ(C(1493).alpha, 127) << "slot 1 sets it last: (2 - 1) x 255 / 2";
  EXPECT_EQ(StandSlotTable[0].slotFlags & StandStarted, 0u);
  EXPECT_NE(StandSlotTable[1].slotFlags & StandStarted, 0u);
  EXPECT_EQ(OverlaysOff, 1);
  EXPECT_EQ(RedrawAllFlag, 1);
  // Cleared again so that the next frame has to raise it itself when the fade is taken away.
  RedrawAllFlag = 0;
  frame();  // slot 1 ends and takes its fade away
  EXPECT_FALSE(running(1));
  EXPECT_FALSE(CELLget(1493));
  EXPECT_FALSE(SURFget(993));
  EXPECT_EQ(OverlaysOff, 0);
  EXPECT_EQ(RedrawAllFlag, 1);
  // Slot 0 sets the alpha of any cell 1493 but deletes none.
  CELLcreate(1493);
  // Slot 0 has gone on counting all along and is now at 3 of 4: (4 - 3) x 255 / 4 = 63. It never
  // got StandStarted, so its own end on the next frame leaves the cell in place.
  frame();
  EXPECT_EQ(C(1493).alpha, 63);
  frame();
  EXPECT_FALSE(running(0));
  EXPECT_TRUE(CELLget(1493));
}

TEST_F(StandTest, AFadeEndedEarlyGoes) {
  cell(0, 0, 0);
  struct Case {
    const char* what;
    uint32_t keyFlags;
    std::function<void()> end;
  };
  const Case cases[] = {
      {"finished from the script", 0, [] { StandSlotTable[0].slotFlags |= StandDone; }},
      {"a looping fade finished", StandLoops, [] { StandSlotTable[0].slotFlags |= StandDone; }},
      {"skip", StandEndOnSkip, [] { PlayModeFlags = 0x400; }},
  };
  // There is no STANDinit between the cases: each fade has to free slot 0, since run() takes the
  // first free slot and the checks look at slot 0.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    key(100, 0x1020, k.keyFlags, {});
    run({100}, {10});
    frame();
    ASSERT_TRUE(CELLget(1493));
    // The first frame has to come before this, so that the fade's cell and surface exist when the
    // end is asked for. The end takes effect at the next update, even for a looping key, which
    // would otherwise never finish.
    k.end();
    frame();
    EXPECT_FALSE(CELLget(1493));
    EXPECT_FALSE(SURFget(993));
    EXPECT_EQ(OverlaysOff, 0);
    EXPECT_FALSE(running());
    PlayModeFlags = 0;
  }
}

TEST_F(StandTest, StopOrClearDuringAFadeLeavesIt) {
  cell(0, 0, 0);
  key(100, 0x1020, 0, {});
  for (bool clear : {false, true}) {
    SCOPED_TRACE(clear ? "clear" : "stop");
    run({100}, {4});
    frame();
    ASSERT_TRUE(CELLget(1493));
    if (clear) STANDclear();
    else STANDstop(0);
    frame();
    // Only the slot's own ending step removes the cell and surface and turns OverlaysOff back to
    // 0. Stopping or clearing drops the slot without that step, so all three outlive it.
    EXPECT_TRUE(CELLget(1493));
    EXPECT_TRUE(SURFget(993));
    EXPECT_EQ(OverlaysOff, 1);
    key(100, 0x1020, 0, {});
  }
}

// A move of x from 400 by 100 a frame (the counter times 100), d = 4.
void stepKey(uint32_t flags) {
  // f and both depths are 1, so the projection changes nothing and x is 400 plus the offset. The
  // goal is 400 to the right of the centre; over 4 frames each adds 100, and x directly shows the
  // counter.
  int32_t w[16] = {static_cast<int32_t>(flags), 1, 0, 400, 0, 1, 0};
  STANDsetKey(100, 0x1010, w);
}

TEST_F(StandTest, LoopingWithAndWithoutWrap) {
  for (uint32_t flags : {StandLoops | StandWraps, StandLoops}) {
    SCOPED_TRACE(flags);
    STANDinit();
    cell(400, 300, 1);
    stepKey(flags);
    run({100}, {4});
    std::vector<int32_t> xs;
    for (int f = 0; f < 10; ++f) {
      frame();
      xs.push_back(C().x);
    }
    // With StandWraps the counter starts over after 4, so the fifth frame is at 500 again. Without
    // it the counter runs on past the duration and the move overshoots its goal: frame 10 gives
    // 400 + 10 x 100 = 1400.
    const std::vector<int32_t> wraps = {500, 600, 700, 800, 500, 600, 700, 800, 500, 600};
    const std::vector<int32_t> grows = {500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400};
    EXPECT_EQ(xs, flags & StandWraps ? wraps : grows);
    EXPECT_TRUE(running());
  }
}

TEST_F(StandTest, EarlyEndsAndEndsFromOutside) {
  // Static so that the hook's lambda can read it without a capture.
  static int32_t global25;
  struct Case {
    const char* what;
    uint32_t flags;
    std::function<void()> before;  // before the second frame
    int32_t x;                     // after it
    bool ends;
  };
  // After one frame x is 500, so the second frame tells the outcomes apart: 500 and ended means
  // stopped on the spot, 600 an ordinary step, 800 a jump to the goal, and 500 still running a
  // restart.
  const Case cases[] = {
      {"a button: ends where it stands", StandEndOnButton, [] { InputState.buttonsPressed = 1; }, 500, true},
      {"no button", StandEndOnButton, [] {}, 600, false},
      {"skip", StandEndOnSkip, [] { PlayModeFlags = 0x400; }, 500, true},
      {"skip, showing the end", StandEndOnSkip | StandEndAtEnd, [] { PlayModeFlags = 0x400; }, 800, true},
      {"global value 25 below 1", StandEndOnGlobal, [] { global25 = 0; }, 500, true},
      {"global value 25 at 1", StandEndOnGlobal, [] {}, 600, false},
      {"bit 8: to the last frame", 0, [] { StandSlotTable[0].slotFlags |= StandFinishStep; }, 800, true},
      {"bit 9: again from the first", 0, [] { StandSlotTable[0].slotFlags |= StandRestart; }, 500, false},
      {"bit 10: to the last frame", 0, [] { StandSlotTable[0].slotFlags |= StandFinishAll; }, 800, true},
  };
  const StandHooksRec saved = StandHooks;
  // Answers only for number 25, so a read of another global would give 0 and end the slot in the
  // case that expects it to go on.
  StandHooks.globalValue = [](int n) { return n == 25 ? global25 : 0; };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    STANDinit();
    global25 = 1;
    InputState.buttonsPressed = 0;
    PlayModeFlags = 0;
    cell(400, 300, 1);
    stepKey(k.flags);
    run({100}, {4});
    frame();
    ASSERT_EQ(C().x, 500);
    k.before();
    frame();
    EXPECT_EQ(C().x, k.x);
    EXPECT_EQ(running(), !k.ends);
  }
  StandHooks = saved;
  InputState.buttonsPressed = 0;
  PlayModeFlags = 0;
}

TEST_F(StandTest, FinishingEveryStepRunsTheProgramOutInOneFrame) {
  for (uint32_t bit : {StandFinishAll, StandFinishStep}) {
    SCOPED_TRACE(bit);
    STANDinit();
    cell(400, 300, 1);
    stepKey(0);
    run({100, 100}, {4, 4});
    StandSlotTable[0].slotFlags |= bit;
    frame();
    // Both steps use the same key. The first jumps to 800; the second then starts from 800 with
    // its goal also at 800, so x is the same whether it finishes or plays one frame.
    EXPECT_EQ(C().x, 800);
    // Bit 8 finishes the first step only; the second plays its first frame.
    EXPECT_EQ(running(), bit == StandFinishStep);
    if (bit == StandFinishStep) {
      EXPECT_EQ(StandSlotTable[0].step, 1);
      EXPECT_EQ(StandSlotTable[0].counter, 1);
    }
  }
}

TEST_F(StandTest, LoadGroupsMissingRowsAndFailures) {
  struct Case {
    const char* what;
    int32_t picture, z, tableSlot, surface;
    int32_t anchorX, anchorY, cx, cy;  // when shown
    bool shown;
  };
  // The group is 2 for a pose of 50 and up, plus 1 when the cell's z is below the first key word:
  // picture 1050 at z 2 against 5 gives group 3. Without a usable row or table slot the anchor is
  // half the picture's size, (16 / 2, 8 / 2) for 3000, and the centre is (400, 300).
  const Case cases[] = {
      {"group 0", 1000, 10, 5, Surface, 10, 20, 300, 200, true},
      {"nearer than a0: group 1", 1000, 2, 5, Surface, 11, 21, 310, 210, true},
      {"a pose of 50 and up: group 2", 1050, 10, 5, Surface, 12, 22, 320, 220, true},
      {"both: group 3", 1050, 2, 5, Surface, 13, 23, 330, 230, true},
      {"no row 3: centred", 3000, 10, 5, Surface, 8, 4, 400, 300, true},
      {"table slot outside 0-31: centred", 1000, 10, 40, Surface, 20, 30, 400, 300, true},
      {"no picture number", 999, 10, 5, Surface, 0, 0, 0, 0, false},
      {"no such picture", 5000, 10, 5, Surface, 0, 0, 0, 0, false},
      {"a display surface", 1000, 10, 5, 1001, 0, 0, 0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    STANDinit();
    CellRecord* c = cell(0, 0, k.z);
    c->srcSurface = k.surface;
    key(100, 0x2000, 0, {k.tableSlot, 0, k.picture, 0});
    run({100}, {0});
    frame();
    EXPECT_EQ(C().shown, k.shown ? 1 : 0);
    // A failed load hides the cell and still marks it changed, and the step ends instead of trying
    // again.
    EXPECT_EQ(C().changed, 1);
    EXPECT_FALSE(running());
    if (!k.shown) continue;
    EXPECT_EQ(C().anchorX, k.anchorX);
    EXPECT_EQ(C().anchorY, k.anchorY);
    EXPECT_EQ(C().work[0], k.cx);
    EXPECT_EQ(C().work[1], k.cy);
  }
  EXPECT_EQ(SURFget(1001)->width, 800) << "the back buffer was not loaded into";
}

TEST_F(StandTest, BlendAtTheRegisteredOriginAndFilterByTheKeysBytes) {
  for (bool registered : {false, true}) {
    SCOPED_TRACE(registered);
    STANDinit();
    // The values are filled in both times and only the id differs, so a zero id alone has to make
    // the blend fall back to (0, 0). The origin is in the last two values, 10 and 20; the third is
    // the picture number.
    ScenarioFileIds[3] = registered ? 9 : 0;
    const int32_t values[8] = {5, 0, 1050, 0, 0, 0, 10, 20};
    std::memcpy(ScenarioFileValues[3], values, sizeof values);
    cell(0, 0, 0);
    key(100, 0x2001, 0, {1050, 0});
    run({100}, {0});
    frame();
    const int32_t x = registered ? 10 : 0, y = registered ? 20 : 0;
    // The face picture is 20 x 30, so its first pixel changes while the ones just past its height
    // and its width stay black. That fixes both the origin and the size.
    EXPECT_NE(TESTrow(Surface, y)[x], 0xFF000000u);
    EXPECT_EQ(TESTrow(Surface, y + 30)[x], 0xFF000000u);
    EXPECT_EQ(TESTrow(Surface, y)[x + 20], 0xFF000000u);
    if (x) {
      EXPECT_EQ(TESTrow(Surface, 0)[0], 0xFF000000u);
    }
  }
  ScenarioFileIds[3] = 0;

  // The filter against the same filter called with the twelve values spelt out.
  TESTsolidSurface(41, 64, 64, 0);
  TESTfillRandom(41, 7);
  TESTfillRandom(Surface, 7);
  ASSERT_EQ(TESTpixels(Surface), TESTpixels(41));
  // The four packed key words are read across: first the high byte of each, then the middle bytes,
  // then the low ones. 0x101112 thus supplies entries 0, 4 and 8.
  const int32_t params[12] = {0x10, 0x20, 0x30, 0x40, 0x11, 0x21, 0x31, 0x41, 0x12, 0x22, 0x32, 0x42};
  DRAWcolFilter(41, 41, 200, 0, params);
  // The seed gave both surfaces the same noise; this makes sure the filter changes it, or the
  // comparison at the end would prove nothing.
  ASSERT_NE(TESTpixels(Surface), TESTpixels(41));
  STANDinit();
  TESTmakeCell(Cell, Surface, 0, 0);
  key(100, 0x100f, 0, {200, 0, 0x101112, 0x202122, 0x303132, 0x404142});
  run({100}, {0});
  frame();
  EXPECT_EQ(TESTpixels(Surface), TESTpixels(41));
}

TEST_F(StandTest, TargetsByNumber) {
  // A cell deleted mid-step idles its slot; a cell of that number animates again.
  cell(400, 300, 1);
  stepKey(0);
  run({100}, {4});
  frame();
  CELLdelete(Cell);
  frame();
  EXPECT_TRUE(running());
  EXPECT_EQ(StandSlotTable[0].counter, 1);
  cell(400, 300, 1);
  frame();
  // The slot kept its counter of 1 while the cell was gone, so this is its second frame: 600, not
  // 500.
  EXPECT_EQ(C().x, 600);

  // A binding to a cell not there yet idles until resolved again after it exists.
  STANDinit();
  stepKey(0);
  CELLdelete(Cell);
  run({100}, {4});
  frame();
  cell(400, 300, 1);
  frame();
  EXPECT_EQ(C().x, 400);
  EXPECT_EQ(STANDsetAllDirty(), 1);
  frame();
  EXPECT_EQ(C().x, 500);

  // Registers and task-local registers as targets, by the cell record's word numbers.
  struct Case {
    int32_t kind, index;
    int32_t* x;
  };
  CELLcreate(Cell);
  // x is word 6 of the block, so register block 100 has it at 106, with y and z right after it.
  // The changed word is 18 further on, word 24 of the block.
  const Case cases[] = {{0, 100, &RegisterFile[106]}, {0x11, Cell, &LocalRegisters[Cell][6]}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    STANDinit();
    k.x[0] = 400;
    k.x[1] = 300;
    k.x[2] = 1;
    stepKey(0);
    STANDsetBinding(3, k.kind, k.index);
    int32_t keys[8] = {100, -1, -1, -1, -1, -1, -1, -1}, d[8] = {4};
    ASSERT_EQ(STANDstart(3, keys, d), 1);
    frame();
    EXPECT_EQ(k.x[0], 500);
    EXPECT_EQ(k.x[18], 1) << "changed";
  }

  // After a restore copies the tables back, the slots resolve their own bindings.
  STANDinit();
  cell(400, 300, 1);
  stepKey(0);
  run({100}, {4});
  frame();
  StandSlotState[0] = {0, 10, 1};  // as a stale state would have it
  STANDresetTargets();
  // The counter goes on from 1 to 2, so the restored step resumes at 600 instead of beginning
  // anew.
  STANDupdate(0, -1);
  EXPECT_EQ(C().x, 600);
}

// Slots as a save could bring them back: bindings and keys outside their
// tables, a register block running past the file, a display surface on the
// target, zero divisors and coordinates far beyond the screen.
TEST_F(StandTest, HostileSlotsTouchNothingOutsideTheirTargets) {
  CellRecord* c = cell(100000, -100000, 100000);
  c->work[0] = 100000;
  c->work[1] = -100000;
  c->order = INT32_MIN;
  TESTsolidSurface(31, 8, 8, 0xFF000000u);
  CellRecord* shown = TESTmakeCell(21, 31, 0, 0);
  shown->srcSurface = 1001;
  STANDsetBinding(1, 0x10, Cell);
  STANDsetBinding(2, 0, 4990);
  STANDsetBinding(3, 0x11, 1500);
  STANDsetBinding(4, 0x10, 21);
  key(100, 0x1010, StandLoops | StandWraps, {0, 0, 100000, -100000, 100000, 7});
  key(101, 0x2010, 0, {0, 100000, 100000, 100000, 1});
  key(102, 0x2011, 0, {0x10, 5, 0, 100000, 70000});
  key(103, 0x2010, 0, {7, INT32_MAX, INT32_MIN, 100000, 1});
  key(104, 0x2011, StandLoops, {1});
  key(105, 0x2000, 0, {5, 0, 1000, 0});
  key(106, 0x2001, 0, {1050, 0});
  key(107, 0x100f, 0, {255, 0, -1, -1, -1, -1});
  key(108, 0x1020, StandLoops | StandWraps, {});
  struct Raw {
    int32_t binding;
    std::vector<int32_t> keys;
    int32_t step, duration, counter;
  };
  const Raw raws[] = {
      {-1, {100}, 0, 4, 0},           {5000, {100}, 0, 4, 0},         {2, {100}, 0, 4, 0},
      {3, {100}, 0, 4, 0},            {1, {20000}, 0, 4, 0},          {1, {100}, 9, 4, 0},
      {1, {100}, -7, 4, 0},           {1, {100}, 0, 3, INT32_MAX},    {1, {101, 102}, 0, 7, 0},
      {1, {103, 104}, 0, -5, INT32_MIN}, {1, {103, 104}, 0, 1 << 30, 0}, {4, {105, 106, 107}, 0, 0, 0},
      {1, {108}, 0, INT32_MIN, 0},    {1, {108}, 0, 0, -1},
  };
  int i = 0;
  for (const Raw& r : raws) {
    // Slots are filled in directly because STANDstart refuses several of these values, such as a
    // binding of -1 or a key above 9999.
    StandSlot& sl = StandSlotTable[i++];
    sl.binding = r.binding;
    for (int k = 0; k < 8; ++k) sl.keys[k] = k < static_cast<int>(r.keys.size()) ? r.keys[k] : -1;
    sl.step = r.step;
    for (int32_t& d : sl.durations) d = r.duration;
    sl.counter = r.counter;
    sl.slotFlags = StandActive | StandCapture | StandResolve;
  }
  // A marker just below the block at 4990. The copy of the whole register file taken next then
  // catches a write on either side of it.
  RegisterFile[4989] = 11;
  const std::vector<int32_t> registers(RegisterFile, RegisterFile + RegisterCount);
  const std::vector<uint32_t> back = TESTpixels(1001);
  for (int f = 0; f < 40; ++f) STANDupdate(1, -1);
  EXPECT_EQ(std::vector<int32_t>(RegisterFile, RegisterFile + RegisterCount), registers);
  EXPECT_EQ(TESTpixels(1001), back) << "the back buffer is no picture surface";
  EXPECT_EQ(C(21).shown, 0) << "the refused load hides the target";
  // These seven have a binding, key or step that can't be resolved. They stay active without
  // counting, rather than being ended.
  for (int s : {0, 1, 2, 3, 4, 5, 6}) EXPECT_TRUE(running(s)) << "slot " << s << " idles";
  EXPECT_EQ(StandSlotTable[0].counter, 0);
}

TEST_F(StandTest, UpdateRangeAndRefusals) {
  cell(400, 300, 1);
  stepKey(0);
  run({100}, {4}, 8);
  run({100}, {4}, 8);
  // Slot 20 is one past the last, so nothing moves. The next call advances slot 1 alone and the
  // one after that both, which leaves the counters at 1 and 2.
  STANDupdate(0, 20);
  EXPECT_EQ(StandSlotTable[0].counter, 0);
  STANDupdate(0, 1);
  EXPECT_EQ(StandSlotTable[0].counter, 0);
  EXPECT_EQ(StandSlotTable[1].counter, 1);
  STANDupdate(0, -1);
  EXPECT_EQ(StandSlotTable[0].counter, 1);
  EXPECT_EQ(StandSlotTable[1].counter, 2);

  struct Case {
    const char* what;
    int32_t binding;
    std::vector<int32_t> keys;
  };
  const Case refused[] = {
      {"binding -1", -1, {100}},
      {"binding 1000", 1000, {100}},
      {"no keys", 5, {}},
      {"first key negative", 5, {-3, 100}},
      {"a key above 9999", 5, {100, 10000}},
  };
  // A refused start must not claim a slot: 0 and 1 are in use, so 2 is the one it would have
  // taken.
  for (const Case& k : refused) {
    SCOPED_TRACE(k.what);
    int32_t keys[8] = {-1, -1, -1, -1, -1, -1, -1, -1}, d[8] = {};
    std::copy(k.keys.begin(), k.keys.end(), keys);
    EXPECT_EQ(STANDstart(k.binding, keys, d), 0);
    EXPECT_FALSE(running(2));
  }
  int32_t keys[8] = {100, -1, 20000, -1, -1, -1, -1, -1}, d[8] = {};
  EXPECT_EQ(STANDstart(5, keys, d), 1) << "keys after the end are not read";
  // Slots 0 and 1 are still running and the start just above took 2, so filling begins at 3.
  for (int i = 3; i < StandSlotCount; ++i) ASSERT_EQ(STANDstart(5, keys, d), 1);
  EXPECT_EQ(STANDstart(5, keys, d), 0) << "every slot active";

  int32_t out[17];
  EXPECT_EQ(STANDsetBinding(1000, 0, 0), 0);
  EXPECT_EQ(STANDgetBinding(out, -1), 0);
  EXPECT_EQ(STANDgetBinding(nullptr, 0), 0);
  EXPECT_EQ(STANDsetKey(10000, 0, out), 0);
  EXPECT_EQ(STANDgetKey(out, 10000), 0);
  EXPECT_EQ(STANDgetKey(nullptr, 0), 0);
  EXPECT_EQ(STANDstop(20), 0);
  EXPECT_EQ(STANDstop(-1), 0);
}

}  // namespace
