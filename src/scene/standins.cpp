// Stand-ins for the scene's parts that are not built yet; each later part
// deletes its block here when it lands.
#include "shared/calllog.h"
#include "scene/cells/composition.h"
#include "scene/stand/stand.h"

// ---- stand pictures ----
StandSlot StandSlotTable[StandSlotCount];
StandBinding StandBindingTable[StandBindingCount];
StandKey StandKeyTable[StandKeyCount];
void STANDresetTargets() { CALLrecord("STANDresetTargets"); }
int STANDupdate(int step, int slot) {
  CALLrecord("STANDupdate(%d,%d)", step, slot);
  return 0;
}

