// Stand-ins for the script engine's parts that are not built yet; each later
// part deletes its block here when it lands.
#include "platform/app/calllog.h"
#include "script/vm/random.h"
#include "script/vm/vm.h"

// ---- virtual machine ----
void SCRinit() { CALLrecord("SCRinit"); }
int SCRstartMain(const char* fileName) {
  CALLrecord("SCRstartMain(%s)", fileName);
  return CALLresult("SCRstartMain", 1);
}
void SCRterm() { CALLrecord("SCRterm"); }
int SCRrunTasks() {
  CALLrecord("SCRrunTasks");
  return CALLresult("SCRrunTasks", 0);
}

// ---- random generators ----
void RNDseedFast() { CALLrecord("RNDseedFast"); }
void RNDmtSeedFromTime() { CALLrecord("RNDmtSeedFromTime"); }
