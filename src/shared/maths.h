// Fixed-point trigonometry: angles in 65536 units per turn (only the low 16
// bits count), results scaled by 65536.
#pragma once
#include <cstdint>

int32_t MTHcos(int32_t angle);
int32_t MTHsin(int32_t angle);
// Angle 0-65535 and length * 256 of (x, y), both rounded; either out may be null.
void MTHvectorToPolar(int32_t* angle, int32_t* length, int32_t x, int32_t y);
// Entry i (0-4096) of the quarter-wave cosine table.
int32_t MTHcosEntry(int i);
