/*
 * Runs the whole program inside the test process under a frame script and collects what it did.
 * E2Erun parses the script, queues its events with the headless event source, installs its hooks
 * and calls WinMain. Between frames the turn hook leads to betweenFrames, which renders sound,
 * calls the test's callback and serves the checkpoints. The hooks carry no context of their own
 * and find their data through file-level pointers, so one run and one text log can be active at a
 * time. After WinMain the results are copied out and the hooks and settings put back, so that
 * another run can follow.
 */
#include "e2e/e2e_game.h"

#include <SDL.h>

#include <cstring>
#include <map>
#include <sstream>

#include "app/entry.h"
#include "app/runner.h"
#include "platform/files/files.h"
#include "platform/host/audio.h"
#include "platform/host/input_msgs.h"
#include "platform/sound/mixer.h"
#include "scene/text/message_window.h"
#include "scene/text/text_draw.h"
#include "script/command_table.h"
#include "script/modules.h"
#include "script/vm/cells.h"
#include "script/vm/vm.h"
#include "shared/clock.h"
#include "shared/cp932.h"
#include "shared/debuglog.h"
#include "shared/environment.h"
#include "shared/registers.h"
#include "shared/settings.h"
#include "support/engine_fixture.h"
#include "support/script_image.h"
#include "support/script_harness.h"

