// CfgCtrl: the configuration screens' scratch sets and the system settings.
#include <algorithm>
#include <cstring>

#include "game/adventure/config.h"
#include "game/adventure/cursor.h"
#include "game/game_hooks.h"
#include "platform/display/display.h"
#include "platform/host/main_window.h"
#include "scene/sound/music.h"
#include "scene/text/fonts.h"
#include "scene/text/message_cmds.h"
#include "scene/text/text_settings.h"
#include "script/vm/page_words.h"
#include "shared/pacing.h"
#include "shared/sjis.h"

// Serves the configuration screens through one command whose first argument selects the action:
// fill a scratch set, copy one of its entries to a register, report the fonts, or apply a system
// setting. EXECfgCtrl reads that code and passes the frame to a helper, which fetches the rest
// itself because the number and kind of arguments depend on the code. System settings end up in
// registers and engine words, and volumes pass through the curve on their way to the sound calls.
CfgSet CfgTable[CfgSetCount];

const int32_t VolumeCurve[VolumeCurveSize] = {
    -10000, -6644, -5644, -5059, -4644, -4322, -4059, -3837, -3644, -3474,
    -3322, -3184, -3059, -2943, -2837, -2737, -2644, -2556, -2474, -2396,
    -2322, -2252, -2184, -2120, -2059, -2000, -1943, -1889, -1837, -1786,
    -1737, -1690, -1644, -1599, -1556, -1515, -1474, -1434, -1396, -1358,
    -1322, -1286, -1252, -1218, -1184, -1152, -1120, -1089, -1059, -1029,
    -1000, -971, -943, -916, -889, -862, -837, -811, -786, -761,
    -737, -713, -690, -667, -644, -621, -599, -578, -556, -535,
    -515, -494, -474, -454, -434, -415, -396, -377, -358, -340,
    -322, -304, -286, -269, -252, -234, -218, -201, -184, -168,
    -152, -136, -120, -105, -89, -74, -59, -44, -29, -14,
    0,
};

int32_t CFGclassVolume(int32_t setting) {
  // Shifts the curve from -10000..0 up to 0..10000 and scales it to percent. Setting 50 gives
  // (-1000 + 10000) / 100 = 90, setting 1 gives 33 after truncation, and 0 gives silence at 0.
  return (VolumeCurve[std::clamp<int32_t>(setting, 0, VolumeCurveSize - 1)] + 10000) / 100;
}

int32_t CFGfontReport() {
  uint32_t report = static_cast<uint32_t>(ActiveTextSizeMode) << 24;
  for (int s = 0; s < 3; ++s) {
    // 0xFF stands for a slot with no face at any size, and also remains when the fallback index is
    // 16 or more. With mode 0, slot 0 on its own face, slot 1 on fallback face 5 and slot 2 empty,
    // the report is 0x00FF0500.
    uint32_t served = 0xFF;
    for (int z = 0; z < FontSizeCount; ++z) {
      if (FaceChoiceTable[s][z] < 0) continue;
      const int32_t k = FallbackChoiceTable[s][z];
      if (k < 0) served = static_cast<uint32_t>(s);
      else if (k < 16) served = static_cast<uint32_t>(FontFallbacks[s][k]) & 0xFF;
      // The first size that has a face speaks for the whole slot.
      break;
    }
    report |= served << (8 * s);
  }
  return static_cast<int32_t>(report);
}

