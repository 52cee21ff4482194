/*
 * Keeps the state around message typing: the button codes, the list of cells that hide with the
 * window, and the text rectangles, page face and voice masks. The handlers that act on arguments
 * fetch them through args, which also tells them to change nothing on a replayed page. Hiding
 * works in two steps: a request is recorded in MsgHideState, and later EXEMsgHideUpd or the click
 * wait's MSGtakeHideRequest carries it out through MSGhideListed or MSGshowListed. Rectangles,
 * face and masks share applyWords, so one arithmetic code can either change the words or copy them
 * out to registers.
 */
#include "scene/text/message_cmds.h"

#include <cstring>

#include "platform/input/message_keys.h"
#include "scene/cells/cmd_support.h"
#include "scene/cells/composition.h"
#include "scene/scene_hooks.h"
#include "scene/text/message_windows.h"
#include "scene/text/speakers.h"
#include "scene/text/text_draw.h"
#include "scene/text/text_settings.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"

MsgCursorCell MsgCursorCells[MsgCursorCellMax];
int32_t MsgCursorCellCount;
int32_t SavedTextSmoothOff;
int32_t VoiceWaitWords[2];
int32_t MsgRects[MsgRectCount][4];
int32_t PageFace[2];
uint32_t VoiceMask[4];
int32_t VoiceMaskActive;
uint32_t WindowVoiceMasks[32][4];
uint32_t SavedVoiceMask[4];
int32_t SavedVoiceMaskActive;

namespace {

// Reads n ints in order; true when the command acts (not a replayed page).
bool args(ArgFrame* f, int32_t* v, int n) {
  // The arguments are read and ArgCursor moved even on a replayed page, otherwise the script would
  // go on in the middle of them.
  for (int i = 0; i < n; ++i) f = SCRgetInt(f, &v[i]);
  ArgCursor = f ? f->cursor : 0;
  return !SCRreplayGuard();
}

// The arithmetic code on each word with its own value; a code that is none
// of the operations stores the words into the registers the values name.
void applyWords(int32_t* words, const int32_t* values, int n, int32_t op) {
  // For a storing code, values 10 and 11 put the first word in register 10 and the second in
  // register 11, and the words stay unchanged.
  for (int i = 0; i < n; ++i)
    if (!SCNapplyCode(op, &words[i], values[i])) REGset(values[i], words[i]);
}

void applyMask(uint32_t* mask, const int32_t* values, int32_t op) {
  int32_t words[4];
  // Copying in and out keeps all 32 bits of each mask word while applyWords works on signed
  // values.
  std::memcpy(words, mask, sizeof words);
  applyWords(words, values, 4, op);
  std::memcpy(mask, words, sizeof words);
}

void setRegister(int32_t reg, int32_t value) {
  if (REGvalid(reg)) RegisterFile[reg] = value;
}

int findCursorCell(int32_t cell) {
  // The second bound keeps the search inside the array even if the count were too large.
  for (int i = 0; i < MsgCursorCellCount && i < MsgCursorCellMax; ++i)
    if (MsgCursorCells[i].cell == cell) return i;
  return -1;
}

void setBit(uint32_t* word, uint32_t bit, bool on) { *word = on ? *word | bit : *word & ~bit; }

}  // namespace

void MSGshowListed(int32_t request) {
  for (int i = 0; i < MsgCursorCellCount && i < MsgCursorCellMax; ++i) {
    CellRecord* c = CELLget(MsgCursorCells[i].cell);
    if (!c) continue;
    // Other modes pop the visibility that MSGhideListed pushed. Request 2 pops nothing, so it
    // pairs with a hide by request 2, which saved nothing; after a hide that did save, it leaves
    // such a cell hidden.
    const int32_t mode = MsgCursorCells[i].mode;
    if (mode == 0) c->shown = 0;
    else if (mode == 1) c->shown = 1;
    else if (request != 2 && c->showDepth > 0 && c->showDepth <= 3) c->shown = c->showStack[--c->showDepth];
    c->changed = 1;
  }
}

void MSGhideListed(int32_t request) {
  for (int i = 0; i < MsgCursorCellCount && i < MsgCursorCellMax; ++i) {
    CellRecord* c = CELLget(MsgCursorCells[i].cell);
    if (!c) continue;
    // The stack holds three levels: at depth 1 the value goes into entry 1 and the depth becomes
    // 2. At depth 3 nothing is saved, but the cell is still hidden.
    if (request != 2 && c->showDepth >= 0 && c->showDepth < 3) c->showStack[c->showDepth++] = c->shown;
    c->shown = 0;
    c->changed = 1;
  }
}

