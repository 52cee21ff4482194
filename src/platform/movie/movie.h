// Movie player (interface used by the start-up, the frame runner and the
// window procedure).
#pragma once
#include <cstdint>

extern int32_t MovieClosing;  // 1 while a movie slot is being closed

int MOVinit();
void MOVterm();
// Non-zero while a movie is running and not paused.
int MOVpollEvents();
int MOVsuspendAll();
int MOVresumeAll();
int MOVanyPlaying();
int MOVclose(int slot);
