// The message-window table and the typing: a window record per text cell,
// the block that makes one current, and MsgOut, which draws its text a unit
// per elapsed character wait into the task's window.
#include "scene/text/message_windows.h"

#include <array>

#include "platform/display/display.h"
#include "platform/input/input.h"
#include "platform/input/message_keys.h"
#include "scene/stand/stand.h"
#include "scene/text/fonts.h"
#include "scene/text/message_window.h"
#include "scene/text/text_draw.h"
#include "scene/text/units.h"
#include "script/vm/vm.h"
#include "shared/pacing.h"
#include "shared/play_mode.h"

// Static storage starts as zeros, so each record begins free (cellId 0) and without metric
// overrides.
MessageWindow MessageWindowTable[MessageWindowCount];
MessageWindow* CurrentMsgWindow;
int32_t CurrentMsgCell;
TextOffset TextDrawOffset, TextDrawOffsetB;
int32_t DefaultCharWaits[2];

namespace {

// Indexed by the cell number of the task that types, not of the window it types into. A task's
// textPosition points into its entry, so the entry must stay unchanged while that is above 0.
std::array<std::string, CellCount> TypingTexts;

// A register string runs at most to the end of the register file.
constexpr size_t TypingTextMax = static_cast<size_t>(RegisterCount) * 4 + 1;

bool isTextSource(uint16_t kind) {
  switch (kind) {
    case OpString:
    case OpInt:
    case OpFloat:
    case OpGlobalRef:
    case OpGlobalFloat:
    case OpLocalRef:
    case OpLocalFloat: return true;
    default: return false;
  }
}

// The typing text's rest, or null when the task has no position in it (none,
// or one a restored record brought that its copy does not hold).
const char* restOf(const CellRecord& task, int id) {
  if (task.textPosition == 0 || !CELLvalid(id)) return nullptr;
  const std::string& t = TypingTexts[static_cast<size_t>(id)];
  // Position 1 gives offset 0, the start of the text. A position at or past the end gives null,
  // which makes MsgOut read its operand afresh.
  const size_t at = task.textPosition - 1;
  return at < t.size() ? t.c_str() + at : nullptr;
}

}  // namespace

bool MSGtypesUnitByUnit(const MessageWindow& w) {
  // An advance needs both bit 0 of MsgKeyState and a button of MsgKeyCodes[0] in this frame's
  // pressed word.
  const bool advance = (MsgKeyState & 1) && (InputState.buttonsPressed & MsgKeyCodes[0]);
  return !(w.charWait <= 0 || advance || w.showRestAtOnce || SkipActive || (PlayModeFlags & (1u << 11)) ||
           SCRreplayGuard());
}

MessageWindow* MSGtaskWindow(const CellRecord& task) {
  const int32_t i = task.msgWindow;
  return &MessageWindowTable[i >= 0 && i < MessageWindowCount ? i : 0];
}

CellRecord* MSGwindowCell(const MessageWindow& w) {
  // Cell 0 is never a window: a free record would otherwise draw into it.
  if (w.cellId <= 0) return nullptr;
  CellRecord* cell = CELLget(w.cellId);
  return cell && SURFget(cell->srcSurface) ? cell : nullptr;
}

const std::string& MSGtypingText(int task) {
  static const std::string none;
  return CELLvalid(task) ? TypingTexts[static_cast<size_t>(task)] : none;
}

void MSGresetTyping() {
  // Swapping with an empty temporary also gives the storage back, which clear() need not do.
  for (std::string& t : TypingTexts) std::string().swap(t);
}