int MSGconfig(int op, const int32_t r[8]) {
  if (op == 1) {
    // An invalid register number is skipped like a negative one, so that setting keeps its value.
    auto from = [&](int i, auto apply) {
      if (r[i] >= 0 && REGvalid(r[i])) apply(RegisterFile[r[i]]);
    };
    from(0, [](int32_t v) { DefaultCharWaits[0] = v; });
    from(1, [](int32_t v) { VoiceWaitWords[0] = v; });
    from(2, [](int32_t v) { setBit(&SeKeyWaitMask, 1u, v != 0); });
    from(3, [](int32_t v) { setBit(&PlayModeFlags, 1u << 17, v != 0); });
    from(4, [](int32_t v) { DefaultCharWaits[1] = v; });
    from(5, [](int32_t v) { VoiceWaitWords[1] = v; });
    from(6, [](int32_t v) { setBit(&SeKeyWaitMask, 2u, v != 0); });
    from(7, [](int32_t v) { setBit(&PlayModeFlags, 1u << 21, v != 0); });
  } else if (op == 0) {
    // The order must match the from calls above, so that settings written to registers by op 0
    // come back unchanged through op 1. Flag bits travel as 0 or 1, and any nonzero register value
    // sets the bit.
    const int32_t values[8] = {DefaultCharWaits[0],
                               VoiceWaitWords[0],
                               (SeKeyWaitMask & 1u) ? 1 : 0,
                               (PlayModeFlags & (1u << 17)) ? 1 : 0,
                               DefaultCharWaits[1],
                               VoiceWaitWords[1],
                               (SeKeyWaitMask & 2u) ? 1 : 0,
                               (PlayModeFlags & (1u << 21)) ? 1 : 0};
    for (int i = 0; i < 8; ++i)
      if (r[i] >= 0) setRegister(r[i], values[i]);
  }
  return 0;
}

void EXEMsgKeySet(ArgFrame* f) {
  int32_t v[9] = {};
  if (!args(f, v, 9)) return;
  // The nine arguments go to scattered entries: the fourth lands in entry 4, and entries 3, 5, 7
  // and 9 are left alone. The second fills entry 1, the advance buttons EXEtxt_p waits for.
  static constexpr int entries[9] = {0, 1, 2, 4, 6, 8, 10, 11, 12};
  for (int i = 0; i < 9; ++i) MsgKeyCodes[entries[i]] = static_cast<uint32_t>(v[i]);
}

void EXEMsgKeySts(ArgFrame* f) {
  int32_t v[2] = {};
  if (!args(f, v, 2)) return;
  const auto value = static_cast<uint32_t>(v[0]);
  // From state 5, code 1 with value 2 gives 7, and code 2 with value 1 then gives 6. For code 3
  // the first argument is a register number instead of bits.
  switch (v[1]) {
    case 1: MsgKeyState |= value; break;
    case 2: MsgKeyState &= ~value; break;
    case 3: setRegister(v[0], static_cast<int32_t>(MsgKeyState)); break;
    default: MsgKeyState = value; break;
  }
}

void EXEMsgCSet(ArgFrame* f) {
  int32_t v[2] = {-1, -1};
  if (!args(f, v, 2)) return;
  // A cell already listed is refused and keeps its first mode. A second entry would make one hide
  // push its visibility twice, the second time as hidden.
  if (v[0] < 0 || v[0] >= MainTaskId || findCursorCell(v[0]) >= 0) return;
  if (MsgCursorCellCount < 0) MsgCursorCellCount = 0;
  if (MsgCursorCellCount >= MsgCursorCellMax) return;
  MsgCursorCells[MsgCursorCellCount++] = MsgCursorCell{v[0], v[1]};
}

void EXEMsgCReset(ArgFrame* f) {
  int32_t cell = 0;
  if (!args(f, &cell, 1)) return;
  if (cell == -1) {
    MsgCursorCellCount = 0;
    return;
  }
  const int i = findCursorCell(cell);
  if (i < 0) return;
  const int n = MsgCursorCellCount > MsgCursorCellMax ? MsgCursorCellMax : MsgCursorCellCount;
  // Closing the gap keeps the order: removing entry 1 of 5 moves 5 - 1 - 1 = 3 entries down.
  // Removing the last one moves none.
  std::memmove(&MsgCursorCells[i], &MsgCursorCells[i + 1], sizeof MsgCursorCells[0] * static_cast<size_t>(n - i - 1));
  MsgCursorCellCount = n - 1;
}

void EXEMsgHideGet(ArgFrame* f) {
  int32_t reg = -1;
  if (args(f, &reg, 1)) setRegister(reg, static_cast<int32_t>(MsgHideState[2]));
}

void EXEMsgHideSet(ArgFrame* f) {
  int32_t code = 0;
  if (!args(f, &code, 1)) return;
  // Only the request is recorded here; the cells change when it is taken. Codes 0 and 128 ask to
  // show with request 1 or 2, code 129 hides with request 2, and every other code hides with
  // request 1.
  if (code == 0) MsgHideState[1] = 1;
  else if (code == 128) MsgHideState[1] = 2;
  else if (code == 129) MsgHideState[0] = 2;
  else MsgHideState[0] = 1;
}

