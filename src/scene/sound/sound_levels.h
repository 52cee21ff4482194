// Helpers the PCM channels and the music share: class-volume products and
// the start of a loaded channel.
#pragma once
#include <cstdint>

// classVolume x volume / 100, truncated toward zero, without overflow traps.
int32_t SNDscaleVolume(int32_t classVolume, int32_t volume);
// True when a load stage handles `format` at `level` (it then stops first).
bool SNDstageRuns(int32_t level, int32_t format);
// Volume max(vl, vr) and pan vr - vl.
void SNDapplyChannelVolume(int ch, int32_t vl, int32_t vr);
// Sets a loaded channel's length, logical loop and loop points and plays it.
bool SNDstartChannel(int ch, int32_t loopStart, int32_t loopEnd, int32_t vl, int32_t vr, bool loop);
