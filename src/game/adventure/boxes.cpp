// GameEnd, MsgBox and WinMenu: the quit confirmation, the script's message
// boxes and the window's system menu.
#include <cstring>

#include "game/adventure/system_cmds.h"
#include "platform/host/host.h"
#include "platform/host/main_window.h"
#include "platform/host/messages.h"
#include "shared/appinfo.h"
#include "shared/pacing.h"
#include "shared/registers.h"
#include "shared/sjis.h"

namespace {

// "ゲームを終了します\nよろしいですか？\n"
const char QuitQuestion[] =
    "\x83\x51\x81\x5B\x83\x80\x82\xF0\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x0A"
    "\x82\xE6\x82\xEB\x82\xB5\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81\x48\x0A";

// The time spent in a modal box is not caught up afterwards.
void restartPacingClock() { FramePacing.lastTick = TIMERnowMs(&ClockState); }

// The system menu as the window would have it; 0 is the separator.
const uint16_t SystemMenuIds[] = {0xF120, 0xF010, 0xF000, 0xF020, 0xF030, 0, 0xF060};
constexpr int SystemMenuSize = static_cast<int>(sizeof SystemMenuIds / sizeof SystemMenuIds[0]);

}  // namespace

size_t SYSexpandBoxText(const unsigned char* src, size_t avail, char* out, size_t capacity) {
  if (capacity == 0) return 0;
  size_t n = 0;
  for (size_t i = 0; i < avail && src[i] != 0;) {
    const unsigned char c = src[i];
    char pair[2];
    size_t len = 1;
    if (SJISisLead(c)) {
      if (i + 1 >= avail || src[i + 1] == 0) break;  // a lead byte without its trail
      pair[0] = static_cast<char>(c);
      pair[1] = static_cast<char>(src[i + 1]);
      len = 2;
      i += 2;
    } else if (c == '\\') {
      if (i + 1 >= avail || src[i + 1] == 0) break;  // a backslash before the end
      const unsigned char e = src[i + 1];
      if (SJISisLead(e)) {
        // The escaped character is kept whole.
        if (i + 2 >= avail || src[i + 2] == 0) break;
        pair[0] = static_cast<char>(e);
        pair[1] = static_cast<char>(src[i + 2]);
        len = 2;
        i += 3;
      } else {
        pair[0] = e == 'n' || e == 'N' ? '\n' : static_cast<char>(e);
        i += 2;
      }
    } else {
      pair[0] = static_cast<char>(c);
      ++i;
    }
    if (n + len >= capacity) break;  // cut between characters
    std::memcpy(out + n, pair, len);
    n += len;
  }
  out[n] = 0;
  return n;
}

void EXEGameEnd(ArgFrame* frame) {
  int32_t confirm = 0;
  SCRgetInt(frame, &confirm);
  ArgCursor = frame->cursor;
  if (RegisterFile[10] == 0) {
    if (confirm != 0) {
      const int answer = SYSmessageBox(MainWindow, QuitQuestion, APPtitle(), MB_OKCANCEL | MB_ICONWARNING);
      restartPacingClock();
      // Only Cancel keeps playing: a box that could not be shown quits as OK.
      if (answer == IDCANCEL) return;
    }
    RegisterFile[10] = 1;
  }
  // The runner ends the program before the command comes round again.
  ExecStatus = ExecRepeatNextFrame;
}

void EXEMsgBox(ArgFrame* frame) {
  int32_t type = 0, textReg = -1, resultReg = -1;
  SCRgetInt(SCRgetInt(SCRgetInt(frame, &type), &textReg), &resultReg);
  ArgCursor = frame->cursor;
  if (!REGvalid(textReg)) return;
  const uint32_t icon = type & 0xFF, buttons = (type >> 8) & 0xFF, def = (type >> 16) & 0xFF;
  uint32_t style = 0;
  if (icon == 1 || icon == 2) style |= MB_ICONINFORMATION;
  else if (icon == 3) style |= MB_ICONWARNING;
  int shown = 1;
  if (buttons == 2) style |= MB_OKCANCEL, shown = 2;
  else if (buttons == 3) style |= MB_YESNO, shown = 2;
  else if (buttons == 4) style |= MB_YESNOCANCEL, shown = 3;
  // A default past the last button shown is the first.
  if (def == 1 && shown > 1) style |= MB_DEFBUTTON2;
  else if (def == 2 && shown > 2) style |= MB_DEFBUTTON3;
  char text[MsgBoxTextBytes];
  SYSexpandBoxText(REGbytes(textReg), REGbytesLeft(textReg), text, sizeof text);
  const int answer = SYSmessageBox(MainWindow, text, APPtitle(), style);
  restartPacingClock();
  int32_t result = 0;
  switch (answer) {
    case IDOK: result = 0x1000000; break;
    case IDCANCEL: result = 0x2000000; break;
    case IDYES: result = 0x3000000; break;
    case IDNO: result = 0x4000000; break;
    default: break;
  }
  REGset(resultReg, result);
}

void EXEWinMenu(ArgFrame* frame) {
  int32_t a = 0, index[3] = {-1, -1, -1}, b = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(SCRgetInt(frame, &a), &index[0]), &index[1]), &index[2]), &b);
  ArgCursor = frame->count;
  if (SCRreplayGuard() || a >= 0) return;
  // The system menu has no submenus: a descent finds nothing to post.
  if (index[1] >= 0) return;
  if (b != 0 || index[0] < 0 || index[0] >= SystemMenuSize || SystemMenuIds[index[0]] == 0) return;
  HOSTevents().post({WM_COMMAND, SystemMenuIds[index[0]], 0});
}
