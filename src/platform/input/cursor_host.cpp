// The window's mouse cursor from cursor files.
#include "platform/host/host.h"
#include "platform/input/cursor_file.h"

// INPshowCursor hands its handle to the video layer unchanged, so both sides have to use the same
// number for the system arrow.
static_assert(InputArrowCursor == Video::VideoArrowCursor);

uint32_t INPcreateCursor(const char* path) {
  HostCursor c;
  if (!INPreadCursorFile(path, &c)) return 0;
  return HOSTvideo().loadCursor(std::move(c));
}

void INPshowCursor(uint32_t handle) {
  Video& v = HOSTvideo();
  v.setCursor(handle);
  v.tickCursor(HOSTclock().nowMs());
}
