#include "game/simulation/commands.h"

const CommandHandlerRow SimulationCommandRows[] = {
    {"FreeDBCtrl", EXEFreeDBCtrl},
};
const int SimulationCommandRowCount = static_cast<int>(sizeof SimulationCommandRows / sizeof SimulationCommandRows[0]);
