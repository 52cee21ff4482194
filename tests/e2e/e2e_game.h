// The end-to-end game runner: a whole game run in process through the
// program's own start-up and loop, headless, on the virtual clock with a
// fixed seed, the manual sound pump (every channel start recorded), the
// recording launcher and the test's message-box answers, with its input
// taken from a frame script.
//
// A frame script has one event a line; `#` starts a comment, blank lines are
// skipped. Every line begins with a frame number F: the event is delivered
// after F frames have run, before frame F (counting from 0) runs, so frame F
// is the first to see it.
//   F key <name> down|up        a key by its SDL scancode name (Return,
//                               Escape, Up, Backspace, A, F1, ...); the
//                               short names LCtrl, RCtrl, LShift, RShift,
//                               LAlt, RAlt are taken too
//   F tap <name>                down at F, up at F+1
//   F move <x> <y>              the pointer to window point (x, y)
//   F click <x> <y> [left|right|middle]
//                               the pointer there, the button down at F and
//                               up at F+1 (left when not given)
//   F wheel <+n|-n>             n notches, + away from the user
//   F compose <text> [cursor]   an input-method composition (UTF-8, no
//                               spaces); the cursor in characters, at its
//                               end when not given
//   F commit <text>             the composition's result, and the
//                               composition emptied
//   F checkpoint <name>         hands the presented image (after F frames)
//                               and the engine's state to the test
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/launcher.h"
#include "platform/sound/dsl.h"

struct E2Eevent {
  enum Kind { Key, Tap, Move, Click, Wheel, Compose, Commit, Checkpoint };
  int64_t frame = 0;
  Kind kind = Key;
  int scancode = 0;     // Key, Tap
  bool down = false;    // Key
  int x = 0, y = 0;     // Move, Click
  int button = 1;       // Click: 1 left, 2 middle, 3 right
  int notches = 0;      // Wheel
  std::string text;     // Compose, Commit (UTF-8); Checkpoint: its name
  int cursor = -1;      // Compose: -1 at the end
  int line = 0;         // where it was written
};

struct E2Escript {
  std::vector<E2Eevent> events;  // in the order written
  std::string error;             // "line N: why"; empty when read whole
};

E2Escript E2EparseFrameScript(const std::string& text);
// The script of a file (an error when it cannot be read).
E2Escript E2EreadFrameScript(const std::string& path);

// The presented picture: 800 x 600 pixels 0x..RRGGBB, rows 800 apart.
using E2Eimage = std::vector<uint32_t>;

struct E2Eoptions {
  std::string gameFolder;  // a game folder the run may change (SAMPLEcopy's)
  std::string input;       // a frame script's text
  int64_t frames = 600;    // the run ends after this many frames
  uint32_t seed = 1;
  std::deque<int> boxAnswers;  // message-box answers, front first
  bool countRows = false;      // count each command row's executions
  // The SDL backend on the X display of DISPLAY in place of the headless
  // one: input then comes from the X server, so the script may hold only
  // checkpoints.
  bool realWindow = false;
  // At each checkpoint, with the picture presented then; the engine's
  // tables may be read. False ends the run there.
  std::function<bool(const std::string& name, const E2Eimage& image)> checkpoint;
  // After every frame, with the frames run so far.
  std::function<void(int64_t frame)> everyFrame;
};

struct E2Eresult {
  std::string error;    // a malformed script or a checkpoint never reached
  int exitCode = -1;    // WinMain's
  int64_t frames = 0;   // frames run
  std::vector<std::string> checkpoints;  // reached, in order
  E2Eimage lastImage;   // the last picture presented
  std::vector<int32_t> registers;
  std::vector<std::string> log;  // debug-log entries, engine encoding
  std::vector<HeadlessBox> boxes;
  std::vector<LaunchRequest> launches;
  std::vector<SoundStart> sounds;  // every channel start, in order
  std::vector<uint64_t> rowCounts;  // per command row, with countRows

  int32_t reg(int n) const { return registers.at(static_cast<size_t>(n)); }
  std::string logText() const;
};

E2Eresult E2Erun(const E2Eoptions& options);

// The module the main task runs now ("" before it starts).
std::string E2EmainModule();

// Pixels of `a` and `b` (whole images) whose colours differ.
size_t E2EdifferingPixels(const E2Eimage& a, const E2Eimage& b);
// 0xRRGGBB at (x, y).
uint32_t E2Epixel(const E2Eimage& image, int x, int y);

// While it lives, every text a message window draws (UTF-8), with the
// window's cell, in order (through the text-draw hook; one at a time).
struct E2EtextLog {
  E2EtextLog();
  ~E2EtextLog();
  E2EtextLog(const E2EtextLog&) = delete;
  E2EtextLog& operator=(const E2EtextLog&) = delete;
  std::vector<std::pair<int, std::string>> texts;
  bool drew(int first, int last, const std::string& part) const;
};
// Whether a window of cells first..last drew a text holding `part`.
bool E2Edrew(const std::vector<std::pair<int, std::string>>& texts, int first, int last, const std::string& part);
