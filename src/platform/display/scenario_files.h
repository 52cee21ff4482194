// The scenario-file table: the files the game's scenario consists of, each
// with a non-zero id (0 = free entry) and a name of at most 31 bytes. The
// scenario-file commands of the game systems fill it; the picture loader
// searches it for the surface log.
#pragma once
#include <cstdint>

inline constexpr int ScenarioFileCount = 1024;
inline constexpr int ScenarioNameSize = 32;
extern uint32_t ScenarioFileIds[ScenarioFileCount];
extern char ScenarioFileNames[ScenarioFileCount][ScenarioNameSize];
