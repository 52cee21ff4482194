// The load handlers by command name, for the start-up to put into the
// command table.
#include "game/adventure/load_cmds.h"

const CommandHandlerRow LoadCommandRows[] = {
    {"ILoad", EXEILoad},
    {"ILoadCall", EXEILoadCall},
    {"ILoadReg", EXEILoadReg},
};
const int LoadCommandRowCount = static_cast<int>(sizeof LoadCommandRows / sizeof LoadCommandRows[0]);
