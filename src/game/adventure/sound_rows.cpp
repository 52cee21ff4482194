// The sound handlers by command name, for the start-up to put into the
// command table.
#include "game/adventure/sound_cmds.h"

// Pairs each sound command's name with the function that carries it out; the table runs nothing
// itself. A name and its handler must share a row, since nothing here checks that they agree.
const CommandHandlerRow SoundCommandRows[] = {
    {"SndInit", EXESndInit},     {"PcmPlay", EXEPcmPlay},     {"PcmLoad", EXEPcmLoad},
    {"PcmLPlay", EXEPcmLPlay},   {"PcmStop", EXEPcmStop},     {"PcmVol", EXEPcmVol},
    {"PcmGetPos", EXEPcmGetPos}, {"MLoad", EXEMLoad},         {"MLPlay", EXEMLPlay},
    {"MPlay", EXEMPlay},         {"MStop", EXEMStop},         {"MVol", EXEMVol},
    {"MGetPos", EXEMGetPos},     {"SeMVol", EXESeMVol},       {"VoiceMVol", EXEVoiceMVol},
    {"BgmMVol", EXEBgmMVol},     {"Config", EXEConfig},       {"VoiceInit", EXEVoiceInit},
    {"VoiceChrSet", EXEVoiceChrSet}, {"VoiceChrGet", EXEVoiceChrGet}, {"SysVoice", EXESysVoice},
};
// Derived from the array's size, so an added row is counted without a change here.
const int SoundCommandRowCount = static_cast<int>(sizeof SoundCommandRows / sizeof SoundCommandRows[0]);
