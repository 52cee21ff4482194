// Call stacks and forced jumps of the flow-control commands, shared by the
// scheduler and the cell tasks.
#pragma once
#include <cstdint>

inline constexpr int CallStackCount = 51;  // 0-49 by active-task index, 50 the rest
inline constexpr int CallStackDepth = 32;
inline constexpr int OutsideListStack = 50;
// Frames and reservations hold a module's whole requested name, so that a
// return or a reserved jump reloads the very module however long its name.
inline constexpr int FlowNameSize = 260;

struct CallFrame {
  char module[FlowNameSize];  // requested name of the module's slot
  int32_t position;           // byte offset into the module's op table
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

// Jumps and calls reserved by ReserveJump, performed by WaitR.
inline constexpr int ReservationCount = 51;
struct JumpReservation {
  int32_t kind;  // 0 free, 1 jump, 2 call
  int32_t task;
  char file[FlowNameSize];
  char label[256];
};
extern JumpReservation JumpReservations[ReservationCount];

// The value Switch stores and Case compares; nested switches share it.
extern int32_t SwitchValue;

// The call stack a task uses: its index in ActiveTaskList, else 50.
int SCRtaskStack(int task);

// The code position of a label of the module in `slot`, or 0. A null label
// gives the first label, or the start of the code without labels. The boxes
// ("Label src_buf not found.\n", "Label label not found.\n") only with showBox.
uint32_t SCRfindLabel(int slot, const char* label, int showBox);
// Loads the module (SCRloadModule with the hint) and finds the label in it;
// *outSlot is written only on success. "ExtLabel file not found.\n" with showBox.
uint32_t SCRfindExtLabel(int* outSlot, int hint, const char* file, const char* label, int showBox);
// Restarts a task at a label of a file. The module is loaded and the label
// found first; only then is the task's cell record cleared and moved. The
// position, 0 when not found (the task is left as it was).
uint32_t SCRjumpTask(int task, const char* file, const char* label);
// Pushes a frame for the task and moves it to the label of the file (its
// extension replaced by ".zjs"). 0 on a full stack or a missing label or
// module, with nothing pushed.
uint32_t SCRcallTask(int task, const char* file, const char* label);

// A script failure box: owner the main window, caption the game title.
void SCRshowBox(const char* text);
