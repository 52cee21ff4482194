// Global flags and values that outlive every play-through.
#pragma once
#include <cstdint>

inline constexpr int GlobalFlagCount = 3200;
inline constexpr int GlobalValueCount = 400;

extern int32_t GlobalSaveEnabled;  // the global save file is written only while 1

int SAVgetGlobalFlag(int n);
void SAVsetGlobalFlag(int n);
void SAVclearGlobalFlag(int n);
int32_t SAVgetGlobalValue(int n);
void SAVsetGlobalValue(int n, int32_t value);
int SAVreadGlobal();
