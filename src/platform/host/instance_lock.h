// One copy of the engine at a time: an exclusive lock on a file named after
// the window class, held until the process ends.
#pragma once

// Returns true when this process now holds the lock (or already held it).
bool HOSTacquireInstanceLock();
void HOSTreleaseInstanceLock();
