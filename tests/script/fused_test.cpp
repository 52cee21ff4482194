// The statements the machine runs in one step leave everything as running
// their ops one by one does. Each case runs twice as is and twice with ";"
// taken through a handler, which makes every statement go op by op; the
// registers, local registers, value stack, machine words, task record,
// boxes and the position reached must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "script/command_table.h"
#include "script/modules.h"
#include "script/vm/cells.h"
#include "script/vm/flow.h"
#include "script/vm/operators.h"
#include "script/vm/vm.h"
#include "shared/registers.h"
#include "support/script_image.h"

namespace {

constexpr int End = 3, Assign = 34;
const int If = TESTcommand("If", StStatementStart);
const int Jump = TESTcommand("Jump", StStatementStart);
const int If2 = TESTcommand("If2", StStatementStart);
const int Continue = TESTcommand("Continue", StStatementStart);
const int EndIf = TESTcommand("EndIf", StStatementStart);

// Label "L" (pool 0) lies past the code; "M" (pool 2) is no label. Block 0
// is an If2 and block 1 its EndIf, both past the code too, so every jump ends
// the run where it lands.
constexpr uint32_t LabelL = 0, LabelM = 2;

ScriptOp floatOp(uint16_t kind, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return SCRmakeOperand(kind, bits);
}

// Registers and local registers at the edges of their tables, constants at
// the edges of the integers, and the kinds that are never fused.
const std::vector<ScriptOp> Values = {
    TInt(7),     TInt(0),     TInt(-1),    TInt(INT_MIN), TInt(33),
    TRef(0),     TRef(4999),  TRef(5000),  TRef(-1),      TLocal(0),
    TLocal(63),  TLocal(64),  TLocal(-1),  floatOp(OpFloat, 2.5f), SCRmakeOperand(OpGlobalFloat, 3),
    SCRmakeOperand(OpLocalFloat, 2), TStr(LabelL),
};
const std::vector<ScriptOp> Targets = {
    TRef(5), TRef(0), TRef(4999), TRef(5000), TRef(-1), TLocal(3), TLocal(63), TLocal(64),
    TLocal(-1), SCRmakeOperand(OpGlobalFloat, 6), SCRmakeOperand(OpLocalFloat, 4), TInt(9),
};

bool plain(const ScriptOp& op) { return op.kind == OpInt || op.kind == OpGlobalRef || op.kind == OpLocalRef; }

std::vector<int> binaryRows() {
  std::vector<int> rows;
  for (int i = 0; i < CommandCount; ++i)
    if (CommandTable[i].leftOperands == 1 && SCRbinaryOperator(CommandTable[i].exec) != BinNone) rows.push_back(i);
  return rows;
}

struct Case {
  std::string name;
  std::vector<ScriptOp> ops;
  bool fuses;         // the first op's statement has a fused shape
  int stack = 0;      // entries on the value stack before the run
  bool badTask = false;  // the running task number is outside the cells: local registers read 0
  uint32_t labelAt = TOff(40);  // where "L" lies
  int32_t reg1 = INT32_MIN;      // register 1 after each pass, when given
};

struct Outcome {
  uint32_t next, status, execStatus, nextOp, jumpTarget;
  int argCursor, stackCount, boxes, taskModule;
  std::vector<ScriptOp> stack;
  std::vector<int32_t> registers, locals;
  std::string taskModuleName;

  bool operator==(const Outcome& o) const {
    auto sameOps = [](const std::vector<ScriptOp>& a, const std::vector<ScriptOp>& b) {
      return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ScriptOp& x, const ScriptOp& y) {
        return x.flags == y.flags && x.kind == y.kind && x.value == y.value;
      });
    };
    return next == o.next && status == o.status && execStatus == o.execStatus && nextOp == o.nextOp &&
           jumpTarget == o.jumpTarget && argCursor == o.argCursor && stackCount == o.stackCount && boxes == o.boxes &&
           taskModule == o.taskModule && sameOps(stack, o.stack) && registers == o.registers && locals == o.locals &&
           taskModuleName == o.taskModuleName;
  }
};

