// Test support for the surface table, the display and the kernels: a clean
// display state with a headless window, and pixel access by slot.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/display/display.h"
#include "support/engine_fixture.h"

// Empties every slot and puts the restore log, the keep list, the host
// modes, the projection and the shake back to their start, then the state
// of the layers above (the kernel path).
void TESTresetDisplay();

// The pixels of a 32-bit slot (locked), row `y` of it, and a copy of them all.
uint32_t* TESTrow(int slot, int y);
std::vector<uint32_t> TESTpixels(int slot);
// Fills a slot with seeded random pixels.
void TESTfillRandom(int slot, uint32_t seed);

// A headless engine with a window and an initialised 800 x 600 display.
class DisplayTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};