namespace {

// Script lines are split at blanks, so SDL names that hold a space, such as "Left Ctrl", need a
// one-word form. Other names go to SDL as written; an unknown one gives -1.
int scancodeOf(const std::string& name) {
  static const std::map<std::string, std::string> shortNames = {
      {"LCtrl", "Left Ctrl"}, {"RCtrl", "Right Ctrl"}, {"LShift", "Left Shift"},
      {"RShift", "Right Shift"}, {"LAlt", "Left Alt"}, {"RAlt", "Right Alt"}};
  const auto it = shortNames.find(name);
  const SDL_Scancode s = SDL_GetScancodeFromName((it != shortNames.end() ? it->second : name).c_str());
  return s == SDL_SCANCODE_UNKNOWN ? -1 : static_cast<int>(s);
}

// The whole word must be a decimal number. stoll would read "12x" as 12, which the length
// comparison turns down; a word without digits or a value out of range makes it throw, and that
// too comes back as false.
bool number(const std::string& word, int64_t* out) {
  if (word.empty()) return false;
  size_t used = 0;
  try {
    *out = std::stoll(word, &used, 10);
  } catch (...) {
    return false;
  }
  return used == word.size();
}

// One line's event; the error text when it is malformed.
std::string parseLine(const std::vector<std::string>& w, E2Eevent* e) {
  if (w.size() < 2) return "a frame and an event are needed";
  if (!number(w[0], &e->frame) || e->frame < 0) return "\"" + w[0] + "\" is no frame number";
  const std::string& kind = w[1];
  // lo and hi count the words after the frame and the kind, hence the + 2: "key" wants exactly
  // two, so four words in all. This has to pass before w[2] and later words are read.
  auto args = [&](size_t lo, size_t hi) { return w.size() >= lo + 2 && w.size() <= hi + 2; };
  int64_t a = 0, b = 0;
  if (kind == "key" || kind == "tap") {
    if (!args(kind == "key" ? 2 : 1, kind == "key" ? 2 : 1)) return kind + ": wrong number of words";
    e->kind = kind == "key" ? E2Eevent::Key : E2Eevent::Tap;
    e->scancode = scancodeOf(w[2]);
    if (e->scancode < 0) return "no key is named \"" + w[2] + "\"";
    if (kind == "key") {
      if (w[3] != "down" && w[3] != "up") return "key: down or up, not \"" + w[3] + "\"";
      e->down = w[3] == "down";
    }
  } else if (kind == "move" || kind == "click") {
    if (!args(2, kind == "click" ? 3 : 2)) return kind + ": wrong number of words";
    if (!number(w[2], &a) || !number(w[3], &b)) return kind + ": x and y are numbers";
    e->kind = kind == "move" ? E2Eevent::Move : E2Eevent::Click;
    e->x = static_cast<int>(a);
    e->y = static_cast<int>(b);
    // Only a click can have five words here, as the check above holds a move to four.
    if (w.size() == 5) {
      static const std::map<std::string, int> buttons = {{"left", 1}, {"middle", 2}, {"right", 3}};
      const auto it = buttons.find(w[4]);
      if (it == buttons.end()) return "click: left, right or middle, not \"" + w[4] + "\"";
      e->button = it->second;
    }
  } else if (kind == "wheel") {
    // The sign is required. A '+' is cut off before the number is read, while a '-' stays part of
    // it: "+3" gives 3 and "-2" gives -2.
    if (!args(1, 1) || (w[2][0] != '+' && w[2][0] != '-') || !number(w[2].substr(w[2][0] == '+'), &a) || a == 0)
      return "wheel: +n or -n notches";
    e->kind = E2Eevent::Wheel;
    e->notches = static_cast<int>(a);
  } else if (kind == "compose") {
    if (!args(1, 2)) return "compose: a text and perhaps a cursor";
    e->kind = E2Eevent::Compose;
    e->text = w[2];
    if (w.size() == 4 && (!number(w[3], &a) || a < 0)) return "compose: the cursor is a number";
    if (w.size() == 4) e->cursor = static_cast<int>(a);
  } else if (kind == "commit") {
    if (!args(1, 1)) return "commit: one text";
    e->kind = E2Eevent::Commit;
    e->text = w[2];
  } else if (kind == "checkpoint") {
    if (!args(1, 1)) return "checkpoint: one name";
    e->kind = E2Eevent::Checkpoint;
    e->text = w[2];
  } else {
    return "no event is called \"" + kind + "\"";
  }
  return "";
}

int charsOf(const std::string& utf8) {
  int n = 0;
  // Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): the bytes 61 E3 81 82 make
  // 2.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

void text(int64_t frame, const std::string& utf8, bool result, int cursor) {
  HostTextEvent ev;
  ev.result = result;
  ev.utf8 = utf8;
  // A negative cursor means none was given: composing text then gets it after its last character,
  // committed text at 0.
  ev.cursor = cursor < 0 ? (result ? 0 : charsOf(utf8)) : cursor;
  TESTevents().scriptText(frame, ev);
}

// The script's input as the headless event source's timed events.
void schedule(const std::vector<E2Eevent>& events) {
  HeadlessEvents& q = TESTevents();
  bool alt = false;
  auto key = [&](int64_t f, int sc, bool down) {
    // Updated before the message is built, so an Alt press carries the flag and its release does
    // not. The flag follows the order of the script's lines, not their frame numbers, so key lines
    // around an Alt should stand in frame order.
    if (sc == SDL_SCANCODE_LALT || sc == SDL_SCANCODE_RALT) alt = down;
    q.script(f, HOSTkeyMsg(sc, HOSTscancodeVirtualKey(sc), down, false, alt));
  };
  for (const E2Eevent& e : events) {
    switch (e.kind) {
      case E2Eevent::Key: key(e.frame, e.scancode, e.down); break;
      case E2Eevent::Tap:
        key(e.frame, e.scancode, true);
        // The release comes a frame later, so the key is down for one frame: a tap at 10 goes up
        // at 11.
        key(e.frame + 1, e.scancode, false);
        break;
      case E2Eevent::Move: q.script(e.frame, HOSTmouseMoveMsg(e.x, e.y)); break;
      case E2Eevent::Click:
        // The move comes first, so the pointer is already at the spot when the button goes down.
        q.script(e.frame, HOSTmouseMoveMsg(e.x, e.y));
        q.script(e.frame, HOSTmouseButtonMsg(e.button, true, e.x, e.y));
        q.script(e.frame + 1, HOSTmouseButtonMsg(e.button, false, e.x, e.y));
        break;
      case E2Eevent::Wheel: q.script(e.frame, HOSTwheelMsg(e.notches)); break;
      case E2Eevent::Compose: text(e.frame, e.text, false, e.cursor); break;
      case E2Eevent::Commit:
        text(e.frame, e.text, true, -1);
        // An empty composition on the same frame follows the committed text, so no composing text
        // is left over.
        text(e.frame, "", false, -1);
        break;
      // Not an input event; E2Erun keeps checkpoints in the run's own map and betweenFrames serves
      // them.
      case E2Eevent::Checkpoint: break;
    }
  }
}

// The one run in progress, for the frame source (a plain function pointer
// reads the frame for the sound record).
struct Run {
  const E2Eoptions* options;
  E2Eresult* result;
  // Several checkpoints may share a frame; equal keys keep their insertion order, so they are
  // served in script order.
  std::multimap<int64_t, std::string> checkpoints;
  // The last frame handled; -1 lets frame 0 count as new.
  int64_t seen = -1;
  uint64_t startMs = 0;
  int64_t pumped = 0;  // sound frames rendered
};
// Points at a local of E2Erun, so it is set just before the hook goes in and cleared once the hook
// is out.
Run* running = nullptr;

int64_t frameNow() { return LogicalFrameCount; }

// Work between frames: once per frame run, before its input is delivered.
void betweenFrames(Run& run) {
  const int64_t now = LogicalFrameCount;
  // A further call within the same frame does nothing; otherwise the callback and the checkpoints
  // would repeat.
  if (now == run.seen) return;
  run.seen = now;
  // The manual device renders what the virtual clock says has played.
  if (const int rate = MIXoutputRate(); rate > 0) {
    // Worked out from the start of the run, not added up turn by turn, so rounding does not build
    // up. At 44100 Hz, 17 ms make 749 sound frames due and 34 ms make 1499, so the second turn
    // renders 750.
    const int64_t due = static_cast<int64_t>(HOSTclock().nowMs() - run.startMs) * rate / 1000;
    if (due > run.pumped) HOSTpumpAudio(static_cast<int>(due - run.pumped));
    run.pumped = std::max(run.pumped, due);
  }
  if (run.options->everyFrame) run.options->everyFrame(now);
  const auto [lo, hi] = run.checkpoints.equal_range(now);
  for (auto it = lo; it != hi; ++it) {
    // Recorded before the callback is asked, so a checkpoint that ends the run is listed too.
    run.result->checkpoints.push_back(it->second);
    const bool goOn = !run.options->checkpoint || run.options->checkpoint(it->second, HOSTvideo().lastImage());
    if (!goOn) RegisterFile[10] = 1;  // the next frame ends the program
  }
}

}  // namespace

E2Escript E2EparseFrameScript(const std::string& textIn) {
  E2Escript s;
  std::istringstream in(textIn);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    // Cuts at the first '#' anywhere in the line, so a compose or commit text cannot contain one.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    E2Eevent e;
    e.line = n;
    if (const std::string why = parseLine(w, &e); !why.empty()) {
      s.error = "line " + std::to_string(n) + ": " + why;
      // One malformed line voids the whole script, so a caller never gets part of it.
      s.events.clear();
      return s;
    }
    s.events.push_back(e);
  }
  return s;
}

