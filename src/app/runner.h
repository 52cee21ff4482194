// Engine start-up, the per-frame runner and shutdown.
#pragma once
#include <cstdint>

#include "shared/types.h"

extern int32_t PrevAppActive;
extern int32_t EdgeClearCount;
// Logical frames after which register 10 is set (QARN_FRAMES), -1 never;
// LogicalFrameCount counts the frames run since start-up.
extern int64_t QuitAfterFrames;
extern int64_t LogicalFrameCount;

int SYSstart(int keepScripts);
void SYSend(int keepScripts);
int SYSrunFrames(int frames);

// Longest wait for the farewell voice at shutdown.
inline constexpr int ExitVoiceWaitMs = 10000;