std::string describe(const Outcome& o) {
  return "next " + std::to_string(o.next) + " status " + std::to_string(o.status) + " exec " +
         std::to_string(o.execStatus) + " nextOp " + std::to_string(o.nextOp) + " jumpTarget " +
         std::to_string(o.jumpTarget) + " cursor " + std::to_string(o.argCursor) + " stack " +
         std::to_string(o.stackCount) + " boxes " + std::to_string(o.boxes) + " reg5 " +
         std::to_string(o.registers[5]) + " local3 " + std::to_string(o.locals[3]);
}

// ";" through a handler: the same effect, but no statement is fused.
void endHandler(ArgFrame* f) { SCRopEnd(f); }

class FusedTest : public ::testing::Test {
 protected:
  void SetUp() override { TESTresetScript(); }
  void TearDown() override { TESTendScript(); }

  void prepare(const Case& c) {
    for (int i = 0; i < RegisterCount; ++i) RegisterFile[i] = i * 7919 - 3;
    RegisterFile[4999] = INT_MIN;
    RegisterFile[3] = floatBits(1.75f);
    for (int i = 0; i < LocalRegisterCount; ++i) LocalRegisters[MainTaskId][i] = i * 31 - 5;
    LocalRegisters[MainTaskId][63] = INT_MAX;
    LocalRegisters[MainTaskId][2] = floatBits(-4.5f);
    ValueStack.count = c.stack;
    for (int i = 0; i < ValueStackSize; ++i) ValueStack.entries[i] = TInt(1000 + i);
    ExecStatus = NextOp = JumpTarget = 0;
    ArgCursor = 5;
    CurrentTaskId = c.badTask ? -1 : MainTaskId;
    CurrentTask = CellTable[MainTaskId];
    CurrentModule = CurrentTask->taskModule;
    CallDepthTop = SCRtaskStack(MainTaskId);
  }

  static int32_t floatBits(float f) {
    int32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
  }

  Outcome runOnce(const Case& c) {
    prepare(c);
    const size_t boxes = HOSTheadlessBoxesShown().size();
    Outcome o{};
    o.next = SCRrun(TPos(0), &o.status);
    o.execStatus = ExecStatus;
    o.nextOp = NextOp;
    o.jumpTarget = JumpTarget;
    o.argCursor = ArgCursor;
    o.stackCount = ValueStack.count;
    for (int i = 0; i < ValueStack.count && i < ValueStackSize; ++i) o.stack.push_back(ValueStack.entries[i]);
    o.boxes = static_cast<int>(HOSTheadlessBoxesShown().size() - boxes);
    o.registers.assign(RegisterFile, RegisterFile + RegisterCount);
    o.locals.assign(LocalRegisters[MainTaskId], LocalRegisters[MainTaskId] + LocalRegisterCount);
    o.taskModule = CurrentTask->taskModule;
    o.taskModuleName = CurrentTask->taskModuleName;
    return o;
  }

  // Both passes: the first resolves the labels, the second uses them.
  std::vector<Outcome> run(const Case& c, bool general, uint16_t* form) {
    SCRoverrideHandler(End, general ? endHandler : nullptr);
    TestImage img;
    img.ops = c.ops;
    img.pool = std::string("L\0M\0", 4);
    img.labels = {LabelEntry{0, LabelL, 1, c.labelAt}};
    img.blocks = {BlockEntry{1, 1, TOff(50)}, BlockEntry{1, 4, TOff(60)}};
    const int slot = TESTinstallModule("fused", img);
    EXPECT_EQ(SCRstartMain("fused"), 1);
    std::vector<Outcome> out{runOnce(c), runOnce(c)};
    const ScriptSlot* s = SCRslotRecord(slot);
    *form = s->fusedForms ? s->fusedForms[0] : 0;
    SCRfreeSlot(slot);
    return out;
  }

