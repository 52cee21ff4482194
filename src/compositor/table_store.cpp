#include "compositor/table_store.h"

TableSlot TableStore[TableSlotCount];