E2Escript E2EreadFrameScript(const std::string& path) {
  const std::string bytes = TESTreadHostFile(path);
  // An empty file is reported as unreadable too, since only the returned bytes are looked at.
  if (bytes.empty()) return {{}, "cannot read " + path};
  return E2EparseFrameScript(bytes);
}

std::string E2Eresult::logText() const {
  std::string out;
  for (const auto& l : log) out += l + "\n";
  return out;
}

E2Eresult E2Erun(const E2Eoptions& options) {
  E2Eresult result;
  const E2Escript script = E2EparseFrameScript(options.input);
  if (!script.error.empty()) {
    result.error = script.error;
    return result;
  }
  Run run{&options, &result, {}, -1, 0, 0};
  for (const E2Eevent& e : script.events) {
    if (e.kind == E2Eevent::Checkpoint) run.checkpoints.emplace(e.frame, e.text);
    else if (options.realWindow) result.error = "line " + std::to_string(e.line) + ": a real window takes no scripted input";
  }
  // Script errors return here, before any engine or host state has been changed, so there is
  // nothing to put back.
  if (!result.error.empty()) return result;

  TESTresetEngine();
  if (options.realWindow) {
    HOSTstop();
    // A start that succeeds but comes up headless also counts as having no display. The headless
    // host is started again before returning, for the runs that follow.
    if (!HOSTstart(false) || HOSTisHeadless()) {
      HOSTstop();
      HOSTstart(true);
      result.error = "no X display";
      return result;
    }
  }
  // The machine's stacks and tasks as at process start (an earlier run's
  // are left behind by its shutdown).
  TESTresetScript();
  ScriptsEnabled = 0;
  HOSTsetAudioBackend(AudioBackend::Manual);
  HOSTsetLaunchBackend(LaunchBackend::Recording);
  HOSTrecordingLauncher().launches.clear();
  // A copy, because HOSTsettings() is changed in place below and restored from it after the run.
  const HostSettings savedSettings = HOSTsettings();
  HOSTsettings().seed = options.seed;
  HOSTsettings().headless = !options.realWindow;
  HOSTsettings().virtualClock = true;
  HOSTheadlessBoxAnswers() = options.boxAnswers;
  // The sink holds a reference to the local result, so it must be taken out before this function
  // returns. The same goes for the row counter, which writes into counts.
  SYSsetDebugLogSink([&result](int, uint32_t, const std::string& t) { result.log.push_back(t); });
  std::vector<uint64_t> counts(CommandCount, 0);
  if (options.countRows) SCRcountRows(counts.data());
  DSLrecordStarts(&frameNow);
  if (!options.realWindow) schedule(script.events);
  running = &run;
  // Read after the virtual clock is switched on, so the sound due is measured on the clock the
  // frames run by.
  run.startMs = HOSTclock().nowMs();
  SYSturnHook = [] { betweenFrames(*running); };
  if (!options.realWindow) TESTevents().setFrameSource([] { return LogicalFrameCount; });
  QuitAfterFrames = options.frames;

  EntryOptions entry;
  entry.gameFolder = options.gameFolder;
  entry.instanceLock = false;
  result.exitCode = WinMain(entry);

  SYSturnHook = nullptr;
  if (!options.realWindow) {
    TESTevents().setFrameSource(nullptr);
    TESTevents().clearScript();
  }
  running = nullptr;
  result.frames = LogicalFrameCount;
  // Taken before a real window's host is stopped further down.
  result.lastImage = HOSTvideo().lastImage();
  result.registers.assign(RegisterFile, RegisterFile + RegisterCount);
  result.boxes.assign(HOSTheadlessBoxesShown().begin(), HOSTheadlessBoxesShown().end());
  result.launches = HOSTrecordingLauncher().launches;
  result.sounds = DSLstarts();
  DSLrecordStarts(nullptr);
  SCRcountRows(nullptr);
  if (options.countRows) result.rowCounts = counts;
  QuitAfterFrames = -1;
  if (options.realWindow) {
    HOSTstop();
    HOSTstart(true);
  }
  HOSTsettings() = savedSettings;
  HOSTsetAudioBackend(AudioBackend::Automatic);
  HOSTsetLaunchBackend(LaunchBackend::Automatic);
  SYSsetDebugLogSink(nullptr);
  HostGameFolder.clear();
  FILEforgetFolders();
  // The map is in frame order, so the earliest checkpoint beyond the last frame is the one named.
  // It counts as an error also when another checkpoint ended the run early.
  for (const auto& [frame, name] : run.checkpoints)
    if (frame > result.frames && result.error.empty())
      result.error = "checkpoint " + name + " at frame " + std::to_string(frame) + " was never reached";
  return result;
}