  // Runs every case both ways; returns how many ran fused.
  int check(const std::vector<Case>& cases) {
    int fused = 0, failures = 0;
    for (const Case& c : cases) {
      uint16_t form = 0, unused = 0;
      const std::vector<Outcome> a = run(c, false, &form);
      const std::vector<Outcome> b = run(c, true, &unused);
      // 0: never worked out, 1: runs op by op.
      const bool ranFused = (form & 0xFF) > 1;
      fused += ranFused;
      if (ranFused != c.fuses) {
        ADD_FAILURE() << c.name << (c.fuses ? ": not fused" : ": fused");
        ++failures;
      }
      for (size_t pass = 0; pass < a.size(); ++pass) {
        if (c.reg1 != INT32_MIN && a[pass].registers[1] != c.reg1) {
          ADD_FAILURE() << c.name << " pass " << pass << ": register 1 is " << a[pass].registers[1];
          ++failures;
        }
        if (!(a[pass] == b[pass])) {
          ADD_FAILURE() << c.name << " pass " << pass << "\n fused:   " << describe(a[pass])
                        << "\n general: " << describe(b[pass]);
          ++failures;
        }
      }
      if (failures > 10) break;
    }
    return fused;
  }
};

std::string name(const ScriptOp& op) {
  return std::to_string(op.kind) + ":" + std::to_string(static_cast<int32_t>(op.value));
}

TEST_F(FusedTest, AssignmentsAgreeWithTheOpByOpRun) {
  const int plus = 19;
  std::vector<Case> cases;
  for (const ScriptOp& r : Targets) {
    const bool ref = r.kind == OpGlobalRef || r.kind == OpLocalRef;
    for (const ScriptOp& x : Values) {
      cases.push_back({"assign " + name(r) + " = " + name(x), {r, x, TCmd(Assign, 1), TCmd(End)}, ref && plain(x)});
      cases.push_back({"assign " + name(r) + " = " + name(x) + " + @@63",
                       {r, x, TLocal(63), TCmd(plus, 1), TCmd(Assign, 1), TCmd(End)},
                       ref && plain(x)});
    }
  }
  // Every operator over the edges of the integers and of the tables.
  const std::vector<ScriptOp> operands = {TInt(7),      TInt(INT_MIN), TInt(-1),   TInt(0),    TInt(33),
                                          TRef(4999),   TLocal(63),    TRef(5000), TLocal(64), floatOp(OpFloat, -2.5f)};
  for (int row : binaryRows())
    for (const ScriptOp& x : operands)
      for (const ScriptOp& y : operands)
        cases.push_back({"op" + std::to_string(row) + " " + name(x) + " " + name(y),
                         {TRef(5), x, y, TCmd(row, 1), TCmd(Assign, 1), TCmd(End)},
                         plain(x) && plain(y)});
  const int fused = check(cases);
  EXPECT_GT(fused, static_cast<int>(cases.size()) / 2);
}

