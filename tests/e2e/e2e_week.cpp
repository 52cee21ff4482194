/*
 * Plays the week module by watching the register that tells what its script waits for. Called
 * after each frame, it counts the calls since that value last changed, and the count times the
 * pointer moves and clicks. Input is queued for coming frames, never for the one just run.
 */
#include "e2e/e2e_week.h"

#include "e2e/e2e_game.h"
#include "platform/host/input_msgs.h"
#include "script/vm/cells.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"

void E2EweekPlayer::operator()(int64_t f) {
  if (E2EmainModule() != "week") return;
  const int32_t wait = RegisterFile[1014];  // what the week's script waits for
  // A new value restarts the count at 0, so each step below happens once per wait.
  since = wait == waitSeen ? since + 1 : 0;
  waitSeen = wait;
  auto at = [&](int x, int y, bool click) {
    TESTevents().script(f + 1, HOSTmouseMoveMsg(x, y));
    if (click) {
      // The move is queued before the press in the same frame, so the button goes down at the new
      // place; it is released a frame later.
      TESTevents().script(f + 1, HOSTmouseButtonMsg(1, true, x, y));
      TESTevents().script(f + 2, HOSTmouseButtonMsg(1, false, x, y));
    }
  };
  if (wait == 1) {  // the day's map: its pins are cells 520-535
    const CellRecord* pin = nullptr;
    // The lowest-numbered pin that is shown is taken.
    for (int n = 0; n < 16 && !pin; ++n)
      if (const CellRecord* c = CELLget(520 + n); c && c->shown) pin = c;
    if (!pin) return;
    if (since == 0) ++days;
    if (since == 1) at(pin->x + 24, pin->y + 24, false);
    if (since == 16) at(pin->x + 24, pin->y + 24, true);
  }
  if (wait == 2) {  // the activity menu
    if (since == 1) at(700, 484, false);  // 勉強
    if (since == 4) at(700, 484, true);
    if (since == 6) at(790, 590, false);  // the pointer at rest
  }
}
