// System-command windows, their request queue and control menus.
#pragma once
#include <cstdint>

extern int32_t ExitVoiceCode;  // system-voice code of the farewell voice, 0 none

// Bit 0 of the result: this frame belongs to a system window.
uint32_t SYSupdateExCmd();
int32_t SYSexCmd(int op, int group, int entry, int32_t* word);
void MENUupdate();
