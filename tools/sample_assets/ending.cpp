// The ending.
#include "canvas.h"

bool ASSETSending(const std::string&) { return true; }
