// The save, load and log screens.
#include "canvas.h"

bool ASSETSsaveload(const std::string&) { return true; }
