#include "script/vm/fused.h"

#include <cstdlib>

#include "script/command_table.h"
#include "script/commands/flow_support.h"
#include "script/commands/handlers.h"
#include "script/modules.h"
#include "script/vm/operators.h"
#include "script/vm/vm.h"

namespace {

enum Role : uint8_t { RoleNone, RoleBinary, RoleAssign, RoleEnd, RoleIf, RoleJump, RoleIf2, RoleContinue, RoleNothing };

struct RoleEntry {
  uint8_t role;
  uint8_t op;  // BinaryOp of RoleBinary
};

RoleEntry Roles[CommandCount];
bool RolesStale = true;

// A row runs fused only while its handler is the machine's own and takes its
// arguments as the shapes below assume.
void buildRoles() {
  for (int i = 0; i < CommandCount; ++i) {
    const ExecHandler exec = SCRhandlerOf(i);
    const int left = CommandTable[i].leftOperands;
    RoleEntry r{RoleNone, BinNone};
    const BinaryOp op = SCRbinaryOperator(exec);
    if (exec == SCRopEnd)
      r.role = RoleEnd;
    else if (exec == SCRopAssign && left == 1)
      r.role = RoleAssign;
    else if (op != BinNone && left == 1)
      r = RoleEntry{RoleBinary, op};
    else if (left == 0 && exec == EXEIf)
      r.role = RoleIf;
    else if (left == 0 && exec == EXEJump)
      r.role = RoleJump;
    else if (left == 0 && exec == EXEIf2)
      r.role = RoleIf2;
    else if (left == 0 && exec == EXEContinue)
      r.role = RoleContinue;
    else if (left == 0 && exec == SCRexecNothing)
      r.role = RoleNothing;
    Roles[i] = r;
  }
  RolesStale = false;
}

// The role of a command op with `count` arguments; ";" whatever its count.
Role roleOf(const ScriptOp& op, int count) {
  if (op.kind >= CommandCount) return RoleNone;  // operands have bit 15 set
  const Role r = static_cast<Role>(Roles[op.kind].role);
  return r == RoleEnd || SCRopArgCount(op) == count ? r : RoleNone;
}

// The shapes; "Op" ones take their value from two operands and an operator.
// A form is the shape in the low byte and the operator in the high one;
// 0 is not yet worked out.
enum Shape : uint8_t {
  ShapeUnknown,
  ShapeGeneral = FusedOpByOp,
  ShapeAssign,    // ref x = ;
  ShapeAssignOp,  // ref x y op = ;
  ShapeIf,        // x "label" If ;
  ShapeIfOp,      // x y op "label" If ;
  ShapeJump,      // "label" Jump ;
  ShapeBlock,     // b x If2 ;
  ShapeBlockOp,   // b x y op If2 ;
  ShapeContinue,  // b Continue ;
  ShapeNothing,   // any SCRexecNothing-row 1 ;
};

uint16_t form(Shape shape, uint8_t op = BinNone) { return static_cast<uint16_t>(shape | (op << 8)); }

// An operand, or two operands and a binary operator, at ops[i]: the op
// after it, 0 when there is none of either; *op the operator.
uint32_t expression(const ScriptOp* ops, uint32_t i, uint32_t n, uint8_t* op) {
  *op = BinNone;
  if (i >= n || !SCRplainInt(ops[i])) return 0;
  if (i + 1 < n && SCRplainInt(ops[i + 1])) {
    if (i + 2 >= n || roleOf(ops[i + 2], 1) != RoleBinary) return 0;
    *op = Roles[ops[i + 2].kind].op;
    return i + 3;
  }
  return i + 1;
}

bool endsAt(const ScriptOp* ops, uint32_t i, uint32_t n) { return i < n && roleOf(ops[i], 0) == RoleEnd; }

// The form of the statement at ops[i].
uint16_t decode(const ScriptSlot* slot, uint32_t i) {
  const ScriptOp* ops = slot->ops;
  const uint32_t n = static_cast<uint32_t>(slot->opCount);
  const ScriptOp& first = ops[i];
  uint8_t op = BinNone;
  if (first.kind == OpGlobalRef || first.kind == OpLocalRef) {
    const uint32_t e = expression(ops, i + 1, n, &op);
    if (e != 0 && e < n && roleOf(ops[e], 1) == RoleAssign && endsAt(ops, e + 1, n))
      return form(op != BinNone ? ShapeAssignOp : ShapeAssign, op);
  }
  if (first.kind == OpString) {
    if (i + 1 < n && roleOf(ops[i + 1], 1) == RoleJump && endsAt(ops, i + 2, n)) return form(ShapeJump);
    return form(ShapeGeneral);
  }
  if (const uint32_t e = expression(ops, i, n, &op);
      e != 0 && e + 2 < n && ops[e].kind == OpString && roleOf(ops[e + 1], 2) == RoleIf && endsAt(ops, e + 2, n))
    return form(op != BinNone ? ShapeIfOp : ShapeIf, op);
  if (i + 2 >= n) return form(ShapeGeneral);
  const Role second = roleOf(ops[i + 1], 1);
  if (second == RoleNothing && endsAt(ops, i + 2, n)) return form(ShapeNothing);
  if (!SCRplainInt(first)) return form(ShapeGeneral);
  if (second == RoleContinue && endsAt(ops, i + 2, n)) return form(ShapeContinue);
  if (const uint32_t e = expression(ops, i + 1, n, &op);
      e != 0 && e < n && roleOf(ops[e], 2) == RoleIf2 && endsAt(ops, e + 1, n))
    return form(op != BinNone ? ShapeBlockOp : ShapeBlock, op);
  return form(ShapeGeneral);
}

uint32_t positionOf(uint32_t index) { return SCRcodePosition(index * static_cast<uint32_t>(sizeof(ScriptOp))); }

// The ";" at ops[end] ran: the stack is empty and the machine goes on after it.
void finish(uint32_t end, uint32_t commands, FusedStep* step) {
  ValueStack.count = 0;
  ArgCursor = 0;
  ExecStatus = 0;
  JumpTarget = positionOf(end);
  NextOp = positionOf(end + 1);
  *step = FusedStep{NextOp, commands + 1};
}

// The command at ops[command] jumped within the module; the ";" after it
// does not run, so the stack keeps what it held before the statement.
void jump(uint32_t command, int cursor, int stackCount, uint32_t target, uint32_t commands, FusedStep* step) {
  ValueStack.count = stackCount;
  ArgCursor = cursor;
  NextOp = positionOf(command + 1);
  ExecStatus = 0;
  SCRjumpWithin(target);
  *step = FusedStep{JumpTarget, commands + 1};
}

// The slot's forms, made when missing; null when there is no memory for them.
uint16_t* formsOf(ScriptSlot* slot) {
  if (RolesStale) buildRoles();
  if (!slot->fusedForms) {
    const size_t count = slot->opCount > 0 ? static_cast<size_t>(slot->opCount) : 1;
    slot->fusedForms = static_cast<uint16_t*>(std::calloc(count, sizeof(uint16_t)));
  }
  return slot->fusedForms;
}

// The value of an expression shape: one operand, or two and the operator.
int32_t valueOf(const ScriptOp* x, BinaryOp op) {
  return op == BinNone ? SCRplainIntValue(x[0]) : SCRbinary(op, SCRplainIntValue(x[0]), SCRplainIntValue(x[1]));
}

// Runs the statement at ops[i] when it is fused.
bool runStatement(ScriptSlot* slot, uint16_t* forms, uint32_t i, FusedStep* step) {
  uint16_t f = forms[i];
  if (f == ShapeUnknown) forms[i] = f = decode(slot, i);
  const Shape shape = static_cast<Shape>(f & 0xFF);
  if (shape == ShapeGeneral) return false;
  const int stack = ValueStack.count < 0 ? 0 : ValueStack.count;
  // Every shape holds at most three entries at once; a push that would be
  // dropped goes the general way.
  if (stack > ValueStackSize - 3) return false;
  const BinaryOp op = static_cast<BinaryOp>(f >> 8);
  const ScriptOp* o = slot->ops + i;
  // Where each shape's expression starts, -1 for none.
  static constexpr int8_t ValueAt[] = {-1, -1, 1, 1, 0, 0, -1, 1, 1, -1, -1};
  static_assert(sizeof ValueAt == ShapeNothing + 1);
  const int32_t v = ValueAt[shape] >= 0 ? valueOf(o + ValueAt[shape], op) : 0;
  switch (shape) {
    case ShapeAssign:
    case ShapeAssignOp: {
      const int32_t reg = static_cast<int32_t>(o[0].value);
      if (o[0].kind == OpGlobalRef)
        REGset(reg, v);
      else
        SCRsetLocal(reg, v);
      if (shape == ShapeAssign)
        finish(i + 3, 1, step);
      else
        finish(i + 5, 2, step);
      return true;
    }
    case ShapeIf:
    case ShapeIfOp: {
      const bool single = shape == ShapeIf;
      const uint32_t label = single ? 1 : 3;  // the string; the If follows it
      const uint32_t commands = single ? 0 : 1;
      if (v == 0) {
        finish(i + label + 2, commands + 1, step);
        return true;
      }
      const uint32_t target = SCRcachedLabel(slot, i + label + 1, o[label].value);
      if (target == 0) return false;
      jump(i + label + 1, 2, stack, target, commands, step);
      return true;
    }
    case ShapeJump: {
      const uint32_t target = SCRcachedLabel(slot, i + 1, o[0].value);
      if (target == 0) return false;
      jump(i + 1, 1, stack, target, 0, step);
      return true;
    }
    case ShapeNothing: finish(i + 2, 1, step); return true;
    case ShapeContinue: {
      // The target is kept like a label's, under the block number.
      const uint32_t block = static_cast<uint32_t>(SCRplainIntValue(o[0]));
      uint32_t target = SCRcachedLabel(slot, i + 1, block);
      if (target == 0) {
        target = SCRcontinueTarget(static_cast<int32_t>(block));
        SCRcacheLabel(slot, i + 1, block, target);
      }
      if (target != 0)
        jump(i + 1, 1, stack, target, 0, step);
      else
        finish(i + 2, 1, step);
      return true;
    }
    case ShapeBlock:
    case ShapeBlockOp: {
      const bool single = shape == ShapeBlock;
      const uint32_t command = single ? i + 2 : i + 4;
      const uint32_t commands = single ? 0 : 1;
      const uint32_t target = v == 0 ? SCRif2Exit(SCRplainIntValue(o[0])) : 0;
      if (target != 0)
        jump(command, 2, stack, target, commands, step);
      else
        finish(command + 1, commands + 1, step);
      return true;
    }
    default: return false;
  }
}

// The op index of a code position holding an operand, or -1.
int64_t operandAt(const ScriptSlot* slot, uint32_t position) {
  const int64_t index = SCRopIndex(slot, position);
  return index >= 0 && SCRisOperand(slot->ops[index]) ? index : -1;
}

// Statements run one after another here before the machine counts them.
constexpr int RunLength = 64;

}  // namespace

bool SCRrunFused(ScriptSlot* slot, uint32_t i, FusedStep* step) {
  uint16_t* forms = formsOf(slot);
  if (!forms) return false;
  // A fused statement neither switches modules, changes handlers nor stops
  // the scripts, so the ones after it run on without the machine's loop.
  FusedStep run{0, 0};
  for (int64_t at = i, k = 0; at >= 0 && k < RunLength; ++k) {
    FusedStep one;
    if (!runStatement(slot, forms, static_cast<uint32_t>(at), &one)) break;
    run = FusedStep{one.next, run.commands + one.commands};
    at = operandAt(slot, one.next);
  }
  if (run.commands == 0) return false;
  *step = run;
  return true;
}

void SCRfusedHandlersChanged() {
  RolesStale = true;
  // Every form was worked out under the old handlers.
  for (ScriptSlot& slot : FixedSlots) {
    std::free(slot.fusedForms);
    slot.fusedForms = nullptr;
  }
  for (ScriptSlot& slot : CachedSlots) {
    std::free(slot.fusedForms);
    slot.fusedForms = nullptr;
  }
}
