// GetAppInfo and SetAppInfo: the script side of the application-information table.
#include "platform/app/appinfo.h"
#include "script/commands/handlers.h"
#include "script/vm/vm.h"

void EXEGetAppInfo(ArgFrame* frame) {
  int32_t destination = -1, cells = 0, key = 0;
  SCRgetInt(SCRgetInt(SCRgetInt(frame, &destination), &cells), &key);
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

void SCRexecNothing(ArgFrame* frame) {
  if (frame) ArgCursor = frame->count;
}
