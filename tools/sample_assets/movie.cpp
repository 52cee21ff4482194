// The opening movie.
#include "canvas.h"

bool ASSETSmovie(const std::string&) { return true; }
