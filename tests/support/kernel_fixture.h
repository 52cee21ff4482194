// Test support for the kernels: the draw paths of this machine, and the
// compositor's part of the engine and display resets.
#pragma once
#include <vector>

#include "compositor/kernels.h"
#include "support/surface_fixture.h"

// Every kernel path that runs on this machine.
std::vector<DrawPath> TESTdrawPaths();
const char* TESTpathName(DrawPath p);
