#include "scene/text/msgtext_family.h"

#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "script/vm/vm.h"

MessageWindow& TXCselect() {
  MessageWindow* w = CurrentTask ? MSGtaskWindow(*CurrentTask) : &MessageWindowTable[0];
  CurrentMsgWindow = w;
  CurrentMsgCell = w->cellId;
  return *w;
}

ArgFrame* TXCints(ArgFrame* f, int32_t* v, int n) {
  for (int i = 0; i < n; ++i) f = SCRgetInt(f, &v[i]);
  return f;
}

ArgFrame* TXCstr(ArgFrame* f, char* out, size_t capacity) {
  if (capacity > 0) out[0] = 0;
  return SCRgetStr(f, out, capacity);
}

bool TXChasArg(const ArgFrame* f) { return f && f->cursor < f->count; }

void TXCbegin(ArgFrame* f, bool prologue) {
  ArgCursor = f ? f->cursor : 0;
  if (prologue) MSGprologue();  // itself nothing while re-displaying
}

bool TXCreplaying() { return SCRreplayGuard(); }
