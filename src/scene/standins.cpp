// Stand-ins for the scene's parts that are not built yet; each later part
// deletes its block here when it lands.
#include "shared/calllog.h"
#include "scene/cells/composition.h"
#include "scene/text/message_window.h"

// ---- message windows (their wait icons are read by the frame composition) ----
MessageWindow MessageWindowTable[MessageWindowCount];
MessageWindow* CurrentMsgWindow;
int32_t CurrentMsgCell;
TextOffset TextDrawOffset, TextDrawOffsetB;

// ---- stand pictures ----
int STANDupdate(int step, int slot) {
  CALLrecord("STANDupdate(%d,%d)", step, slot);
  return 0;
}

