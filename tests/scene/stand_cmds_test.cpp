// The stand animator's commands from compiled scripts: AutoDBCtrl's codes
// with their results and limits, the compositions of message text under
// every way a window shows its text, and the waits and finishes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "msgtext_script.h"
#include "scene/stand/stand.h"
#include "scene/text/message_windows.h"
#include "scene_run.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "support/scene_fixture.h"

namespace {

// Runs compiled scripts that reach the stand animator through AutoDBCtrl or through \StandS,
// \StandM, \StandW and \StandE in message text, then compares the slots, keyframes and result
// registers with the wanted ones. Most checks run in a callback after frame 0, while the slots are
// still as the commands left them; registers are read once the run is over. The small helpers turn
// slot and key tables into values that compare easily, an inactive slot counting as one without
// keys. Text tests first call characterSetUp, because the composed programs build on the parts
// kept in the low keyframes and on binding 52.
std::vector<int32_t> keysOf(int slot) {
  std::vector<int32_t> k;
  if (!(StandSlotTable[slot].slotFlags & StandActive)) return k;
  for (int32_t v : StandSlotTable[slot].keys)
    if (v >= 0) k.push_back(v);
  return k;
}
// Reads the table whether or not the slot is active; n must not exceed the slot's eight durations.
std::vector<int32_t> durationsOf(int slot, size_t n) {
  return std::vector<int32_t>(StandSlotTable[slot].durations, StandSlotTable[slot].durations + n);
}
// STANDgetKey writes 17 words, the opcode and then the sixteen of the key. Part j is therefore
// word 1 + j.
int32_t part(int s, int j) {
  int32_t w[17];
  STANDgetKey(w, s);
  return w[1 + j];
}
bool active(int slot) { return (StandSlotTable[slot].slotFlags & StandActive) != 0; }

// Runs `body` in the main task, then @100 = 1; `check` after frame 0.
ScriptRunResult runCodes(const std::string& body, std::function<void()> check, int frames = 1) {
  ScriptRunOptions o;
  o.frames = frames;
  // Holding `check` by reference is fine because the script run finishes before this function
  // returns.
  o.afterFrame = [&](int f) {
    if (f == 0 && check) check();
  };
  // @100 is set after the body, so it tells whether the commands let the task go on. The idle code
  // after it keeps the task alive for the later frames.
  return TESTrunScripts({{"_system.zjs", ":main\n" + body + "\n@100 = 1\n" + SceneIdle}}, o);
}

TEST(StandCommandsTest, EveryCodeWithItsResultAndLimits) {
  // Set inside the callback, so the test fails if the callback never ran instead of passing
  // without its checks.
  bool checked = false;
  const ScriptRunResult r = runCodes(R"(@104 = 77
@4999 = 77
@4984 = 77
@160 = 77
AutoDBCtrl 99, 0x100, 5, 0x10, 1400
AutoDBCtrl 101, 0x100, 1000, 0, 0
AutoDBCtrl 102, 0x110, 5
AutoDBCtrl 4999, 0x110, 5
AutoDBCtrl 110, 0x200, 300, 0x2011, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16
AutoDBCtrl 111, 0x200, 10000, 1
AutoDBCtrl 112, 0x200, 301, 7
AutoDBCtrl 120, 0x210, 300
AutoDBCtrl 4984, 0x210, 300
AutoDBCtrl 140, 0x300, 30, 5, 100, 200
AutoDBCtrl 141, 0x300, 30, 5
AutoDBCtrl 142, 0x300, 30, 1000, 100
AutoDBCtrl 143, 0x300, 9, 5, 1, 2, 3, 4, 5, 6, 7, 8
AutoDBCtrl 144, 0x300, 9, 5, 1, 2, 3, -1, 5
AutoDBCtrl 145, 0x320, 2
AutoDBCtrl 146, 0x320, 20
AutoDBCtrl 147, 0x400, 5, 20, 105
AutoDBCtrl 148, 0x401, 5, -1
AutoDBCtrl 149, 1
AutoDBCtrl 160, 0x9999
AutoDBCtrl 5000, 0x100, 6, 0x10, 1400)",
                                     [&] {
                                       checked = true;
                                       EXPECT_EQ(keysOf(0), (std::vector<int32_t>{100, 200}));
                                       // The first step has no duration and the 30 goes to the
                                       // steps after it. With all eight keys given, as in slot 1,
                                       // every duration stays 0.
                                       EXPECT_EQ(durationsOf(0, 3), (std::vector<int32_t>{0, 30, 30}));
                                       EXPECT_EQ(keysOf(1), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
                                       EXPECT_EQ(durationsOf(1, 8), std::vector<int32_t>(8, 0));
                                       // The start at 144 took this slot with keys 1, 2 and 3, the
                                       // -1 ending the list; the stop at 145 then freed it.
                                       EXPECT_FALSE(active(2)) << "stopped";
                                       EXPECT_EQ(StandBindingTable[6].kind, 0x10) << "set, result not stored";
                                       int32_t k[17];
                                       STANDgetKey(k, 301);
                                       EXPECT_EQ(k[0], 7);
                                       for (int i = 1; i < 17; ++i) EXPECT_EQ(k[i], -1) << "omitted words";
                                     });
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_TRUE(checked);
  // The 77s are markers for registers that must stay untouched. Reading a binding fills two
  // registers and reading a key seventeen, so from 4999 and 4984 the last would be register 5000,
  // past the end, and nothing at all is stored. Slots 20 and -1 make the two composing codes
  // answer -1, and an unknown code leaves its register alone.
  const std::vector<std::pair<int, int32_t>> regs = {
      {99, 1}, {101, 0}, {102, 0x10}, {103, 1400}, {104, 77}, {4999, 77}, {110, 1}, {111, 0}, {112, 1},
      {120, 0x2011}, {121, 1}, {136, 16}, {4984, 77}, {140, 1}, {141, 0}, {142, 0}, {143, 1}, {144, 1},
      {145, 1}, {146, 0}, {147, -1}, {148, -1}, {149, 1}, {160, 77}};
  for (const auto& [n, v] : regs) EXPECT_EQ(r.reg(n), v) << "register " << n;
}

TEST(StandCommandsTest, InitAndClearEmptyTheTables) {
  for (const char* code : {"0", "0xFFFF"}) {
    SCOPED_TRACE(code);
    bool checked = false;
    // The tables are filled through the same commands first, so the check sees them emptied and
    // not merely unused. A destination of -1 drops the result.
    const ScriptRunResult r = runCodes(std::string("AutoDBCtrl -1, 0x100, 9, 0x10, 1400\nAutoDBCtrl -1, 0x200, 9, 5\n"
                                                   "AutoDBCtrl -1, 0x300, 1, 9, 9\nAutoDBCtrl 150, ") +
                                           code,
                                       [&] {
                                         checked = true;
                                         EXPECT_EQ(StandBindingTable[9].kind, 0);
                                         EXPECT_EQ(StandKeyTable[9].opcode, 0u);
                                         EXPECT_FALSE(active(0));
                                       });
    EXPECT_TRUE(checked);
    EXPECT_EQ(r.reg(150), 1);
  }
}

// The parts of character slot 2 all -1, binding 52 on cell 60 (a move of x
// from 400 by 10 a frame as the pose 1899 or 1904, 10 frames) or on no target.
void characterSetUp(bool target) {
  // The parts of character slot s are the sixteen words of keyframe s, and -1 means not set. All
  // twenty are cleared, so leftovers of another run can't get into a composed key.
  for (int s = 0; s < 20; ++s) {
    int32_t none[16];
    for (int32_t& w : none) w = -1;
    STANDsetKey(s, 0, none);
  }
  // Character slot 2 plays on binding 52. Kind 5 resolves to no target, so the slot idles and its
  // keys and durations can be read as composed.
  STANDsetBinding(52, target ? 0x10 : 5, 60);
  CellRecord* c = CELLcreate(60);
  c->x = 400;
  c->y = 300;
  c->z = 1;
  for (int k : {1899, 1904}) {
    // f and both depths are 1, so x goes from 400 to 500 with no scaling. 1899 is the pose with
    // part 11 unset, 1904 the pose with part 11 at 4.
    int32_t move[16] = {0, 1, 0, 100, 0, 1, 0};
    STANDsetKey(k, 0x1010, move);
  }
}

TEST(StandCommandsTest, CompositionsByHowTheTextShows) {
  struct Case {
    const char* what;
    std::string text;
    std::function<void()> start;
    bool replay;
    std::vector<int32_t> keys, durations;
  };
  // A wait for each character makes the window type its text out; without it the text is shown at
  // once and no wait step is composed.
  auto typing = [] { DefaultCharWaits[0] = 20; };
  const std::vector<int32_t> layered = {5051, 889, 1899};
  // An argument such as 301 stores 1 in part 3. The face key is 1000 + 100 x part 8 + 10 x part 9
  // + part 10, so 801, 902 and 1003 give 1123; with all three unset it is 1000 - 100 - 10 - 1 =
  // 889. The pose is 1900 + part 11, hence 1899 when unset. With part 0 at 100, layer parts 1, 2,
  // 3 and 4 give 51, 152, 253 and 354, and part 7 adds 1007. Step 1020 carries d as its duration.
  const Case cases[] = {
      {"typed unit by unit: a wait step", "\\StandS(40, 2, 10, 105, 301)", typing, false, {5051, 889, 1899, 1020},
       {0, 0, 0, 40}},
      {"shown at once", "\\StandS(40, 2, 10, 105, 301)", [] {}, false, layered, {0, 0, 0, 0}},
      {"under skip", "\\StandS(40, 2, 10, 105, 301)", [=] { typing(), SkipActive = 1; }, false, layered, {0, 0, 0, 0}},
      {"play mode bit 11", "\\StandS(40, 2, 10, 105, 301)", [=] { typing(), PlayModeFlags |= 1u << 11; }, false,
       layered, {0, 0, 0, 0}},
      {"re-displayed", "\\StandS(40, 2, 10, 105, 301)", typing, true, layered, {0, 0, 0, 0}},
      {"d 0: no wait step", "\\StandS(0, 2, 10, 105, 301)", typing, false, layered, {0, 0, 0, 0}},
      {"all four layers and an extra step", "\\StandS(0, 2, 100, 301, 402, 503, 604, 707, 1103)", typing, false,
       {51, 152, 253, 354, 1007, 889, 1903}, {0, 0, 0, 0, 0, 0, 0}},
      {"d below 0: parts only", "\\StandS(-1, 2, 10, 105, 301)", typing, false, {}, {}},
      {"slot 20: nothing", "\\StandS(40, 20, 10, 105, 301)", typing, false, {}, {}},
      {"a keyframe above 9999 is refused", "\\StandS(0, 2, 198, 301)", typing, false, {}, {}},
      {"the face and pose", "\\StandM(9, 2, 801, 902, 1003, 1104)", typing, false, {1123, 1904}, {0, 9}},
      {"the face and pose, d below 0", "\\StandM(-3, 2, 801)", typing, false, {1089, 1899}, {0, -3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.what) + ": " + k.text);
    bool checked = false;
    const ScriptRunResult r = TESTrunTextScript(TextScript{"{10\n" + k.text + "\n}",
                                                           [&] {
                                                             characterSetUp(false);
                                                             k.start();
                                                           },
                                                           nullptr,
                                                           [&](int f) {
                                                             if (f != 0) return;
                                                             checked = true;
                                                             EXPECT_EQ(keysOf(0), k.keys);
                                                             EXPECT_EQ(durationsOf(0, k.durations.size()), k.durations);
                                                             // When nothing is composed, slot 0 must not have
                                                             // been claimed either, so its binding is still 0.
                                                             EXPECT_EQ(StandSlotTable[0].binding, k.keys.empty() ? 0 : 52);
                                                           },
                                                           1, k.replay});
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_TRUE(checked);
    EXPECT_EQ(r.reg(100), 1);
  }
}

TEST(StandCommandsTest, PartsAreStoredByNumber) {
  bool checked = false;
  const ScriptRunResult r = TESTrunTextScript(TextScript{"{10\n\\StandS(-1, 2, 10, 105, 301, 599, 1699, 1234, -5, 307)\n}",
                                                         [] {
                                                           characterSetUp(false);
                                                           // Gives part 5 a value beforehand, so that 599 has
                                                           // something to clear. STANDgetKey puts the opcode in
                                                           // front, while STANDsetKey takes just the sixteen
                                                           // words, hence w + 1.
                                                           int32_t w[17];
                                                           STANDgetKey(w, 2);
                                                           w[1 + 5] = 3;
                                                           STANDsetKey(2, 0, w + 1);
                                                         },
                                                         nullptr,
                                                         [&](int f) {
                                                           if (f != 0) return;
                                                           checked = true;
                                                           // The first argument after the slot is part 0 as it
                                                           // stands; later ones split into part and value, 105
                                                           // into part 1 = 5 and 1234 into part 12 = 34. A
                                                           // value of 99 stores -1. The 307 after the -5 is not
                                                           // read, so part 3 keeps the 1 from 301.
                                                           EXPECT_EQ(part(2, 0), 10);
                                                           EXPECT_EQ(part(2, 1), 5);
                                                           EXPECT_EQ(part(2, 3), 1) << "the first negative argument ends them";
                                                           EXPECT_EQ(part(2, 5), -1) << "599 clears part 5";
                                                           EXPECT_EQ(part(2, 12), 34);
                                                           EXPECT_EQ(part(2, 15), -1);
                                                           // Parts run from 0 to 15. A part 16 taken from 1699
                                                           // would land on the first word of the next keyframe,
                                                           // so both neighbours are checked.
                                                           EXPECT_EQ(part(3, 0), -1) << "1699 names no part";
                                                         }});
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_TRUE(checked);
}

TEST(StandCommandsTest, AutoDBCtrlComposesWithoutAskingTheWindow) {
  struct Case {
    const char* what;
    std::string line;
    std::vector<int32_t> keys, durations;
  };
  // No character wait is set here, yet d 5 still adds step 1020, which text shown at once would
  // leave out. With d 0 there is none. The face and pose code passes its d to the pose step, as
  // \StandM does.
  const Case cases[] = {
      {"part 0 = 0: every layer keyframe 2000", "AutoDBCtrl 150, 0x400, 5, 2, 0, 105, 301, 402", {2000, 2000, 889, 1899, 1020},
       {0, 0, 0, 0, 5}},
      {"part 0 = 1: the layers' own keyframes", "AutoDBCtrl 150, 0x400, 0, 2, 1, 105, 301", {5051, 889, 1899}, {0, 0, 0}},
      {"face and pose", "AutoDBCtrl 150, 0x401, 6, 2, 801, 902, 1003, 1104", {1123, 1904}, {0, 6}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    bool checked = false;
    // Key 2 is set with its words left out, which stores -1 in each, so character slot 2 starts
    // with no parts. The 77 in @150 shows that composing writes no result when it succeeds.
    const ScriptRunResult r = runCodes("@150 = 77\nAutoDBCtrl -1, 0x100, 52, 5, 0\nAutoDBCtrl -1, 0x200, 2, 0\n" + k.line, [&] {
      checked = true;
      EXPECT_EQ(keysOf(0), k.keys);
      EXPECT_EQ(durationsOf(0, k.durations.size()), k.durations);
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(r.reg(150), 77) << "no result";
  }
}

TEST(StandCommandsTest, StandMShowsThePoseAtOnceWhenTheTextDoes) {
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "typed" : "at once");
    bool checked = false;
    const ScriptRunResult r = TESTrunTextScript(TextScript{"{10\n\\StandM(10, 2, 801)\n}",
                                                           [&] {
                                                             characterSetUp(true);
                                                             if (typed) DefaultCharWaits[0] = 20;
                                                           },
                                                           nullptr,
                                                           [&](int f) {
                                                             if (f != 0) return;
                                                             checked = true;
                                                             // Typed text plays the first of ten frames, 400 +
                                                             // 100 / 10 = 410. Text shown at once takes the whole
                                                             // move in the same frame, so the cell is at 500 and
                                                             // the slot is free again.
                                                             EXPECT_EQ(CELLget(60)->x, typed ? 410 : 500);
                                                             EXPECT_EQ(active(0), typed);
                                                           }});
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_TRUE(checked);
  }
}

TEST(StandCommandsTest, WaitsAndFinishes) {
  struct Case {
    const char* what;
    std::string line;
    uint32_t keyFlags;  // of the running step (a move of 10 frames on cell 60)
    int endFrame;       // when @100 = 1 ran; -1 not within 3 frames
    bool stillActive;   // after 3 frames
  };
  // The move lasts 10 frames and the run 3, so a slot that is no longer active was ended by the
  // command and not by running out. Looping steps are passed over by waits and finishes alike,
  // unless 0x340 or 0x341 gets a last argument of 1. A finish costs one frame, so @100 is set in
  // frame 1 rather than 0.
  const Case cases[] = {
      {"StandW waits for a step", "{10\n\\StandW(\n}", 0, -1, true},
      {"StandW goes on past a looping step", "{10\n\\StandW(\n}", StandLoops, 0, true},
      {"StandE ends the step and waits a frame", "{10\n\\StandE(\n}", 0, 1, false},
      {"StandE leaves a looping step", "{10\n\\StandE(\n}", StandLoops, 0, true},
      {"0x340 waits", "AutoDBCtrl -1, 0x340, -1", 0, -1, true},
      {"0x340 on slot 0", "AutoDBCtrl -1, 0x340, 0", 0, -1, true},
      {"0x340 on slot 1", "AutoDBCtrl -1, 0x340, 1", 0, 0, true},
      {"0x340 on slot 25 examines none", "AutoDBCtrl -1, 0x340, 25", 0, 0, true},
      {"0x340 all waits for a looping step", "AutoDBCtrl -1, 0x340, -1, 1", StandLoops, -1, true},
      {"0x341 ends the step", "AutoDBCtrl -1, 0x341, -1", 0, 1, false},
      {"0x341 leaves a looping step", "AutoDBCtrl -1, 0x341, -1", StandLoops, 0, true},
      {"0x341 all ends a looping step", "AutoDBCtrl -1, 0x341, -1, 1", StandLoops, 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    int endFrame = -1;
    bool stillActive = false;
    const ScriptRunResult r = TESTrunTextScript(TextScript{k.line,
                                                           [&] {
                                                             characterSetUp(true);
                                                             // Patched after characterSetUp, which writes this
                                                             // key with flags 0, and before the start below.
                                                             StandKeyTable[1899].keyFlags = k.keyFlags;
                                                             int32_t keys[8] = {1899, -1, -1, -1, -1, -1, -1, -1},
                                                                     d[8] = {10};
                                                             STANDstart(52, keys, d);
                                                           },
                                                           nullptr,
                                                           [&](int f) {
                                                             // Keeps the first frame in which the register is
                                                             // set, since it stays 1 from then on.
                                                             if (endFrame < 0 && RegisterFile[100] == 1) endFrame = f;
                                                             if (f == 2) stillActive = active(0);
                                                           },
                                                           3});
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(endFrame, k.endFrame);
    EXPECT_EQ(stillActive, k.stillActive);
  }
}

}  // namespace
