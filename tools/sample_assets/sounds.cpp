// The effects, the ambient loop, the system sounds and the music.
#include "canvas.h"

bool ASSETSsounds(const std::string&) { return true; }
