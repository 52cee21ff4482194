/*
 * Defines the shared mode words; static storage starts both at zero.
 */
#include "shared/play_mode.h"

uint32_t PlayModeFlags;
int32_t SkipActive;
