// ExCmdCtrl: the scripts fill the system windows' table and work the queue.
#include "game/adventure/commands.h"
#include "game/adventure/excmd.h"
#include "game/adventure/syscmd.h"
#include "shared/registers.h"

// Reads a register number and an operation, fetches as many arguments as that operation takes,
// passes them to SYSexCmd and stores the result in the register. The arguments are taken before
// the replay guard, which then skips both the call and the store. An unknown operation stores 0.
void EXEExCmdCtrl(ArgFrame* frame) {
  int32_t head[2] = {-1, 255};  // register, operation
  for (int32_t& v : head) SCRgetInt(frame, &v);
  // The operation decides how many arguments follow.
  int32_t a[34] = {};
  int n = 0;
  switch (head[1]) {
    // Group, entry and the 32 words of that entry.
    case 1: n = 34; break;
    case 2: case 18: case 21: n = head[1] == 2 ? 3 : 2; break;
    case 16: case 17: n = 1; break;
    case 19: case 20: n = 3; break;
    default: break;
  }
  ADVfetchInts(frame, a, n);
  if (SCRreplayGuard()) return;
  int32_t result = 0;
  switch (head[1]) {
    case 0: result = SYSexCmd(0, 0, 0, nullptr); break;
    case 1: result = SYSexCmd(1, a[0], a[1], &a[2]); break;
    case 2: result = SYSexCmd(2, a[0], a[1], &a[2]); break;
    case 16: case 17: result = SYSexCmd(head[1], a[0], 0, nullptr); break;
    case 18: case 21: result = SYSexCmd(head[1], a[0], a[1], nullptr); break;
    case 19: case 20: result = SYSexCmd(head[1], a[0], a[1], &a[2]); break;
    default: break;
  }
  REGset(head[0], result);
}
