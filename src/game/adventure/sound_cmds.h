// Sound commands used by the start-up and shutdown.
#pragma once

int SNDloadPcm(const char* name, int channel);
int SNDplaySysVoice(int channel, int code, int variant);
int SNDisSysVoicePlaying(int channel);
