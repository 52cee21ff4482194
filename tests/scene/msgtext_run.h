// Runs message text with embedded commands through the harness, in normal
// play or as a page re-display, and records every text drawn with the
// window as it stood.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "scene/text/message_window.h"
#include "support/script_harness.h"

struct TextDrawCall {
  std::string text;
  MessageWindow window;
  int scale;
};

// What a text line saw when the probe stood in for the typing.
struct TextProbe {
  std::string text;
  int window;  // CurrentMsgWindow's record, -1 none
  int32_t cell;
  TextOffset offset, offsetB;
  MessageWindow record;  // record 0
  int32_t cellWait;      // cell 10's wait counter (the probe then sets it to 77)
};

struct TextRun {
  ScriptRunResult result;
  std::vector<TextDrawCall> draws;
  std::vector<TextProbe> probes;
  bool finished() const { return result.reg(100) == 1; }
};

struct TextRunOptions {
  bool replay = false;              // run `body` as the main task's page re-display
  int frames = 1;
  std::function<void()> setup;      // after the main module started
  std::function<void(int)> after;   // after each frame, with its number
  // Text lines draw nothing: each records a TextProbe, then clears the
  // current window and sets TextDrawOffset (3, 4) and TextDrawOffsetB
  // (5, 7), so that the next command shows what it selected and whether
  // its prologue ran.
  bool probe = false;
  // Applied to record 0 by the first probe, before it records.
  std::function<void(MessageWindow&)> prepare;
  bool window = true;  // false: no TSet, every record stays free
};

// The main task makes a window on cell 10 over surface 5 (200 x 100, record
// 0), then runs `body` (e.g. "{10\nAB\\Col(3)C\n}") and sets @100 to 1. A
// re-display covers exactly `body`, with ReplayWindowCell 10.
TextRun TESTrunText(const std::string& body, const TextRunOptions& o = {});
// One command between two probed text lines: "{10\nA<command>B\n}", with
// o.probe set. A command without arguments cannot stand there (the text
// after it would end its argument list); it goes last in a block of its own.
TextRun TESTrunBetweenProbes(const std::string& command, TextRunOptions o);
