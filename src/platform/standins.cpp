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

// ---- movies ----
int32_t MovieClosing;
int MOVinit() {
  CALLrecord("MOVinit");
  return 1;
}
void MOVterm() { CALLrecord("MOVterm"); }
int MOVpollEvents() { return CALLresult("MOVpollEvents", 0); }
int MOVsuspendAll() {
  CALLrecord("MOVsuspendAll");
  return 1;
}
int MOVresumeAll() {
  CALLrecord("MOVresumeAll");
  return 1;
}
int MOVanyPlaying() { return CALLresult("MOVanyPlaying", 0); }
int MOVclose(int slot) {
  CALLrecord("MOVclose(%d)", slot);
  return 1;
}
