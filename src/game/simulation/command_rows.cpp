/*
 * Pairs each simulation command's name with its handler and takes the row count from the table.
 */
#include "game/simulation/commands.h"

const CommandHandlerRow SimulationCommandRows[] = {
    {"FreeDBCtrl", EXEFreeDBCtrl},
    {"SLGPrmCtrl", EXESLGPrmCtrl},
    {"EvtCtrl", EXEEvtCtrl},
};
const int SimulationCommandRowCount = static_cast<int>(sizeof SimulationCommandRows / sizeof SimulationCommandRows[0]);
