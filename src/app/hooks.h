// The start-up's wiring of the layers: the hook tables through which lower
// modules reach higher ones, and the command table's handlers from above the
// script machine.
#pragma once

// Fills every hook table and assembles the command table. Runs first in the
// start-up.
void APPinstallHooks();
// Puts the handlers of the scene and the game systems into the command
// table; returns the number of row names that matched no single row.
int APPassembleCommands();
