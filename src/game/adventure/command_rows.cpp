// The adventure handlers by command name, for the start-up to put into the
// command table.
#include "game/adventure/commands.h"

const CommandHandlerRow AdventureCommandRows[] = {
    {"ISaveGbl", EXEISaveGbl},       {"ILoadGbl", EXEILoadGbl},       {"IGblFlgGet", EXEIGblFlgGet},
    {"IGblFlgSet", EXEIGblFlgSet},   {"IGblFlgMsk", EXEIGblFlgMsk},   {"IGblValGet", EXEIGblValGet},
    {"IGblValSet", EXEIGblValSet},   {"IFileSet", EXEIFileSet},       {"IFileNum", EXEIFileNum},
    {"IFileVal", EXEIFileVal},       {"IFileStr", EXEIFileStr},       {"IFileReset", EXEIFileReset},
    {"ISurfSet", EXEISurfSet},       {"ISurfReset", EXEISurfReset},   {"ISSurfSet", EXEISSurfSet},
    {"ISSurfReset", EXEISSurfReset}, {"IChrSet", EXEIChrSet},         {"IChrReset", EXEIChrReset},
    {"ISChrSet", EXEISChrSet},       {"ISChrReset", EXEISChrReset},
    // Keys, mouse and cursor.
    {"KeyJump", EXEKeyJump},         {"KeyStsGet", EXEKeyStsGet},     {"KeyStsSet", EXEKeyStsSet},
    {"KeyMouse", EXEKeyMouse},       {"KeyReset", EXEKeyReset},       {"Mouse", EXEMouse},
    {"MPos", EXEMPos},               {"MClip", EXEMClip},             {"MouseReset", EXEMouseReset},
    {"CurCtrl", EXECurCtrl},
    // Save names, slot saves and slot checks.
    {"IFNameSet", EXEIFNameSet},     {"ISave", EXEISave},             {"IFileChk", EXEIFileChk},
    // The page index.
    {"IPageInit", EXEIPageInit},
};
const int AdventureCommandRowCount = static_cast<int>(sizeof AdventureCommandRows / sizeof AdventureCommandRows[0]);
