// The pixel-exact test whether the mouse is over a visible pixel of a cell.
#pragma once
#include <cstdint>

// Non-zero when the mouse is over a visible pixel of the cell's source (the
// pixel value, or its difference from the colour key), else 0. Looks neither
// at shown, alpha, clip nor tone.
uint32_t CELLhitTest(int cell);
