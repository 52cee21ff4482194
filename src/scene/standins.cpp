// Stand-ins for the scene's parts that are not built yet; each later part
// deletes its block here when it lands.
#include "shared/calllog.h"
#include "scene/cells/composition.h"
#include "scene/text/fonts.h"
#include "scene/text/message_window.h"
#include "scene/text/text_settings.h"

// ---- message windows (their wait icons are read by the frame composition) ----
MessageWindow MessageWindowTable[MessageWindowCount];

// ---- stand pictures ----
int STANDupdate(int step, int slot) {
  CALLrecord("STANDupdate(%d,%d)", step, slot);
  return 0;
}

// ---- text settings ----
int32_t TextSizeMode;
int32_t TextSmoothOff;

// ---- fonts ----
void FNTcreateAll() { CALLrecord("FNTcreateAll"); }
void FNTdeleteAll() { CALLrecord("FNTdeleteAll"); }
void FNTreleaseGlyphSheet() { CALLrecord("FNTreleaseGlyphSheet"); }
