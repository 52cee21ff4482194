// File layer: packed archives and the data scrambler (interface used by the
// start-up; the rest of the layer is declared beside it as it lands).
#pragma once
#include <cstdint>

// Mounts an archive beside the program into slots from `firstSlot` on;
// returns the number of slots filled (0 when nothing was mounted).
int FPKmount(const char* archiveName, int tryAlternate, int firstSlot);
void FPKunmountAll();

int FILEsetKeyMode(int mode);
void FILEsetKey(uint32_t value);
int FILEsetStampMode(int mode);
