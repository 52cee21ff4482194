// The system cursor: cursor files found by name and extension, which cursor
// shows over the window, and the pointer.
#include "game/adventure/cursor.h"

#include <cstring>

#include "game/adventure/globaldata.h"
#include "platform/files/fileio.h"
#include "platform/files/resolve.h"
#include "platform/input/cursor_file.h"
#include "platform/input/input.h"
#include "platform/input/message_keys.h"
#include "shared/calllog.h"
#include "shared/debuglog.h"
#include "shared/environment.h"
#include "shared/sjis.h"

char CursorName[CursorNameSize];

namespace {

constexpr uint32_t CursorLog = 0x1000000;

// Case-blind comparison; double-byte characters compare whole.
bool sameName(const char* a, const char* b) {
  for (;;) {
    const unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x == 0 || y == 0) return x == y;
    if (SJISisLead(x)) {
      if (x != y || a[1] != b[1]) return false;
      if (a[1] == 0) return true;
      a += 2;
      b += 2;
      continue;
    }
    const unsigned char lx = x >= 'A' && x <= 'Z' ? x + 32 : x, ly = y >= 'A' && y <= 'Z' ? y + 32 : y;
    if (lx != ly) return false;
    ++a;
    ++b;
  }
}

bool fits(const char* s) { return std::strlen(s) < static_cast<size_t>(CursorNameSize); }

// A plain file (archives are not searched); longer paths do not exist.
bool exists(const char* path) { return std::strlen(path) < PathSize && FILEexistsA(path, 0, 0) != 0; }

void setName(const char* s) {
  std::memset(CursorName, 0, sizeof CursorName);
  std::memcpy(CursorName, s, std::strlen(s));
}

}  // namespace

int INPloadCursor(const char* name) {
  CALLrecord("INPloadCursor(%s)", name ? name : "null");
  if (!name || !*name) {
    CursorMode[0] = 0;
    std::memset(CursorName, 0, sizeof CursorName);
    return 1;
  }
  // The name with its extension replaced; room for "Cursor\" in front.
  char base[PathSize + 8];
  const size_t given = std::strlen(name);
  if (given >= PathSize) {
    SYSdebugLog(0, CursorLog, "Cursor name too long: %.40s...\n", name);
    return 0;
  }
  std::memcpy(base, name, given + 1);
  char* ext = const_cast<char*>(PATHextA(base));
  if (*ext == 0 && (ext == base || ext[-1] != '.')) {
    *ext++ = '.';
    *ext = 0;
  }
  std::strcpy(ext, SAVgetGlobalFlag(11) ? "ANI" : "OVL");
  char path[PathSize + 16] = "";
  bool found = false;
  for (;;) {
    // The alternate data folder is empty here: its two candidates are skipped.
    std::snprintf(path, sizeof path, "%s", base);
    if (exists(path)) { found = true; break; }
    std::snprintf(path, sizeof path, "Cursor\\%s", base);
    if (exists(path)) { found = true; break; }
    if (std::strcmp(ext, "ANI") == 0) std::strcpy(ext, "CUR");
    else if (std::strcmp(ext, "CUR") == 0) std::strcpy(ext, "OVL");
    else break;
  }
  if (sameName(path, CursorName)) return 1;
  // What the name field keeps: the path, else the name with its extension.
  const char* keep = fits(path) ? path : (fits(base) ? base : nullptr);
  const uint32_t handle = found && keep ? INPcreateCursor(path) : 0;
  if (found && !keep) SYSdebugLog(0, CursorLog, "Cursor path too long for its name field: %s\n", path);
  if (handle != 0) {
    CursorMode[0] = static_cast<int32_t>(handle);
    setName(keep);
    return 1;
  }
  if (sameName(name, "_arrow_")) {
    CursorMode[0] = static_cast<int32_t>(InputArrowCursor);
    setName("_arrow_");
    return 1;
  }
  CursorMode[0] = 0;
  if (fits(base)) setName(base);
  else std::memset(CursorName, 0, sizeof CursorName);
  return 0;
}

int INPupdateCursor(int force) {
  CALLrecord("INPupdateCursor(%d)", force);
  // The window manager owns the frame, so the arrow over it is never ours.
  const bool shown = CursorMode[0] != 0 &&
                     (CursorMode[2] != 0 || (CursorMode[1] != 0 && (CurHideState & 0xFF) == 0 && MsgHideState[2] == 0));
  const uint32_t handle = shown ? static_cast<uint32_t>(CursorMode[0]) : 0;
  // The host passes on only changes, so showing the choice every time is
  // showing it on a change or when forced; a newly loaded cursor also shows
  // at once, where the desktop would wait for the next pointer move.
  (void)force;
  INPshowCursor(handle);
  return 1;
}

int INPwarpCursor(int x, int y) {
  CALLrecord("INPwarpCursor(%d,%d)", x, y);
  INPsetCursorPos(x, y);
  return 1;
}

void INPresetCursor() {
  CursorMode[0] = 0;
  CursorMode[1] = 0;
  CursorMode[2] = 0;
  std::memset(CursorName, 0, sizeof CursorName);
  INPshowCursor(0);
}