TEST_F(FusedTest, JumpsAndBlocksAgreeWithTheOpByOpRun) {
  const int less = TESTcommand("<"), equal = TESTcommand("==");
  std::vector<Case> cases;
  for (const ScriptOp& x : Values) {
    const bool p = plain(x);
    const std::string n = name(x);
    for (uint32_t label : {LabelL, LabelM}) {
      const std::string l = label == LabelL ? " L" : " M";
      cases.push_back({"If " + n + l, {x, TStr(label), TCmd(If, 2), TCmd(End)}, p});
      cases.push_back({"If " + n + " < 7" + l, {x, TInt(7), TCmd(less, 1), TStr(label), TCmd(If, 2), TCmd(End)}, p});
      cases.push_back(
          {"If " + n + " == @@63" + l, {x, TLocal(63), TCmd(equal, 1), TStr(label), TCmd(If, 2), TCmd(End)}, p});
    }
    for (const ScriptOp& b : {TInt(0), TInt(1), TInt(2), TInt(-1), TRef(0)}) {
      const std::string bn = " block " + name(b);
      cases.push_back({"If2 " + n + bn, {b, x, TCmd(If2, 2), TCmd(End)}, p});
      cases.push_back({"If2 " + n + " < 7" + bn, {b, x, TInt(7), TCmd(less, 1), TCmd(If2, 2), TCmd(End)}, p});
    }
    cases.push_back({"Continue " + n, {x, TCmd(Continue, 1), TCmd(End)}, p});
    cases.push_back({"EndIf " + n, {x, TCmd(EndIf, 1), TCmd(End)}, x.kind != OpString});
  }
  for (uint32_t label : {LabelL, LabelM})
    cases.push_back({"Jump " + std::to_string(label), {TStr(label), TCmd(Jump, 1), TCmd(End)}, true});
  for (int32_t b : {0, 1, 2, 7, -1})
    cases.push_back({"Continue block " + std::to_string(b), {TInt(b), TCmd(Continue, 1), TCmd(End)}, true});
  const int fused = check(cases);
  EXPECT_GT(fused, static_cast<int>(cases.size()) / 2);
}

// Near-miss shapes run op by op; a full value stack or a task number outside
// the cells gives the same result either way.
TEST_F(FusedTest, OtherShapesAndStatesAgreeWithTheOpByOpRun) {
  const int plus = 19, less = TESTcommand("<");
  std::vector<Case> cases = {
      {"three operands", {TRef(5), TRef(6), TInt(1), TCmd(Assign, 1), TCmd(End)}, false},
      {"operator on the target", {TRef(5), TInt(1), TCmd(plus, 1), TCmd(Assign, 1), TCmd(End)}, false},
      {"no assignment", {TRef(5), TInt(1), TCmd(plus, 1), TCmd(End)}, false},
      {"no end", {TRef(5), TInt(1), TCmd(Assign, 1)}, false},
      {"no end after If", {TRef(5), TStr(LabelL), TCmd(If, 2)}, false},
      {"two assignments", {TRef(5), TRef(6), TInt(1), TCmd(Assign, 1), TCmd(Assign, 1), TCmd(End)}, false},
      {"assignment counted two", {TRef(5), TInt(1), TCmd(Assign, 2), TCmd(End)}, false},
      {"If counted one", {TRef(5), TStr(LabelL), TCmd(If, 1), TCmd(End)}, false},
      {"Jump counted two", {TStr(LabelL), TCmd(Jump, 2), TCmd(End)}, false},
      {"If2 without block", {TRef(5), TCmd(If2, 2), TCmd(End)}, false},
      {"expression then If2", {TInt(0), TRef(1), TInt(7), TCmd(less, 1), TCmd(less, 1), TCmd(If2, 2), TCmd(End)},
       false},
      {"statement after", {TRef(5), TInt(1), TCmd(Assign, 1), TCmd(End), TRef(6), TRef(5), TCmd(Assign, 1), TCmd(End)},
       true},
  };
  const std::vector<Case> shapes = {
      {"assign", {TRef(5), TLocal(63), TCmd(Assign, 1), TCmd(End)}, true},
      {"assign op", {TLocal(3), TRef(8), TLocal(9), TCmd(plus, 1), TCmd(Assign, 1), TCmd(End)}, true},
      {"If taken", {TLocal(1), TInt(7), TCmd(less, 1), TStr(LabelL), TCmd(If, 2), TCmd(End)}, true},
      {"If not taken", {TRef(5), TStr(LabelL), TCmd(If, 2), TCmd(End)}, true},
      {"If2 jumps", {TInt(0), TRef(4999), TInt(7), TCmd(less, 1), TCmd(If2, 2), TCmd(End)}, true},
      {"Continue", {TInt(1), TCmd(Continue, 1), TCmd(End)}, true},
      {"Jump", {TStr(LabelL), TCmd(Jump, 1), TCmd(End)}, true},
  };
  for (const Case& s : shapes)
    for (int stack : {-3, 1, 252, 253, 254, 255, 256})
      for (bool badTask : {false, true}) {
        Case c = s;
        c.name += " stack " + std::to_string(stack) + (badTask ? " outside" : "");
        c.stack = stack;
        c.badTask = badTask;
        cases.push_back(c);
      }
  check(cases);
}

