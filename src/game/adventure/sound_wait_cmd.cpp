// The key-wait sound channels: which pages wait for them and on which
// channel each voice slot's sound plays.
#include "game/adventure/commands.h"
#include "game/adventure/play_cmds.h"
#include "scene/cells/cmd_support.h"
#include "scene/text/speakers.h"
#include "shared/registers.h"

// Code, value, then the four channels (each one not given is -1).
void EXESEKWaitSet(ArgFrame* frame) {
  int32_t v[2 + VoiceSlotCount] = {0, 0, -1, -1, -1, -1};
  ADVfetchInts(frame, v, 2 + VoiceSlotCount);
  if (SCRreplayGuard()) return;
  auto mask = static_cast<int32_t>(SeKeyWaitMask);
  if (SCNapplyCode(v[0], &mask, v[1])) SeKeyWaitMask = static_cast<uint32_t>(mask);
  else REGset(v[1], mask);
  for (int i = 0; i < VoiceSlotCount; ++i) SeKeyWaitValues[i] = v[2 + i];
}
