// One copy of the engine at a time: an exclusive lock on a file named after
// the window class, held until the process ends. The file lives in
// $XDG_RUNTIME_DIR, or, when that is missing or unusable, in the game's user
// folder.
#pragma once
#include <string>

enum class InstanceLock {
  Held,         // this process holds the lock (or already held it)
  Busy,         // another process holds it
  Unavailable,  // no lock file could be opened or locked anywhere
};

// *detail: the lock file held by another copy, or why none could be made.
InstanceLock HOSTacquireInstanceLock(std::string* detail = nullptr);
void HOSTreleaseInstanceLock();
