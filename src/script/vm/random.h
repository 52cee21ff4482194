// Random generators seeded at start-up.
#pragma once

void RNDseedFast();
void RNDmtSeedFromTime();
