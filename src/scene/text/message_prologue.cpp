// What every message command does first: a play mode that lasts while a key
// is held ends at the next message, and the printers' offsets go back to 0.
#include "platform/input/input.h"
#include "platform/input/message_keys.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"

namespace {

void dropButtons(uint32_t mask) {
  InputState.buttonsPressed &= ~mask;
  InputState.buttonsReleased &= ~mask;
  InputState.buttonsHeld &= ~mask;
  InputState.buttonsRepeatA &= ~mask;
  InputState.buttonsRepeatB &= ~mask;
}

}  // namespace

void MSGkeyModeReset() {
  if (PlayModeFlags & (1u << 28)) {
    PlayModeFlags &= ~((1u << 3) | (1u << 26) | (1u << 27) | (1u << 28));
    dropButtons(MsgKeyCodes[12]);
  }
  if (PlayModeFlags & (1u << 12)) {
    PlayModeFlags &= ~((1u << 3) | (1u << 10) | (1u << 11) | (1u << 12));
    dropButtons(MsgKeyCodes[10]);
  }
}

void MSGprologue() {
  if (SCRreplayGuard()) return;
  MSGkeyModeReset();
  TextDrawOffset = {0, 0};
  TextDrawOffsetB = {0, 0};
}

int PAGEisReplaying() { return SCRreplayGuard() && ReplayPage >= 0 && ReplayPage == ReplayMessageIndex ? 1 : 0; }
