// The effect handlers by command name, for the start-up to put into the
// command table.
#include "scene/effects/commands.h"

const CommandHandlerRow EffectCommandRows[] = {
    {"ChipMode", EXEChipMode},
    {"ChipAlloc", EXEChipAlloc},
    {"ChipPrm", EXEChipPrm},
    {"ChipDel", EXEChipDel},
    {"ChipUpdate", EXEChipUpdate},
    {"ScrSnap", EXEScrSnap},
    {"ColFilter", EXEColFilter},
    {"BlurFilter", EXEBlurFilter},
};
const int EffectCommandRowCount = static_cast<int>(sizeof EffectCommandRows / sizeof EffectCommandRows[0]);