void EXEMsgHideUpd(ArgFrame* f) {
  if (!args(f, nullptr, 0) || MsgCursorCellCount <= 0) return;
  // Takes the same steps as MSGtakeHideRequest, but for no particular window: it leaves waitState
  // alone and does not look at the exempt flag. A change to one must be matched in the other.
  if (MsgHideState[2] != 0) {
    if (MsgHideState[1] == 0) return;
    MSGshowListed(static_cast<int32_t>(MsgHideState[1]));
    ActiveTextSmoothOff = SavedTextSmoothOff;
    MsgHideState[1] = 0;
    MsgHideState[2] = 0;
  } else {
    if (MsgHideState[0] == 0) return;
    MSGhideListed(static_cast<int32_t>(MsgHideState[0]));
    // The request must be copied before it is cleared, since a nonzero third word is what marks
    // the cells as hidden.
    MsgHideState[2] = MsgHideState[0];
    SavedTextSmoothOff = ActiveTextSmoothOff;
    MsgHideState[0] = 0;
  }
  RedrawAllFlag = 1;
}

// Acts also while a page is re-displayed.
void EXEMsgHideReset(ArgFrame* f) {
  ArgCursor = f ? f->cursor : 0;
  // Cells that are hidden now keep their shown value, because emptying the list does not show them
  // again.
  MsgCursorCellCount = 0;
  MsgHideState[0] = MsgHideState[1] = MsgHideState[2] = 0;
  CurHideState = 0;
  WaitIconDrawn = 0;
}

void EXECurHideGet(ArgFrame* f) {
  int32_t reg = -1;
  if (args(f, &reg, 1)) setRegister(reg, static_cast<int32_t>(CurHideState));
}

void EXECurHideSet(ArgFrame* f) {
  int32_t value = 0;
  if (args(f, &value, 1)) CurHideState = static_cast<uint32_t>(value);
}

void EXEMsgSmooth(ArgFrame* f) {
  int32_t code = -1;
  if (!args(f, &code, 1)) return;
  if (code == 0 || code == 1) {
    RegisterFile[9] = code;
    if (SceneHooks.setGlobalValue) SceneHooks.setGlobalValue(32, code);
    // The code is inverted: 1 turns smooth text on by storing 0. ActiveTextSmoothOff is left
    // alone, so the switch waits for the next clear in clearAndReset. Codes 128 and 129 use the
    // same saved value as hiding does, so a hide between them replaces it.
    TextSmoothOff = code == 0 ? 1 : 0;
  } else if (code == 128) {
    SavedTextSmoothOff = ActiveTextSmoothOff;
  } else if (code == 129) {
    ActiveTextSmoothOff = SavedTextSmoothOff;
  }
}

void EXEMsgRect(ArgFrame* f) {
  int32_t v[6] = {0, 0, -1, -1, -1, -1};
  if (!args(f, v, 6)) return;
  const auto selector = static_cast<uint32_t>(v[0]);
  const uint32_t sub = (selector >> 16) & 0xF;
  if (((selector >> 20) & 0xF) == 1) {
    // Selector 0x00110003 has 1 in bits 20-23, sub 1 and window 3, so it names entry 3 * 2 + 1 =
    // 7.
    const uint32_t index = (selector & 0xFFFF) * 2 + sub;
    if (index < MsgRectCount) applyWords(MsgRects[index], v + 2, 4, v[1]);
    return;
  }
  if (sub > 1) return;
  // The extent is handled as eight words, with sub 0 working on the first four and sub 1 on the
  // last four. All eight are written back, so the other half keeps its values.
  int32_t words[8];
  std::memcpy(words, &WindowTextExtent, sizeof words);
  applyWords(words + 4 * sub, v + 2, 4, v[1]);
  std::memcpy(&WindowTextExtent, words, sizeof words);
}

void EXEMsgFace(ArgFrame* f) {
  int32_t v[4] = {0, 0, -1, -1};
  if (args(f, v, 4)) applyWords(PageFace, v + 2, 2, v[1]);
}

void EXEMsgVoice(ArgFrame* f) {
  int32_t v[6] = {0, 0, -1, -1, -1, -1};
  if (!args(f, v, 6)) return;
  const auto selector = static_cast<uint32_t>(v[0]);
  const uint32_t kind = (selector >> 20) & 0xF;
  if (kind == 1) {
    const uint32_t window = selector & 0xFFFF;
    if (window < 32) applyMask(WindowVoiceMasks[window], v + 2, v[1]);
    return;
  }
  // Kinds 8 and 9 do not return: after the save or restore, the arithmetic code still runs on the
  // mask in force.
  if (kind == 8) {
    std::memcpy(SavedVoiceMask, VoiceMask, sizeof VoiceMask);
    SavedVoiceMaskActive = VoiceMaskActive;
  } else if (kind == 9) {
    std::memcpy(VoiceMask, SavedVoiceMask, sizeof VoiceMask);
    VoiceMaskActive = SavedVoiceMaskActive;
  }
  // With no mask active the code works on a throwaway mask of all ones, so changes are lost and a
  // storing code puts -1 into the registers.
  uint32_t scratch[4] = {~0u, ~0u, ~0u, ~0u};
  applyMask(VoiceMaskActive ? VoiceMask : scratch, v + 2, v[1]);
}
