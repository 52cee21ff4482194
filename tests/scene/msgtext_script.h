// Message text run in the main task against a window on cell 10 over
// surface 5 (200 x 100, filled with the colour key), made from the test
// before the first frame so that a re-display, which skips the cell
// commands, finds it too. Every text drawn is recorded.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/script_harness.h"

inline constexpr int TextCell = 10, TextSurface = 5;
inline constexpr uint32_t TextKey = 0xFF00FF00;

struct TextDraw {
  std::string text;
  int32_t penX, penY, style, textColour, shadowColour;
  int scale;
};

struct TextScript {
  std::string lines;                // after ":main"; @100 = 1 follows them
  std::function<void()> start;      // after the window is made
  std::function<void(int)> before;  // before frame f: input
  std::function<void(int)> after;   // after frame f, the engine still up
  int frames = 1;
  bool replay = false;              // the main task re-displays a page until DebugT
  bool smooth = false;              // the window cell halves: text scale 2
  ScriptSources files = {};         // more files of the game folder
};

std::vector<TextDraw>& TESTtextDraws();
ScriptRunResult TESTrunTextScript(const TextScript& run);
// The state the text commands keep between pages and runs, back to its start.
void TESTresetTextState();
// Virtual button 4 (Return) and 5 (X) down or up.
void TESTbutton(int button, bool down);
uint32_t TESTtextPixel(int x, int y);