// All eight arguments are read and the cursor is stored before the first early return, so the
// script goes on behind them even when a re-display, a cell number out of range or a full table
// stops the change.
void EXETSet(ArgFrame* f) {
  int32_t v[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  for (int32_t& x : v) f = SCRgetInt(f, &x);
  ArgCursor = f ? f->cursor : 0;
  if (SCRreplayGuard()) return;
  const int32_t cellId = v[0], style = v[1], textColour = v[5], flags = v[7];
  if (cellId < 1 || cellId >= MainTaskId) return;
  MessageWindow* w = nullptr;
  // The cell's own record is looked for before a free one. Otherwise a second TSet would take
  // another record for the same cell, and EXEMsgOpen, which stops at the first match, could open
  // the older one.
  for (MessageWindow& r : MessageWindowTable)
    if (r.cellId == cellId) {
      w = &r;
      break;
    }
  if (!w)
    for (MessageWindow& r : MessageWindowTable)
      if (r.cellId == 0) {
        w = &r;
        break;
      }
  if (!w) return;
  w->cellId = cellId;
  w->baseStyle = style;
  w->userWord1 = v[2];
  w->userWord2 = v[3];
  w->userWord3 = v[4];
  w->baseTextColour = textColour;
  w->baseBackColour = -1;
  w->baseShadowColour = 0;
  w->baseColour4 = w->baseColour5 = -1;
  w->baseShadowFirst = w->baseShadowLast = 0;
  w->flags = flags;
  w->style = FNTresolveStyle(style);
  int32_t defW = 0, defH = 0;
  FNTstyleDefaults(w->style, &defW, &defH);
  // Overrides of 0 or less give way to the style's defaults, the pitch taking the default width
  // and the line height the default height. With defaults of 24 by 26 and a basePitch of 20, the
  // width is 24, the pitch 20 and the line height 26.
  w->width = w->baseWidth > 0 ? w->baseWidth : defW;
  w->height = w->baseHeight > 0 ? w->baseHeight : defH;
  w->pitch = w->basePitch > 0 ? w->basePitch : defW;
  w->lineHeight = w->baseLineHeight > 0 ? w->baseLineHeight : defH;
  w->textColour = textColour;
  w->backColour = -1;
  w->shadowColour = 0;
  w->colour4 = w->colour5 = -1;
  w->shadowFirst = w->shadowLast = 0;
}

void EXEMsgOpen(ArgFrame* f) {
  int32_t cellId = 0;
  f = SCRgetInt(f, &cellId);
  ArgCursor = f ? f->cursor : 0;
  MSGprologue();
  if (SCRreplayGuard()) cellId = ReplayWindowCell;
  // Stays 0 when no record has the cell number, so the block then opens on record 0.
  int index = 0;
  for (int i = 0; i < MessageWindowCount; ++i)
    if (MessageWindowTable[i].cellId == cellId) {
      index = i;
      break;
    }
  if (CurrentTask) CurrentTask->msgWindow = index;
  MessageWindow& w = MessageWindowTable[index];
  CurrentMsgWindow = &w;
  CurrentMsgCell = w.cellId;
  // Set anew at each opening, so a wait changed inside one block does not carry into the next.
  w.charWait = DefaultCharWaits[PageRead != 0 ? 1 : 0];
  w.waitState = 0;
  w.showRestAtOnce = 0;
}

void EXEMsgClose(ArgFrame* f) {
  ArgCursor = f ? f->cursor : 0;
  MSGprologue();
  if (SCRreplayGuard()) return;
  CurrentMsgWindow = nullptr;
  CurrentMsgCell = 0;
}

// Runs many times for one text. The first run copies the operand and sets textPosition to 1; later
// runs find the rest through restOf and go on from there. Each ends by waiting a frame, drawing
// one unit, or drawing all that is left, and textPosition returns to 0 when the text is done.
void EXEMsgOut(ArgFrame* f) {
  CellRecord* task = CurrentTask;
  const int id = CurrentTaskId;
  if (!task || !CELLvalid(id)) {
    ArgCursor = f ? f->count : 0;
    return;
  }
  MessageWindow* w = MSGtaskWindow(*task);
  CurrentMsgWindow = w;
  CurrentMsgCell = w->cellId;
  const char* rest = restOf(*task, id);
  if (!rest) {
    ScriptOp op{};
    op.kind = 0;
    f = SCRgetOp(f, &op);
    ArgCursor = f ? f->cursor : 0;
    task->textPosition = 0;
    if (!isTextSource(op.kind)) return;
    std::string& text = TypingTexts[static_cast<size_t>(id)];
    // The buffer is sized for the longest register string, then cut at the first terminator and
    // shrunk, so that a short text does not hold on to a buffer as large as the register file.
    text.assign(TypingTextMax, '\0');
    SCRoperandString(op, text.data(), TypingTextMax);
    text.resize(std::char_traits<char>::length(text.c_str()));
    text.shrink_to_fit();
    task->textPosition = 1;
    // Taken only after the shrinking, which may move the characters.
    rest = text.c_str();
  } else {
    // The operand was read on the first run, so the cursor goes straight to the end of the
    // arguments.
    ArgCursor = f ? f->count : 0;
  }
  // Must come before the typing test: it can clear PlayModeFlags bit 11, which would make
  // MSGtypesUnitByUnit choose drawing all at once.
  MSGprologue();
  CellRecord* cell = MSGwindowCell(*w);
  if (!cell || !*rest) {
    task->textPosition = 0;
    return;
  }
  const int32_t W = w->charWait;
  const std::string& text = TypingTexts[static_cast<size_t>(id)];
  if (MSGtypesUnitByUnit(*w)) {
    // The counter gathers frame time until it covers one character's wait. With W at 50 and frames
    // of 16 ms it goes 0, 16, 32, 48, 64, then a unit is drawn and 14 is left towards the next.
    if (W > cell->waitCounter) {
      cell->waitCounter += FramePeriodMs;
      ExecStatus |= ExecRepeatNextFrame;
      return;
    }
    const TextUnit u = TXTnextUnit(rest);
    char unit[3] = {rest[0], u.length > 1 ? rest[1] : '\0', '\0'};
    TXTdrawText(unit);
    cell = CELLget(w->cellId);  // by number again after the drawing
    if (cell) {
      cell->waitCounter -= W;
      cell->changed = 1;
    }
    rest += u.length;
    if (*rest) {
      // Stored as offset + 1, since 0 means that no text is being typed.
      task->textPosition = static_cast<uint32_t>(rest - text.c_str()) + 1;
      ExecStatus |= ExecRepeat;
    } else {
      task->textPosition = 0;
    }
    return;
  }
  TXTdrawText(rest);
  if ((cell = CELLget(w->cellId)) != nullptr) {
    if (W <= 0) cell->waitCounter = 0;
    else if (W <= cell->waitCounter) cell->waitCounter -= W;
    cell->changed = 1;
  }
  task->textPosition = 0;
  STANDendUnlessLooping();
}
