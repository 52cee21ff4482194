// Stand-ins for the layers above the platform in tests that link only the
// platform: the hook tables filled with small fakes of the compositor's
// copies, the play-mode rule and a table of cells.
#pragma once
#include <cstdint>

// What a fake cell holds of a real one.
struct FakeCell {
  int32_t srcSurface = -1;
  int32_t changed = 0, shown = 0;
};
// The fake cell of a number (made on first use), and its deletion.
FakeCell& TESTfakeCell(int cell);
void TESTfakeCellDelete(int cell);

// Fills the platform's hook tables with the fakes and empties the fake cells.
void TESTfakeHigherLayers();
