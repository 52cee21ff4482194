// Stand-ins for the scene's parts that are not built yet; each later part
// deletes its block here when it lands.
#include "platform/app/calllog.h"
#include "scene/cells/composition.h"
#include "scene/text/fonts.h"
#include "scene/text/text_settings.h"

// ---- frame composition ----
int32_t RedrawAllFlag;
int32_t RedrawRequest;
int32_t NoDrawFlag;
int32_t ScreenShake[2];
DirtyRectListRec DirtyRectList;

void CELLbuildDrawList() { CALLrecord("CELLbuildDrawList"); }
void CELLsortDrawList() { CALLrecord("CELLsortDrawList"); }
int CELLredrawChanged() {
  CALLrecord("CELLredrawChanged");
  return CALLresult("CELLredrawChanged", 0);
}
int CELLdrawOverlays(uint32_t full) {
  CALLrecord("CELLdrawOverlays(0x%X)", full);
  int drew = CALLresult("CELLdrawOverlays", 0);
  // A test may ask the pass to collect rectangles (-1: overflow the list).
  int rects = CALLresult("CELLdrawOverlays.rects", 0);
  if (rects < 0) {
    DirtyRectList.count = 0;
    DirtyRectList.overflow = 1;
  }
  for (int i = 0; i < rects && DirtyRectList.count < DirtyRectMax; ++i)
    DirtyRectList.rects[DirtyRectList.count++] = Rect{10 * i, 10 * i, 10 * i + 5, 10 * i + 5};
  return drew;
}
int CELLdrawCursors(uint32_t flags) {
  CALLrecord("CELLdrawCursors(0x%X)", flags);
  return CALLresult("CELLdrawCursors", 0);
}
void CELLclearDirty() { CALLrecord("CELLclearDirty"); }

// ---- particles and stand pictures ----
int CHIPupdateAll() {
  CALLrecord("CHIPupdateAll");
  return 0;
}
int STANDupdate(int step, int slot) {
  CALLrecord("STANDupdate(%d,%d)", step, slot);
  return 0;
}
int CHIPdoNothing() { return 0; }

// ---- text settings ----
int32_t TextSizeMode;
int32_t TextSmoothOff;
int32_t ActiveTextSmoothOff;

// ---- fonts ----
void FNTcreateAll() { CALLrecord("FNTcreateAll"); }
void FNTdeleteAll() { CALLrecord("FNTdeleteAll"); }
void FNTreleaseGlyphSheet() { CALLrecord("FNTreleaseGlyphSheet"); }

// ---- effect-table store ----
#include "scene/tables/table_store.h"
TableSlot TableStore[TableSlotCount];