// Empty when there is no main task or its module has no slot.
std::string E2EmainModule() {
  const CellRecord* task = CellTable[MainTaskId];
  const ScriptSlot* slot = task ? SCRslotRecord(task->taskModule) : nullptr;
  return slot ? slot->baseName : "";
}

size_t E2EdifferingPixels(const E2Eimage& a, const E2Eimage& b) {
  // Images of unequal size count as wholly different, at the larger one's pixel count.
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  size_t n = 0;
  // Alpha is masked out: 0xFF102030 and 0x00102030 count as the same pixel.
  for (size_t i = 0; i < a.size(); ++i) n += ((a[i] ^ b[i]) & 0xFFFFFF) != 0;
  return n;
}

uint32_t E2Epixel(const E2Eimage& image, int x, int y) {
  // Rows are 800 pixels wide, so (10, 2) is index 1610. at() throws beyond the image, but an x of
  // 800 would read from the next row, so x must stay within 0 to 799.
  return image.at(static_cast<size_t>(y) * 800 + static_cast<size_t>(x)) & 0xFFFFFF;
}

namespace {
E2EtextLog* ActiveTextLog = nullptr;
void logText(const char* text, const MessageWindow& window, int) {
  if (ActiveTextLog) ActiveTextLog->texts.push_back({window.cellId, HOSTtoUtf8(text)});
}
}  // namespace

// Records drawn text for as long as the object lives. Logs must not overlap: there is one hook and
// one pointer, and the destructor clears both without bringing back an earlier log.
E2EtextLog::E2EtextLog() {
  ActiveTextLog = this;
  TextDrawHook = logText;
}

E2EtextLog::~E2EtextLog() {
  TextDrawHook = nullptr;
  ActiveTextLog = nullptr;
}

bool E2Edrew(const std::vector<std::pair<int, std::string>>& texts, int first, int last, const std::string& part) {
  for (const auto& [cell, text] : texts)
    if (cell >= first && cell <= last && text.find(part) != std::string::npos) return true;
  return false;
}

bool E2EtextLog::drew(int first, int last, const std::string& part) const { return E2Edrew(texts, first, last, part); }
