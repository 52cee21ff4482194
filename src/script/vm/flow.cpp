/*
 * Holds the call stacks, forced jumps and reservations of the script tasks; SCRtaskStack gives
 * unlisted tasks the shared stack 50.
 */
#include "script/vm/flow.h"

#include "script/vm/cells.h"

CallFrame CallStacks[CallStackCount][CallStackDepth];
int32_t CallDepths[CallStackCount];
int32_t CallDepthTop = OutsideListStack;
ForcedJumpSlot ForcedJumps[ForcedJumpSlotCount];
uint32_t ForcedJumpMask;
JumpReservation JumpReservations[ReservationCount];
int32_t SwitchValue;

int SCRtaskStack(int task) {
  const int i = CELLtaskIndex(task);
  return i >= 0 ? i : OutsideListStack;
}
