// Statements of the common shapes run in one step: a register assignment
// from an operand or from two operands and an operator, If on such a
// condition, Jump, If2, Continue and a block end, each with integer
// constants, registers and local registers as operands. A fused statement
// leaves the registers, the value stack's count, the machine words and the
// command count as running its ops one by one would; any other shape, a
// label not yet resolved, a changed handler or a full value stack goes the
// general way.
#pragma once
#include <cstdint>

struct ScriptSlot;

struct FusedStep {
  uint32_t next;      // the code position to go on at
  uint32_t commands;  // the commands the ops would have run
};

// Runs the statement whose first op is slot->ops[index] (an operand) of the
// running module, and the fused ones after it; false, with nothing done,
// when it is not fused.
bool SCRrunFused(ScriptSlot* slot, uint32_t index, FusedStep* step);

// The form (ScriptSlot::fusedForms) of an op found to run op by op, which
// the machine checks before calling SCRrunFused.
inline constexpr uint16_t FusedOpByOp = 1;

// A row's handler changed (an override, the handlers installed from above):
// every slot's forms are dropped and worked out again as the ops run.
void SCRfusedHandlersChanged();
