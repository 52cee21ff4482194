/*
 * Pairs the name of each stand command with its handler; four of the five begin with a backslash.
 */
#include "scene/effects/stand_cmds.h"

const CommandHandlerRow StandCommandRows[] = {
    {"AutoDBCtrl", EXEAutoDBCtrl},
    {"\\StandS(", EXEtxt_StandS},
    {"\\StandM(", EXEtxt_StandM},
    {"\\StandW(", EXEtxt_StandW},
    {"\\StandE(", EXEtxt_StandE},
};
const int StandCommandRowCount = static_cast<int>(sizeof StandCommandRows / sizeof StandCommandRows[0]);
