#include "script/vm/cells.h"

#include <new>

CellRecord* CellTable[CellCount];

CellRecord* CELLcreate(int cell) {
  if (!CELLvalid(cell)) return nullptr;
  CELLdelete(cell);
  CellRecord* rec = new (std::nothrow) CellRecord{};
  if (!rec) return nullptr;
  rec->dstSurface = 1001;
  rec->groupA = 0xFFFFFFFFu;
  rec->groupB = 0xFFFFFFFFu;
  rec->drawFlags = 0x10003;
  rec->ratio = 1.0f;
  rec->zoomX = rec->zoomY = rec->zoomZ = 1.0f;
  rec->tone = 255;
  rec->alpha = 255;
  rec->colourKey = 0xFFFFFF;
  CellTable[cell] = rec;
  return rec;
}

int CELLdelete(int cell) {
  CellRecord* rec = CELLget(cell);
  if (!rec) return 0;
  CellTable[cell] = nullptr;
  delete rec;
  return 0;
}