// Fused statements run on one after another, through jumps back into the
// code and past statements that are not fused.
TEST_F(FusedTest, LoopsAgreeWithTheOpByOpRun) {
  const int plus = 19, less = TESTcommand("<");
  const std::vector<ScriptOp> count = {TRef(1), TRef(1), TInt(1), TCmd(plus, 1), TCmd(Assign, 1), TCmd(End)};
  const std::vector<ScriptOp> sum = {TLocal(3), TLocal(3), TRef(1), TCmd(plus, 1), TCmd(Assign, 1), TCmd(End)};
  const std::vector<ScriptOp> asFloat = {SCRmakeOperand(OpGlobalFloat, 7), TRef(1), TCmd(Assign, 1), TCmd(End)};
  // Register 1 starts at 7916.
  const std::vector<ScriptOp> loop = {TRef(1), TInt(9916), TCmd(less, 1), TStr(LabelL), TCmd(If, 2), TCmd(End)};
  auto join = [](std::initializer_list<std::vector<ScriptOp>> parts) {
    std::vector<ScriptOp> ops;
    for (const auto& p : parts) ops.insert(ops.end(), p.begin(), p.end());
    return ops;
  };
  std::vector<Case> cases = {
      {"loop", join({count, sum, loop}), true},
      {"loop with a float store", join({count, asFloat, sum, loop}), true},
      {"loop from a float store", join({asFloat, count, sum, loop}), false},
  };
  for (Case& c : cases) {
    c.labelAt = TOff(0);
    c.reg1 = 9916;
  }
  // A label between two ops, and one on an op that is no operand: the
  // jump ends the run, or runs the rest of a statement once.
  const std::vector<ScriptOp> once = {TRef(1), TInt(7918), TCmd(less, 1), TStr(LabelL), TCmd(If, 2), TCmd(End)};
  cases.push_back({"misaligned label", join({count, loop}), true});
  cases.back().labelAt = TOff(0) + 3;
  cases.back().reg1 = 7917;
  cases.push_back({"label on a command", join({count, once, count}), true});
  cases.back().labelAt = TOff(15);  // the last statement's "+"
  cases.back().reg1 = 7917;
  check(cases);
}

// A handler replaced after a statement was first run fused takes over at once.
int32_t plusCalls;
void countingPlus(ArgFrame* f) {
  ++plusCalls;
  SCRopAdd(f);
}

TEST_F(FusedTest, AReplacedHandlerTakesOverAFusedStatement) {
  const int plus = 19;
  TestImage img;
  img.ops = {TRef(5), TRef(5), TInt(2), TCmd(plus, 1), TCmd(Assign, 1), TCmd(End)};
  const int slot = TESTinstallModule("fused", img);
  ASSERT_EQ(SCRstartMain("fused"), 1);
  CurrentTask = CellTable[MainTaskId];
  CurrentModule = slot;
  uint32_t status = 0;
  plusCalls = 0;
  SCRrun(TPos(0), &status);
  EXPECT_EQ(REGget(5), 2);
  SCRoverrideHandler(plus, countingPlus);
  SCRrun(TPos(0), &status);
  EXPECT_EQ(REGget(5), 4);
  EXPECT_EQ(plusCalls, 1);
  SCRoverrideHandler(plus, nullptr);
  SCRrun(TPos(0), &status);
  EXPECT_EQ(REGget(5), 6);
  EXPECT_EQ(plusCalls, 1);
}

}  // namespace
