// The gallery of effects.
#include "canvas.h"

bool ASSETSextras(const std::string&) { return true; }
