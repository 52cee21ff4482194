// The scenario file registry: the game's data files, each under a stored id
// (script id + 1; 0 = free) with 8 values and 4 strings, queried by masks.
// The ids and names lie in the display layer's table, which the picture
// loader searches.
#pragma once
#include <cstdint>

#include "platform/display/scenario_files.h"

inline constexpr int ScenarioValueCount = 8;
inline constexpr int ScenarioStringCount = 4;
inline constexpr int ScenarioStringSize = 256;
extern int32_t ScenarioFileValues[ScenarioFileCount][ScenarioValueCount];
extern char ScenarioFileStrings[ScenarioFileCount][ScenarioStringCount][ScenarioStringSize];

// A query: mask bit k wants value k == q[k], bit 8 + k value k != q[k],
// bit 16 + k value k >= q[k], bit 24 + k (value k & q[k]) != 0. Mask 0
// matches every registered entry.
bool PAGEfileMatches(int entry, uint32_t mask, const int32_t* query);
// The name of the first entry with this stored id, or null.
const char* PAGEfileName(uint32_t storedId);
int PAGEcountFiles(uint32_t mask, const int32_t* query);
// Table index of the n-th match (from 0), or -1.
int PAGEfindFile(uint32_t mask, const int32_t* query, int n);
