// Call stacks and forced jumps of the flow-control commands, shared by the
// scheduler and the cell tasks.
#pragma once
#include <cstdint>

inline constexpr int CallStackCount = 51;  // 0-49 by active-task index, 50 the rest
inline constexpr int CallStackDepth = 32;
inline constexpr int OutsideListStack = 50;

struct CallFrame {
  char module[32];   // module name as given
  int32_t position;  // byte offset into the module's op table
};

extern CallFrame CallStacks[CallStackCount][CallStackDepth];
extern int32_t CallDepths[CallStackCount];
// The stack of the running command.
extern int32_t CallDepthTop;

inline constexpr int ForcedJumpSlotCount = 8;
struct ForcedJumpSlot {
  int32_t task;  // always 1500
  uint32_t mask;
  int32_t values[9];
  char file[260];
  char label[256];
};
extern ForcedJumpSlot ForcedJumps[ForcedJumpSlotCount];
// Armed condition bits; bit 24 is a load request.
extern uint32_t ForcedJumpMask;
inline constexpr uint32_t ForcedLoadRequest = 1u << 24;

// The call stack a task uses: its index in ActiveTaskList, else 50.
int SCRtaskStack(int task);

// Restarts a task at a label of a file; the position, 0 when not found.
uint32_t SCRjumpTask(int task, const char* file, const char* label);
