/*
 * Logs each message box, then shows it as UTF-8 on the main thread or answers it at once on
 * another.
 */
#include "platform/host/msgbox.h"

#include <thread>

#include "platform/host/host.h"
#include "shared/cp932.h"
#include "shared/debuglog.h"

namespace {
// Set during static initialization, so that thread counts as the main one until SYSmarkMainThread
// is called.
std::thread::id mainThread = std::this_thread::get_id();
}  // namespace

void SYSmarkMainThread() { mainThread = std::this_thread::get_id(); }
bool SYSisMainThread() { return std::this_thread::get_id() == mainThread; }

int SYSmessageBox(Video*, const char* text, const char* caption, uint32_t type) {
  SYSdebugLog(-1, 0, "MessageBox [%s] %s", caption ? caption : "", text ? text : "");
  if (!SYSisMainThread()) return HOSTunattendedAnswer(type);
  return HOSTmessageBoxes().show(HOSTtoUtf8(text ? text : ""), HOSTtoUtf8(caption ? caption : ""), type);
}

int HOSTunattendedAnswer(uint32_t type) {
  // The low four bits hold the button set; icon and default button are ignored, so 0x124 is Yes/No
  // and gives IDNO.
  switch (type & 0xF) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
      return IDCANCEL;
    case MB_YESNO:
      return IDNO;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:
      return IDOK;
  }
}
