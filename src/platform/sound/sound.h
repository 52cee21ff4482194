// DirectSound layer and Ogg stream module (interface used by the start-up
// and shutdown).
#pragma once
#include <cstdint>

class Video;
using WindowHandle = Video*;

extern int32_t SoundAvailable;  // 1 when a sound device was opened

int DSLcreate(WindowHandle window, int bufferMs);
void DSLrelease();
int OGGstartup();
void OGGshutdown();
int OGGrefresh();
