// The key commands: the scripts' view of the virtual-button words of the
// frame, jumps on a key, and the keyboard-driven pointer.
#include "game/adventure/commands.h"
#include "game/adventure/menu_input.h"
#include "platform/input/input.h"
#include "script/commands/flow_support.h"

namespace {

// The filtered word KeyStsSet names by code.
uint32_t& wordOf(int32_t code) {
  InputStateRec& s = InputState;
  switch (code) {
    case 1: return s.buttonsRepeatA;
    case 2: return s.buttonsPressed;
    case 3: return s.buttonsReleased;
    case 4: return s.buttonsRepeatB;
    default: return s.buttonsHeld;
  }
}

}  // namespace

// Runs during a re-display as well: a held key still leaves the page.
void EXEKeyJump(ArgFrame* frame) {
  int32_t v[2] = {0, 0};  // mask, which
  for (int32_t& x : v) SCRgetInt(frame, &x);
  LabelArg label;
  SCRgetLabel(frame, &label);
  ArgCursor = frame->cursor;
  const uint32_t word = v[1] != 0 ? InputState.buttonsHeld : InputState.buttonsPressed;
  if ((word & static_cast<uint32_t>(v[0])) == 0) return;
  const uint32_t position = SCRfindLabelArg(label, 1);
  if (position != 0) SCRjumpWithin(position);
}

void EXEKeyStsGet(ArgFrame* frame) {
  int32_t v[2] = {0, -1};  // code, register
  ADVfetchInts(frame, v, 2);
  if (SCRreplayGuard()) return;
  const InputStateRec& s = InputState;
  uint32_t word;
  switch (v[0]) {
    case 1: word = s.buttonsRepeatA; break;
    case 2: word = s.buttonsPressed; break;
    case 3: word = s.buttonsReleased; break;
    case 4: word = s.buttonsRepeatB; break;
    case 128: word = s.rawHeld; break;
    case 129: word = s.rawRepeatA; break;
    case 130: word = s.rawPressed; break;
    case 131: word = s.rawReleased; break;
    case 132: word = s.rawRepeatB; break;
    default: word = s.buttonsHeld; break;
  }
  REGset(v[1], static_cast<int32_t>(word));
}

void EXEKeyStsSet(ArgFrame* frame) {
  int32_t v[3] = {0, 0, 0};  // code, value, operation
  ADVfetchInts(frame, v, 3);
  if (SCRreplayGuard()) return;
  uint32_t& word = wordOf(v[0]);
  const uint32_t value = static_cast<uint32_t>(v[1]);
  if (v[2] == 1) word |= value;
  else if (v[2] == 2) word &= ~value;
  else word = value;
}

void EXEKeyMouse(ArgFrame* frame) {
  int32_t flag = 0;
  ADVfetchInts(frame, &flag, 1);
  if (SCRreplayGuard()) return;
  InputState.keyMouse = flag;
}

void EXEKeyReset(ArgFrame* frame) {
  ADVfetchInts(frame, nullptr, 0);
  if (SCRreplayGuard()) return;
  INPresetRepeat();
  INPclearEdges(1, 1, 1, 1);
  for (uint32_t& w : MenuInputState) w = 0;
}
