// Stand-ins for the platform layer's parts that are not built yet. Each
// records its call and gives a neutral result (or what a test set). Each
// later part deletes its block here when it lands.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/app/calllog.h"
#include "platform/display/display.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/movie/movie.h"

// ---- display ----
int DXGLloadSurf(int slot, const char* name, uint32_t flags, int cacheAge) {
  CALLrecord("DXGLloadSurf(%d,%s,%u,%d)", slot, name, flags, cacheAge);
  return 0;
}
int DXGLsetCacheBudget() { return 1; }
int DXGLclearCache() { return 1; }
int DXGLpauseLoader(int) { return 1; }

