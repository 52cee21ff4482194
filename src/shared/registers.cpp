/*
 * Holds the register storage; clearing makes float reads give 0.0 too.
 */
#include "shared/registers.h"

int32_t RegisterFile[RegisterCount];

void REGclearAll() { std::memset(RegisterFile, 0, sizeof RegisterFile); }
