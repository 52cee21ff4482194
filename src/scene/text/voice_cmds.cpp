#include "scene/text/voice_cmds.h"

#include <cstdio>

#include "scene/scene_hooks.h"
#include "scene/sound/pcm_channels.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_windows.h"
#include "scene/text/speakers.h"
#include "scene/text/msgtext_family.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"

namespace {

constexpr int VoiceFlagCount = 3200;  // the global flags a character's switch may name

bool validChannel(int32_t channel) { return channel >= 0 && channel < PcmChannelCount; }

// In automatic mode a sound plays only where the page's read state waits
// for it: a typing wait, an automatic wait or the voice-wait bit.
bool autoGateOpen() {
  if (!(PlayModeFlags & (1u << 27))) return true;
  const int read = PageRead != 0 ? 1 : 0;
  return DefaultCharWaits[read] > 0 || VoiceWaitWords[read] > 0 || (SeKeyWaitMask & (1u << read));
}

bool skipping() { return (PlayModeFlags & (1u << 11)) != 0; }

bool voiceOn(int32_t character) {
  if (character < 0 || character >= VoiceCharCount) return false;
  const int32_t flag = VoiceCharIds[character];
  return flag >= 0 && flag < VoiceFlagCount && SceneHooks.getGlobalFlag && SceneHooks.getGlobalFlag(flag);
}

void recordVoice(const int32_t v[4]) {
  if (VoiceMaskActive) return;
  for (int i = 0; i < 4; ++i) VoiceMask[i] = static_cast<uint32_t>(v[i]);
  VoiceMaskActive = 1;
}

// A new voice in a slot ends the slot's script and what its channel plays.
void stopSlot(int slot) {
  const int32_t cell = VoiceSettings[slot];
  if (cell < 1 || cell >= MainTaskId || CELLtaskIndex(cell) < 0) return;
  CELLstopScript(cell);
  // The scheduler must not store a position into the task it is running.
  if (cell == CurrentTaskId) ExecStatus |= ExecTaskStopped;
  if (validChannel(SeKeyWaitValues[slot])) SNDstopPcm(SeKeyWaitValues[slot]);
}

}  // namespace

void EXEtxt_Voice(ArgFrame* f) {
  TXCselect();
  int32_t v[4] = {0, 0, 0, 0};
  if (TXCread(f, v, 4)) {
    recordVoice(v);  // the page end files it with the message
    return;
  }
  const int32_t slot = v[0], character = v[1], number = v[2], level = v[3];
  if (slot < 0 || slot >= VoiceSlotCount) return;
  stopSlot(slot);
  if (!autoGateOpen() || skipping()) return;
  const int32_t channel = SeKeyWaitValues[slot];
  if (!validChannel(channel)) return;
  if (!voiceOn(character)) {
    SNDstopPcm(channel);  // the player switched this voice off
    return;
  }
  char name[32];
  std::snprintf(name, sizeof name, "%02d_%05d", static_cast<int>(character), static_cast<int>(number));
  SNDplayPcm(name, channel, -1, -1, level, level);
  recordVoice(v);
}

void EXEtxt_SE(ArgFrame* f) {
  TXCselect();
  int32_t v[3] = {0, 0, 0};
  if (TXCread(f, v, 3) || !autoGateOpen() || skipping() || !validChannel(v[0])) return;
  char name[32];
  std::snprintf(name, sizeof name, "SE%03d", static_cast<int>(v[1]));
  SNDplayPcm(name, v[0], -1, -1, v[2], v[2]);
}
