#include "scene/text/borrowed_cell.h"

CellRecord* TXTborrowCell(int number, BorrowedCell* b) {
  *b = BorrowedCell{};
  if (!CELLvalid(number)) return nullptr;
  b->number = number;
  b->parked = CellTable[number];
  CellTable[number] = nullptr;
  b->temp = CELLcreate(number);
  if (!b->temp) CellTable[number] = b->parked;
  return b->temp;
}

void TXTreturnCell(BorrowedCell* b) {
  if (!b->temp) return;
  delete b->temp;
  CellTable[b->number] = b->parked;
  *b = BorrowedCell{};
}
