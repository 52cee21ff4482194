// Scenario file registry lookups.
#include "game/adventure/file_registry.h"

// Looks up registered scenario files by scanning a fixed table in entry order, where a stored id
// of 0 marks a free entry. Counting and finding share one match test, so they agree on what
// matches.
int32_t ScenarioFileValues[ScenarioFileCount][ScenarioValueCount];
char ScenarioFileStrings[ScenarioFileCount][ScenarioStringCount][ScenarioStringSize];

bool PAGEfileMatches(int entry, uint32_t mask, const int32_t* q) {
  if (ScenarioFileIds[entry] == 0) return false;
  const int32_t* v = ScenarioFileValues[entry];
  for (int k = 0; k < ScenarioValueCount; ++k) {
    // The mask's four bytes ask, value by value, for equal, unequal, at least and a common bit.
    // Mask 0x10000 with q[0] 5 takes entries whose value 0 is 5 or more; mask 0 takes every used
    // entry.
    if ((mask >> k & 1) && v[k] != q[k]) return false;
    if ((mask >> (8 + k) & 1) && v[k] == q[k]) return false;
    if ((mask >> (16 + k) & 1) && v[k] < q[k]) return false;
    if ((mask >> (24 + k) & 1) && (v[k] & q[k]) == 0) return false;
  }
  return true;
}

const char* PAGEfileName(uint32_t storedId) {
  if (storedId == 0) return nullptr;
  for (int i = 0; i < ScenarioFileCount; ++i)
    if (ScenarioFileIds[i] == storedId) return ScenarioFileNames[i];
  return nullptr;
}

int PAGEcountFiles(uint32_t mask, const int32_t* query) {
  int n = 0;
  for (int i = 0; i < ScenarioFileCount; ++i) n += PAGEfileMatches(i, mask, query);
  return n;
}

int PAGEfindFile(uint32_t mask, const int32_t* query, int n) {
  if (n < 0) return -1;
  for (int i = 0; i < ScenarioFileCount; ++i)
    if (PAGEfileMatches(i, mask, query) && n-- == 0) return i;
  return -1;
}
