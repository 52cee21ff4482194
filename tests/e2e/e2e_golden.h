// Golden images of the end-to-end tests: tests/e2e/golden/<name>.png, made
// with the font file whose SHA-256 is in tests/e2e/golden/FONT.sha256.
// QARN_UPDATE_GOLDENS=1 writes the goldens (and the font's hash) instead of
// comparing; tests/e2e/update-goldens.sh runs the suites so.
#pragma once
#include <string>
#include <vector>

#include "e2e/e2e_game.h"

struct E2Ebox {
  int x, y, w, h;
};

// Compares the picture with the golden pixel for pixel. When the installed
// font is not the goldens', the text boxes are left out of the comparison
// and the test says so. A picture that differs is written beside the test
// binary's working folder as <name>.actual.png.
// A part of a screen may be compared too: `width` x `height` pixels, with
// the boxes in its own coordinates.
void E2EcheckGolden(const std::string& name, const E2Eimage& pixels, const std::vector<E2Ebox>& textBoxes = {},
                    int width = 800, int height = 600);

// The file of IPAGothic as the engine's font layer finds it ("" when none),
// and its SHA-256 in hexadecimal ("" when it cannot be read).
std::string E2EfontFile();
std::string E2Esha256(const std::string& hostPath);
// True when the installed font is the one the goldens were made with.
bool E2EfontMatchesGoldens();
bool E2EupdatingGoldens();
// The folder of the goldens in the source tree.
std::string E2EgoldenFolder();
