// The character table and system-voice commands.
#include <cstring>

#include "game/adventure/sound_cmds.h"
#include "scene/sound/pcm_channels.h"
#include "scene/sound/sys_voices.h"
#include "scene/text/speakers.h"

namespace {

// Carries out the script commands that fill the voice settings and the character table, read that
// table back into registers, and define, play or query system voices. Each handler first reads its
// arguments in script order, then copies the frame's cursor to ArgCursor, and only then asks
// SCRreplayGuard whether to stop. That order matters: a guarded command must still move past its
// arguments.
void fetch(ArgFrame* frame, int32_t* v, int n) {
  for (int i = 0; i < n; ++i) SCRgetInt(frame, &v[i]);
}

bool validCharacter(int32_t c) { return c >= 0 && c < VoiceCharCount; }

}  // namespace

// The two strings have no effect.
void EXEVoiceInit(ArgFrame* frame) {
  char ignored[4];
  int32_t cells[VoiceSlotCount] = {};
  // The inner call's result is the outer call's source, so both strings are consumed in order
  // before the integers that follow them.
  SCRgetStr(SCRgetStr(frame, ignored, sizeof ignored), ignored, sizeof ignored);
  fetch(frame, cells, VoiceSlotCount);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  std::memcpy(VoiceSettings, cells, sizeof cells);
}

void EXEVoiceChrSet(ArgFrame* frame) {
  int32_t v[7] = {-1, 0, 0, 0, 0, 0, 0};  // character, flag number, flag word, four values
  fetch(frame, v, 7);
  // SCRgetStr cuts each name between characters to fit its field.
  char names[VoiceCharNameCount][VoiceCharNameBytes] = {};
  for (auto& n : names) SCRgetStr(frame, n, sizeof n);
  ArgCursor = frame->cursor;
  // The character is checked only after the cursor has moved on, so a bad number changes no table
  // yet leaves the script in step.
  if (SCRreplayGuard() || !validCharacter(v[0])) return;
  VoiceCharIds[v[0]] = v[1];
  VoiceCharFlags[v[0]] = v[2];
  std::memcpy(VoiceCharValues[v[0]], v + 3, sizeof VoiceCharValues[0]);
  std::memcpy(VoiceCharNames[v[0]], names, sizeof names);
}

void EXEVoiceChrGet(ArgFrame* frame) {
  int32_t v[3] = {-1, -1, -1};  // register, character, code
  fetch(frame, v, 3);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard() || !validCharacter(v[1])) return;
  const int32_t reg = v[0], c = v[1], code = v[2];
  // Codes 0 to 5 store one number in one register. Codes from 16 copy a whole name, code 16 being
  // name 0, over VoiceCharNameBytes / 4 registers in a row; the bound on reg keeps that run inside
  // RegisterFile.
  if (code >= 0 && code <= 5) {
    const int32_t words[6] = {VoiceCharIds[c], VoiceCharFlags[c], VoiceCharValues[c][0], VoiceCharValues[c][1],
                              VoiceCharValues[c][2], VoiceCharValues[c][3]};
    REGset(reg, words[code]);
  } else if (code >= 16 && code < 16 + VoiceCharNameCount && reg >= 0 &&
             reg <= RegisterCount - VoiceCharNameBytes / 4) {
    std::memcpy(&RegisterFile[reg], VoiceCharNames[c][code - 16], VoiceCharNameBytes);
  }
}

void EXESysVoice(ArgFrame* frame) {
  int32_t code = -1;
  SCRgetInt(frame, &code);
  int32_t v[4] = {0, 0, 0, -1};
  char file[SoundPathBytes] = "";
  // The code decides how many arguments follow: four integers and a file for 1, four integers for
  // 16, two for any other code, even where they go unused.
  if (code == 1) {
    fetch(frame, v, 4);
    SCRgetStr(frame, file, sizeof file);
  } else {
    fetch(frame, v, code == 16 ? 4 : 2);
  }
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  switch (code) {
    case 0: SNDclearSysVoices(); break;
    case 1: SNDsetSysVoice(v[0], v[1], v[2], v[3], file); break;
    case 16: {
      if (v[0] < 0 || v[0] >= PcmChannelCount) break;
      const int32_t played = SNDplaySysVoice(v[0], v[1], v[2]);
      // A negative register discards the result; the voice has been played all the same.
      if (v[3] >= 0) REGset(v[3], played);
      break;
    }
    case 17:
      if (v[0] >= 0) REGset(v[0], SNDisSysVoicePlaying());
      break;
    default: break;
  }
}
