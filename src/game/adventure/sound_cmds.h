// Execution handlers of the sound commands: PCM channels, music, class
// volumes and format levels, the character table and the system voices.
// The start-up puts them into the command table from SoundCommandRows.
#pragma once
#include "script/command_table.h"
#include "script/vm/vm.h"

void EXESndInit(ArgFrame* frame);
void EXEPcmPlay(ArgFrame* frame);
void EXEPcmLoad(ArgFrame* frame);
void EXEPcmLPlay(ArgFrame* frame);
void EXEPcmStop(ArgFrame* frame);
void EXEPcmVol(ArgFrame* frame);
void EXEPcmGetPos(ArgFrame* frame);
void EXEMLoad(ArgFrame* frame);
void EXEMLPlay(ArgFrame* frame);
void EXEMPlay(ArgFrame* frame);
void EXEMStop(ArgFrame* frame);
void EXEMVol(ArgFrame* frame);
void EXEMGetPos(ArgFrame* frame);
void EXESeMVol(ArgFrame* frame);
void EXEVoiceMVol(ArgFrame* frame);
void EXEBgmMVol(ArgFrame* frame);
void EXEConfig(ArgFrame* frame);
void EXEVoiceInit(ArgFrame* frame);
void EXEVoiceChrSet(ArgFrame* frame);
void EXEVoiceChrGet(ArgFrame* frame);
void EXESysVoice(ArgFrame* frame);

extern const CommandHandlerRow SoundCommandRows[];
extern const int SoundCommandRowCount;
