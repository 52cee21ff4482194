/*
 * Checks the script machine's operators and value functions, along with the fixed-point maths and
 * the random generators. Operator tests go through eval, which lays operands on the shared value
 * stack, calls a command table row directly and reads back what it pushed, so no script is
 * compiled. Registers, input state and the current task are globals that the tests set beforehand.
 * The maths and random tests call their functions directly and compare with exact numbers, so a
 * change in rounding or sequence shows up.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "platform/input/input.h"
#include "script/command_table.h"
#include "shared/registers.h"
#include "shared/maths.h"
#include "script/vm/operators.h"
#include "script/vm/random.h"
#include "script/vm/vm.h"
#include "support/script_image.h"

namespace {

// Runs one row's handler over operands as the machine would; the value it pushed.
int32_t eval(int index, std::vector<ScriptOp> args) {
  // The operands are pushed and the count is then set back to 0. The entries stay in place, so the
  // handler reads them from base 0 and pushes its result over the first one. -12345 stands for a
  // handler that pushed nothing.
  ValueStack.count = 0;
  for (const ScriptOp& a : args) SCRpush(a);
  ArgFrame f{};
  f.count = static_cast<int>(args.size());
  ValueStack.count = 0;
  f.base = 0;
  f.index = static_cast<uint16_t>(index);
  CommandTable[index].exec(&f);
  return ValueStack.count > 0 ? static_cast<int32_t>(ValueStack.entries[0].value) : -12345;
}

int fn(const char* name) { return TESTcommand(name); }

class OperatorTest : public ::testing::Test {
 protected:
  void SetUp() override { TESTresetScript(); }
  void TearDown() override {
    TESTendScript();
    // Input state is global, so buttons and mouse position set by one test would otherwise be seen
    // by the next.
    InputState = {};
  }
};

TEST_F(OperatorTest, OperatorsAndValueFunctions) {
  InputState.mouseX = 10;
  InputState.mouseY = 20;
  struct Case {
    int index;
    std::vector<int32_t> args;
    int32_t result;
  };
  // Edge cases to keep: sums and products wrap, and division or remainder by 0, or of INT_MIN by
  // -1, gives 0. Row 22 shifts with the sign (-8 becomes -4) while %BitSHR( fills with zeros
  // (2147483644). Shift counts wrap at 32, so 1 shifted by 33 is 2. With the mouse at 10,20, a box
  // from 0,0 of size 10 by 30 misses because its right edge is exclusive; 11 by 21 hits.
  const Case cases[] = {
      {19, {INT_MAX, 1}, INT_MIN},        {20, {INT_MIN, 1}, INT_MAX},   {16, {65536, 65536}, 0},
      {16, {-3, 7}, -21},                 {17, {7, -2}, -3},             {18, {-7, 2}, -1},
      {17, {5, 0}, 0},                    {18, {5, 0}, 0},               {17, {INT_MIN, -1}, 0},
      {18, {INT_MIN, -1}, 0},             {22, {-8, 1}, -4},             {fn("%BitSHR("), {-8, 1}, 2147483644},
      {21, {1, 33}, 2},                   {fn("%BitSHL("), {3, 4}, 48},  {24, {-1, 0}, 1},
      {26, {-1, 0}, 0},                   {23, {2, 2}, 1},               {25, {1, 2}, 0},
      {27, {3, 3}, 1},                    {28, {3, 3}, 0},               {29, {6, 3}, 2},
      {30, {6, 3}, 5},                    {31, {6, 3}, 7},               {32, {2, 0}, 0},
      {32, {2, -1}, 1},                   {33, {0, 0}, 0},               {33, {0, 5}, 1},
      {11, {0}, -1},                      {12, {0}, 1},                  {12, {9}, 0},
      {13, {INT_MIN}, INT_MIN},           {10, {7}, 7},                  {4, {7}, 7},
      {5, {2, 3}, 5},                     {fn("%BitMask("), {0xFF, 0x0F}, 0xF0},
      {fn("%Ang("), {-1, 0}, 32767},      {fn("%Ang("), {0, -1}, -16383}, {fn("%Ang("), {1, 1}, 8191},
      {fn("%Dist("), {3, 4}, 5},          {fn("%Dist("), {INT_MIN, INT_MIN}, INT_MIN}, {fn("%Sqrt("), {99}, 9},
      {fn("%Sqrt("), {0}, 0},             {fn("%SinMul("), {16384, 100}, 100}, {fn("%CosMul("), {32768, 7}, -7},
      {fn("%AINBOX("), {10, 20, 1, 1}, 1}, {fn("%AINBOX("), {0, 0, 10, 30}, 0}, {fn("%AINBOX("), {11, 20, 5, 5}, 0},
      {fn("%AINBOX("), {INT_MAX, 0, INT_MAX, 100}, 0}, {fn("%AINBOX("), {0, 0, 11, 21}, 1},
      {fn("%MouseX"), {}, 10},            {fn("%MouseY"), {}, 20},
  };
  for (const Case& c : cases) {
    std::vector<ScriptOp> ops;
    for (int32_t a : c.args) ops.push_back(TInt(a));
    EXPECT_EQ(eval(c.index, ops), c.result) << CommandTable[c.index].name << " " << (c.args.empty() ? 0 : c.args[0]);
  }
  // The button functions return the stored value itself, 0x80 and not 1.
  InputState.heldKeys[0x110] = 0x80;
  InputState.buttonsHeld = 0x11;
  EXPECT_EQ(eval(fn("%MouseBL"), {}), 0x80);
  EXPECT_EQ(eval(fn("%MouseBR"), {}), 0);
  EXPECT_EQ(eval(fn("%PADALL"), {}), 0x11);
  EXPECT_EQ(eval(fn("%FileFlag"), {}), 0);
  // A float operand is truncated; a reference is read.
  const float f = -2.75f;
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  REGset(3, 40);
  // -2.75 is cut to -2, and register 3 holds 40, so the sum is 38.
  EXPECT_EQ(eval(19, {SCRmakeOperand(OpFloat, bits), TRef(3)}), 38);
}

TEST_F(OperatorTest, AssignmentThroughEveryReferenceKind) {
  // Local registers are kept per task, so the local references below must land in row 12.
  CurrentTaskId = 12;
  EXPECT_EQ(eval(34, {TRef(7), TInt(5)}), 5);
  EXPECT_EQ(REGget(7), 5);
  EXPECT_EQ(eval(34, {TLocal(3), TInt(6)}), 6);
  EXPECT_EQ(LocalRegisters[12][3], 6);
  // Storing through a float reference converts the integer to a float, and the pushed result is
  // still the integer.
  EXPECT_EQ(eval(34, {SCRmakeOperand(OpGlobalFloat, 8), TInt(-3)}), -3);
  EXPECT_EQ(REGgetFloat(8), -3.0f);
  EXPECT_EQ(eval(34, {SCRmakeOperand(OpLocalFloat, 4), TInt(9)}), 9);
  float lf;
  // A local float shares its storage with the integer registers, so its bits are copied out rather
  // than converted.
  std::memcpy(&lf, &LocalRegisters[12][4], 4);
  EXPECT_EQ(lf, 9.0f);
  EXPECT_EQ(eval(19, {SCRmakeOperand(OpLocalFloat, 4), TInt(1)}), 10);
  // Not a reference: nothing stored, the value pushed.
  EXPECT_EQ(eval(34, {TInt(7), TInt(11)}), 11);
  EXPECT_EQ(REGget(7), 5);
  // Out of range: ignored, read as 0.
  for (int32_t n : {5000, -1, INT_MIN}) EXPECT_EQ(eval(34, {TRef(n), TInt(1)}), 1);
  EXPECT_EQ(eval(34, {TLocal(64), TInt(1)}), 1);
  EXPECT_EQ(eval(19, {TLocal(64), TRef(5000)}), 0);
  // "@" and "@@" make references; ";" empties the stack.
  eval(15, {TInt(44)});
  EXPECT_EQ(ValueStack.entries[0].kind, OpGlobalRef);
  eval(14, {TInt(2)});
  EXPECT_EQ(ValueStack.entries[0].kind, OpLocalRef);
  // A count above 0 makes the reset visible.
  ValueStack.count = 9;
  ArgFrame f{};
  SCRopEnd(&f);
  EXPECT_EQ(ValueStack.count, 0);
}

// Angles divide a full turn into 65536 units and results are scaled so that 65536 means 1.0; 16384
// is thus a quarter turn.
TEST(Maths, CosineSineAndPolar) {
  EXPECT_EQ(MTHcos(0), 65536);
  EXPECT_EQ(MTHcos(16384), 0);
  EXPECT_EQ(MTHcos(32768), -65536);
  EXPECT_EQ(MTHsin(16384), 65536);
  EXPECT_EQ(MTHcos(65536 + 100), MTHcos(100));
  EXPECT_EQ(MTHcos(100), MTHcos(103));  // four angles share a step
  EXPECT_EQ(MTHcosEntry(2369), 40299);
  EXPECT_EQ(MTHcosEntry(3867), 5747);
  EXPECT_EQ(MTHcosEntry(3920), 4420);
  int64_t sum = 0;
  // Entries 0 to 4096 span a quarter turn, both ends included. The sum catches a wrong entry that
  // the single checks miss.
  for (int i = 0; i <= 4096; ++i) sum += MTHcosEntry(i);
  EXPECT_EQ(sum, 170922013);
  struct Case {
    int32_t x, y, angle, length;
  };
  // The length carries a factor of 256: 3,4 gives 5 * 256 = 1280. Turning the vector round adds
  // half a turn, 9672 + 32768 = 42440.
  const Case cases[] = {
      {0, 256, 16384, 65536}, {-256, 0, 32768, 65536}, {3, 4, 9672, 1280}, {300, 400, 9672, 128000},
      {-3, -4, 42440, 1280},  {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that the zero vector really writes 0 to both results.
    int32_t a = -1, l = -1;
    MTHvectorToPolar(&a, &l, c.x, c.y);
    EXPECT_EQ(a, c.angle) << c.x << "," << c.y;
    EXPECT_EQ(l, c.length) << c.x << "," << c.y;
  }
  MTHvectorToPolar(nullptr, nullptr, INT_MIN, INT_MIN);  // free value, no fault
}

TEST(Random, FastAndMersenneTwister) {
  // The generator's whole sequence follows from this state, so a fixed start gives fixed draws.
  FastRandomState = 0;
  EXPECT_EQ(RNDfast(6), 0u);
  EXPECT_EQ(RNDfast(6), 4u);
  EXPECT_EQ(RNDfast(6), 5u);
  const uint32_t s = FastRandomState;
  EXPECT_EQ(RNDfast(65536), 42331u);
  EXPECT_EQ(RNDfast(0), 0u);
  EXPECT_EQ(RNDfast(65537), 47841u);
  // Going back to the saved state separates the two calls: the first is replayed and its state
  // noted, then the draw with a bound above 65536 must move the state on.
  FastRandomState = s;
  RNDfast(65536);
  const uint32_t afterOne = FastRandomState;
  RNDfast(65537);
  EXPECT_NE(FastRandomState, afterOne);
  RNDmtReset();
  // These are the standard first outputs of the 32-bit Mersenne Twister for seed 5489, so a reset
  // must equal seeding with that number.
  EXPECT_EQ(RNDmtNext(), 3499211612u);
  EXPECT_EQ(RNDmtNext(), 581869302u);
  EXPECT_EQ(RNDmtNext(), 3890346734u);
  EXPECT_EQ(RNDmtRandom(0), 0u);
  RNDmtSetSeed(5489);
  EXPECT_EQ(RNDmtNext(), 3499211612u);
  RNDmtReset();
}

}  // namespace
