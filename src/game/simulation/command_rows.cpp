#include "game/simulation/commands.h"

const CommandHandlerRow SimulationCommandRows[] = {
    {"FreeDBCtrl", EXEFreeDBCtrl},
    {"SLGPrmCtrl", EXESLGPrmCtrl},
};
const int SimulationCommandRowCount = static_cast<int>(sizeof SimulationCommandRows / sizeof SimulationCommandRows[0]);
