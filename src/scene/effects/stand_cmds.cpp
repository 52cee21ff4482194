#include "scene/effects/stand_cmds.h"

#include <cstring>

#include "scene/stand/stand.h"
#include "scene/text/message_windows.h"
#include "scene/text/msgtext_family.h"
#include "script/vm/vm.h"
#include "shared/arith.h"
#include "shared/registers.h"

namespace {

constexpr int PartCount = 16, CharacterSlots = 20, CharacterBindings = 50;
constexpr int32_t WaitKey = 1020;

enum class Compose { Wait, FaceAndPose, TextWait, TextPose };

// A slot counts for a wait when it is active and, unless `all`, plays a
// keyframe that does not loop; a key outside the table counts as neither.
bool counts(const StandSlot& s, bool all) {
  if (!(s.slotFlags & StandActive)) return false;
  if (all) return true;
  const StandKey* k = STANDcurrentKey(s);
  return k && !(k->keyFlags & StandLoops);
}

// Waits (or, with `finish`, ends the current step of every counted slot and
// waits) while a counted slot runs: the command runs again next frame.
void waitFor(int32_t slot, bool all, bool finish) {
  const int first = slot < 0 ? 0 : slot, last = slot < 0 ? StandSlotCount - 1 : slot;
  bool any = false;
  for (int i = first; i <= last && i < StandSlotCount; ++i)
    if (counts(StandSlotTable[i], all)) {
      any = true;
      if (finish) StandSlotTable[i].slotFlags |= StandDone;
    }
  if (any) ExecStatus |= ExecRepeatNextFrame;
}

int32_t part(int s, int j) {
  int32_t v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&StandKeyTable[s]) + 4 * (1 + j), 4);
  return v;
}

void setPart(int s, int j, int32_t v) {
  std::memcpy(reinterpret_cast<unsigned char*>(&StandKeyTable[s]) + 4 * (1 + j), &v, 4);
}

int lowestFreeSlot() {
  for (int i = 0; i < StandSlotCount; ++i)
    if (!(StandSlotTable[i].slotFlags & StandActive)) return i;
  return -1;
}

// Stores character slot s's part numbers and starts its composed program on
// binding s + 50. `typing`: the window types its text unit by unit. False
// when s is outside 0-19.
bool compose(Compose how, int32_t d, int32_t s, const int32_t* parts, bool typing) {
  if (s < 0 || s >= CharacterSlots) return false;
  for (int n = 0; n < PartCount && parts[n] >= 0; ++n) {
    const int32_t j = parts[n] / 100, v = parts[n] % 100;
    if (j < PartCount) setPart(s, j, v >= 99 ? -1 : v);
  }
  if (d < 0 && how != Compose::TextPose) return true;
  int32_t keys[8], durations[8] = {};
  for (int32_t& k : keys) k = -1;
  int n = 0;
  auto add = [&](int32_t key, int32_t duration) {
    keys[n] = key;
    durations[n++] = duration;
  };
  // Parts come back from saves as any words: the sums wrap, and STANDstart
  // refuses a keyframe outside the table.
  const int32_t face = ARIadd(ARIadd(ARIadd(1000, ARImul(100, part(s, 8))), ARImul(10, part(s, 9))), part(s, 10));
  const int32_t pose = ARIadd(1900, part(s, 11));
  if (how == Compose::Wait || how == Compose::TextWait) {
    for (int i = 0; i < 4 && part(s, 3 + i) >= 0; ++i) {
      const int32_t block = ARIadd(ARIadd(part(s, 2), 2), ARImul(2, ARIadd(i, ARImul(10, part(s, 1)))));
      const int32_t layer = ARIadd(part(s, 3 + i), ARImul(50, block));
      add(how == Compose::Wait && part(s, 0) == 0 ? 2000 : layer, 0);
    }
    if (part(s, 7) > 0) add(ARIadd(1000, part(s, 7)), 0);
    add(face, 0);
    add(pose, 0);
    if (d > 0 && (how == Compose::Wait || typing)) add(WaitKey, d);
  } else {
    add(face, 0);
    add(pose, d);
  }
  const int slot = lowestFreeSlot();
  if (STANDstart(s + CharacterBindings, keys, durations) && how == Compose::TextPose && d > 0 && !typing)
    StandSlotTable[slot].slotFlags |= StandFinishAll;
  return true;
}

