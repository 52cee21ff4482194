/*
 * Gives the commands inside message text their common steps: choose the window, read the
 * arguments, store the cursor, then run the prologue. TXCselect sets the current window that the
 * text drawing and later commands share. The remaining functions look up style metrics and page or
 * character values, with a fixed answer for numbers out of range.
 */
#include "scene/text/msgtext_family.h"

#include "scene/text/fonts.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/speakers.h"
#include "script/vm/page_words.h"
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

// Call it after the last argument is read, since it stores the cursor as it then stands.
void TXCbegin(ArgFrame* f, bool prologue) {
  ArgCursor = f ? f->cursor : 0;
  if (prologue) MSGprologue();  // itself nothing while re-displaying
}

bool TXCreplaying() { return SCRreplayGuard(); }

bool TXCread(ArgFrame* f, int32_t* v, int n) {
  TXCbegin(TXCints(f, v, n));
  return TXCreplaying();
}

int32_t TXCmetric(int32_t resolved, int32_t value, bool wide) {
  if (value > 0) return value;
  int32_t defW = 0, defH = 0;
  FNTstyleDefaults(resolved, &defW, &defH);
  return wide ? defW : defH;
}

int32_t TXCspeaker() { return PageFace[0] != 0 ? PageFace[0] : PageFace[1]; }

int32_t TXCcharacterValue(int32_t character, int word) {
  if (character < 0 || character >= VoiceCharCount || word < 0 || word > 3) return -1;
  return VoiceCharValues[character][word];
}

uint32_t TXCpageArgs() {
  // Tested before the masking, which would turn -1 into the page number 0x0FFFFFFF.
  if (CurrentPage == -1) return 0;
  const uint32_t page = static_cast<uint32_t>(CurrentPage) & 0x0FFFFFFFu;
  return page < static_cast<uint32_t>(PageCount) ? PageArgs[page] : 0;
}
