// commands/: the flow-control, register and application-information commands.
// GetAppInfo and SetAppInfo: the script side of the application-information table.
#include "script/commands/appinfo_cmds.h"

#include <cstring>

#include "platform/host/host.h"
#include "shared/appinfo.h"
#include "shared/cp932.h"
#include "shared/registers.h"
#include "shared/sjis.h"
#include "script/commands/handlers.h"
#include "script/vm/vm.h"

// An integer entry fills one register however large `cells` is; an unknown key or invalid
// destination leaves the registers untouched.
void GetAppInfo(int destination, int cells, int key) {
  AppInfoEntry* e = APPfind(key);
  if (!e || destination < 0 || cells <= 0 || !REGvalid(destination)) return;
  if (!e->isText) {
    RegisterFile[destination] = e->value;
    return;
  }
  // The registers written stay inside the register file.
  if (cells > RegisterCount - destination) cells = RegisterCount - destination;
  // Each register holds 4 bytes: with 2 cells the capacity is 8, so a 7-byte text fits whole and
  // an 8-byte one is cut to at most 7 plus the terminator.
  size_t capacity = static_cast<size_t>(cells) * 4;
  size_t len = std::strlen(e->text);
  // Cut after the last whole character that fits with the terminator.
  size_t n = len + 1 <= capacity ? len : SJIScutLength(e->text, len, capacity - 1);
  unsigned char* out = REGbytes(destination);
  std::memcpy(out, e->text, n);
  out[n] = 0;
}

void SetAppInfo(int key, int source) {
  AppInfoEntry* e = APPfind(key);
  if (e && source >= 0 && REGvalid(source)) {
    if (e->isText) {
      const char* s = reinterpret_cast<const char*>(REGbytes(source));
      size_t avail = REGbytesLeft(source);
      // Bounded by the register bytes left after `source` and by the entry's buffer, less one byte
      // for the terminator.
      size_t n = SJIScutLength(s, avail, AppInfoTextSize - 1);
      std::memcpy(e->text, s, n);
      e->text[n] = 0;
    } else {
      e->value = RegisterFile[source];
    }
  }
  // Runs after the store so that the window shows the new title; key 0 refreshes it even when
  // nothing was stored.
  if (key == 0 && HOSTvideo().exists()) HOSTvideo().setTitle(HOSTtoUtf8(APPtitle()));
}

void EXEGetAppInfo(ArgFrame* frame) {
  int32_t destination = -1, cells = 0, key = 0;
  // The innermost call runs first, so the arguments are read as destination, cells, key.
  SCRgetInt(SCRgetInt(SCRgetInt(frame, &destination), &cells), &key);
  // Set before the guard, so an early return still leaves the cursor past the arguments.
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  GetAppInfo(destination, cells, key);
}

void EXESetAppInfo(ArgFrame* frame) {
  int32_t key = 0, source = -1;
  SCRgetInt(SCRgetInt(frame, &key), &source);
  ArgCursor = frame->cursor;
  if (SCRreplayGuard()) return;
  SetAppInfo(key, source);
}

// Reads no argument, so it moves the cursor to the frame's count instead of the frame's cursor.
void SCRexecNothing(ArgFrame* frame) {
  if (frame) ArgCursor = frame->count;
}