void store(int32_t r, int32_t v) {
  if (r >= 0 && r < RegisterCount) RegisterFile[r] = v;
}

// Reads d, s and up to 16 parts (the first negative one ends them) and
// consumes any arguments after them.
ArgFrame* readComposition(ArgFrame* f, int32_t* d, int32_t* s, int32_t* parts) {
  for (int n = 0; n < PartCount; ++n) parts[n] = -1;
  f = TXCints(SCRgetInt(SCRgetInt(f, d), s), parts, PartCount);
  if (f) f->cursor = f->count;
  return f;
}

void composeFromText(ArgFrame* f, Compose how) {
  MessageWindow& w = TXCselect();
  int32_t d = -1, s = -1, parts[PartCount];
  TXCbegin(readComposition(f, &d, &s, parts));
  compose(how, d, s, parts, MSGtypesUnitByUnit(w));
}

}  // namespace

void EXEAutoDBCtrl(ArgFrame* f) {
  int32_t r = -1, code = -1;
  f = SCRgetInt(SCRgetInt(f, &r), &code);
  int32_t v[18];
  for (int32_t& x : v) x = -1;
  switch (code) {
    case 0x300: f = TXCints(f, v, 10); break;
    case 0x340:
    case 0x341:
      v[1] = 0;
      f = TXCints(f, v, 2);
      break;
    case 0x400:
    case 0x401: {
      int32_t parts[PartCount];
      f = readComposition(f, &v[0], &v[1], parts);
      ArgCursor = f ? f->cursor : 0;
      if (!compose(code == 0x400 ? Compose::Wait : Compose::FaceAndPose, v[0], v[1], parts, false)) store(r, -1);
      return;
    }
    default: f = TXCints(f, v, 18); break;
  }
  ArgCursor = f ? f->cursor : 0;
  switch (code) {
    case 0: store(r, STANDinit()); break;
    case 1: store(r, STANDsetAllDirty()); break;
    case 0x100: store(r, STANDsetBinding(v[0], v[1], v[2])); break;
    case 0x110:
      if (r >= 0 && r <= RegisterCount - 2) STANDgetBinding(&RegisterFile[r], v[0]);
      break;
    case 0x200: store(r, STANDsetKey(v[0], static_cast<uint32_t>(v[1]), v + 2)); break;
    case 0x210:
      if (r >= 0 && r <= RegisterCount - 17) STANDgetKey(&RegisterFile[r], v[0]);
      break;
    case 0x300: {
      // Every given step takes 0 frames but the last given one, which takes d.
      int32_t durations[8] = {};
      const int32_t* keys = v + 2;
      for (int i = 1; i < 8; ++i) {
        if (keys[i] < 0) durations[i - 1] = v[0];
        else durations[i] = 0;
      }
      store(r, STANDstart(v[1], keys, durations));
      break;
    }
    case 0x320: store(r, STANDstop(v[0])); break;
    case 0x340: waitFor(v[0], v[1] != 0, false); break;
    case 0x341: waitFor(v[0], v[1] != 0, true); break;
    case 0xFFFF: store(r, STANDclear()); break;
    default: break;
  }
}

void EXEtxt_StandS(ArgFrame* f) { composeFromText(f, Compose::TextWait); }
void EXEtxt_StandM(ArgFrame* f) { composeFromText(f, Compose::TextPose); }

void EXEtxt_StandW(ArgFrame* f) {
  TXCselect();
  TXCbegin(f);
  waitFor(-1, false, false);
}

void EXEtxt_StandE(ArgFrame* f) {
  TXCselect();
  TXCbegin(f);
  waitFor(-1, false, true);
}
