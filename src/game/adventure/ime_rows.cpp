// The text-input command by name, for the start-up to put into the command table.
#include "game/adventure/ime_fields.h"

const CommandHandlerRow ImeCommandRows[] = {{"IMMCtrl", EXEIMMCtrl}};
const int ImeCommandRowCount = static_cast<int>(sizeof ImeCommandRows / sizeof ImeCommandRows[0]);