namespace {

bool validSet(int32_t set) { return set >= 0 && set < CfgSetCount; }
bool validEntry(int32_t index) { return index >= 0 && index < CfgSetEntries; }

int catchUpFrames(int32_t v) {
  switch (v) {
    case 1: return 4;
    case 3: return 16;
    case 0: case -1: case 255: return 1;
    default: return 8;
  }
}

void setScreenMode(int32_t v) {
  // The display's own state: FullScreenFlag may hold what a script wrote.
  const bool full = (DisplayDevice.flags & 4u) != 0;
  // A hook runs only if it is set and the display is not already in the wanted mode. Values other
  // than 0 and 1 switch nothing but are still stored below.
  if (v == 0 && full && GameHooks.toWindowed) GameHooks.toWindowed();
  if (v == 1 && !full && GameHooks.toFullScreen) GameHooks.toFullScreen();
  FullScreenFlag = v;
}

void systemSetting(ArgFrame* frame) {
  int32_t sub = -1, v = 0;
  SCRgetInt(frame, &sub);
  // Handled before the shared value fetch: this setting has eight values of its own, and reading v
  // first would swallow one of them.
  if (sub == 0x12) {
    // Missing values keep what the registers hold.
    for (int i = 15; i <= 22; ++i) SCRgetInt(frame, &RegisterFile[i]);
    // These are register numbers, not values; the loop above has already put the values in the
    // registers.
    const int32_t regs[8] = {15, 16, 17, 18, 19, 20, 21, 22};
    MSGconfig(1, regs);
    return;
  }
  SCRgetInt(frame, &v);
  switch (sub) {
    case 0: setScreenMode(v); break;
    case 1: MaxCatchUpFrames = catchUpFrames(v); break;
    case 2:
      if (v < 0 || v > 7) break;  // a cursor kind indexes the cursor tables
      RegisterFile[4] = v;
      INPloadCursor(CursorName);
      break;
    case 0x10: TextSizeMode = v; break;
    // The engine word has the opposite sense to the setting: 0 turns smoothing off.
    case 0x11: TextSmoothOff = v == 0 ? 1 : 0; break;
    // The register keeps the raw setting while the sound call gets the curve's percentage: 50 is
    // stored as 50 and passed on as 90.
    case 0x20: RegisterFile[1] = v; SNDsetBgmVolume(CFGclassVolume(v), CFGclassVolume(v)); break;
    case 0x21: RegisterFile[2] = v; SNDsetSeVolume(CFGclassVolume(v), CFGclassVolume(v)); break;
    case 0x22: RegisterFile[3] = v; SNDsetVoiceVolume(CFGclassVolume(v), CFGclassVolume(v)); break;
    case 0x30: RegisterFile[23] = v; AutoCallSetting = v; break;
    case 0x40: SkipPageInterval = v; break;
    default: break;
  }
}

// A name in place from register reg on, cut between characters to fit.
void putString(int32_t reg, const char* text) {
  unsigned char* out = REGbytes(reg);
  const size_t room = REGbytesLeft(reg);
  // One byte is held back for the terminator. The register must be valid, since with no bytes left
  // the unsigned room - 1 would wrap to a huge size.
  const size_t n = SJIScutLength(text, CfgNameBytes, room - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}

// Codes 0x11-0x13: register, set, index; each out of range ends the command.
void readEntry(ArgFrame* frame, int code) {
  // A missing set or index stays -1 and fails its range check, so nothing is written.
  int32_t reg = -1, set = -1, index = -1;
  SCRgetInt(frame, &reg);
  if (!REGvalid(reg)) return;
  SCRgetInt(frame, &set);
  if (!validSet(set)) return;
  SCRgetInt(frame, &index);
  if (!validEntry(index)) return;
  const CfgSet& s = CfgTable[set];
  if (code == 0x11) RegisterFile[reg] = s.first[index];
  else if (code == 0x13) RegisterFile[reg] = s.second[index];
  else putString(reg, s.names[index]);
}

// Codes 1-3: a set, then its 16 entries; missing ones keep what they hold.
void writeSet(ArgFrame* frame, int code) {
  int32_t set = -1;
  SCRgetInt(frame, &set);
  if (!validSet(set)) return;
  CfgSet& s = CfgTable[set];
  for (int i = 0; i < CfgSetEntries; ++i) {
    if (code == 1) SCRgetInt(frame, &s.first[i]);
    else if (code == 3) SCRgetInt(frame, &s.second[i]);
    else SCRgetStr(frame, s.names[i], CfgNameBytes);
  }
}

}  // namespace

void EXECfgCtrl(ArgFrame* frame) {
  int32_t code = -1;
  SCRgetInt(frame, &code);
  // Stored here for the early return below; the store at the end covers the arguments the helpers
  // fetch.
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  switch (code) {
    case 1: case 2: case 3: writeSet(frame, code); break;
    case 0x11: case 0x12: case 0x13: readEntry(frame, code); break;
    case 0xFE00: {
      int32_t reg = -1, which = 0;
      SCRgetInt(frame, &reg);
      if (!REGvalid(reg)) break;
      SCRgetInt(frame, &which);
      if (which == 16) RegisterFile[reg] = CFGfontReport();
      break;
    }
    case 0xFF00: systemSetting(frame); break;
    default: break;
  }
  ArgCursor = frame->cursor;
}
