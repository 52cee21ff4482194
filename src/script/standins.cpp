// Stand-ins for the script engine's parts that are not built yet; each later
// part deletes its block here when it lands.

#include "script/vm/vm.h"

// ---- pages (the page history and its re-display) ----
int32_t PageRead;
int32_t ReplayPage = -1;
int32_t ReplayMessageIndex;
int32_t ReplayWindowCell;
