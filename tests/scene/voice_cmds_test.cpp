// Voice lines and sound effects from message text, through the PCM
// channels' recorded calls: the voice record, the slot's script and channel,
// the automatic-mode gate, skipping, the voice switch and a re-display.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "msgtext_script.h"
#include "scene/scene_hooks.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_windows.h"
#include "scene/text/speakers.h"
#include "support/engine_fixture.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "shared/registers.h"

namespace {

using Calls = std::vector<std::string>;

// Character 1's voice is on (flag 300), character 2's off (flag 301);
// slots 0 and 1 play on channels 20 and 21, slot 0's script is cell 30's.
void voices() {
  // Character 3 gets a flag number outside the flags, slot 2 a channel outside the channels, and
  // slot 1 cell 1500, which no case creates. A voice in slot 1 therefore leaves cell 30's script
  // running.
  VoiceCharIds[1] = 300;
  VoiceCharIds[2] = 301;
  VoiceCharIds[3] = 5000;
  SeKeyWaitValues[0] = 20;
  SeKeyWaitValues[1] = 21;
  SeKeyWaitValues[2] = 40;
  VoiceSettings[0] = 30;
  VoiceSettings[1] = 1500;
  // Only flag 300 reads as on. The hook is global, so each test clears it after its run.
  SceneHooks.getGlobalFlag = [](int n) { return n == 300 ? 1 : 0; };
}

// One message text with what it should cause. start runs after voices() and can add to or override
// that setup; calls must match in order as well as content.
struct Case {
  const char* what;
  const char* text;
  std::function<void()> start;
  Calls calls;
  std::vector<uint32_t> mask;  // empty: none recorded
  bool slotScriptStopped;
};

// Cell 30 runs a waiting script when the text starts.
const char* const SlotScript = "CMake 30\nCAnime 30, \"slot\"\n";
// The main script jumps past the label and never falls into it. The slot script waits in an
// endless loop, so a missing task for cell 30 means it was stopped, not that it ran out.
const char* const SlotLabel = "\nJump \"past\"\n:slot\nWait 1000\nJump \"slot\"\n:past";

// Runs each case as its own script: cell 30 is started first, then the message is shown, and the
// results are gathered in the frame callback.
void runCases(const std::vector<Case>& cases, bool replay) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (replay ? " (re-display)" : ""));
    Calls calls;
    std::vector<uint32_t> mask;
    bool stopped = false;
    const ScriptRunResult r = TESTrunTextScript(
        TextScript{std::string(SlotScript) + "{10\n" + c.text + "\n}" + SlotLabel,
                [&] {
                  voices();
                  if (c.start) c.start();
                },
                nullptr,
                [&](int) {
                  calls = TESTcallsMatching({"SNDplayPcm", "SNDstopPcm"});
                  // Copied only while the record is active, so an empty vector stands for no
                  // record. The four words are slot, character, voice number and level, as in {0,
                  // 1, 5, 80}.
                  if (VoiceMaskActive) mask.assign(VoiceMask, VoiceMask + 4);
                  // A negative index means that cell 30 has no entry in the task list.
                  stopped = CELLtaskIndex(30) < 0;
                },
                1, replay});
    // Cleared before the ASSERT, which would otherwise return with the hook still set for later
    // tests.
    SceneHooks.getGlobalFlag = nullptr;
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(r.reg(100), 1);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(mask, c.mask);
    EXPECT_EQ(stopped, c.slotScriptStopped);
  }
}

// The record holds unsigned words, so -3 is expected as 0xFFFFFFFD. The cast also keeps the
// negative values legal in the braced lists.
uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }

// Expected calls are read like this: \Voice(0, 1, 5, 80) plays 01_00005, made of character 1 and
// voice 5, on slot 0's channel 20 with level 80 given twice. \SE(3, 7, 50) names the channel
// directly and plays SE007 on 3.
TEST(VoiceCommandsTest, VoicesAndEffectsAgainstThePlayModes) {
  // Builds a start function that adds mode bits without clearing those already set, then runs any
  // further setup. Both arguments are captured by value because the returned function outlives
  // this call.
  const auto flags = [](uint32_t bits, std::function<void()> more = nullptr) {
    return [bits, more] {
      PlayModeFlags |= bits;
      if (more) more();
    };
  };
  constexpr uint32_t Skip = 1u << 11, Auto = 1u << 27;
  // The automatic-mode cases open the gate by one condition at a time, so each condition is shown
  // to be enough alone. The two voice-wait cases differ only in the mask: on a read page 2 opens
  // it and 1 does not.
  const std::vector<Case> normal = {
      {"two voices in a message both play, the first is recorded", "\\Voice(0, 1, 5, 80)\\Voice(1, 1, 6, 90)", nullptr,
       {"SNDstopPcm(20)", "SNDplayPcm(01_00005,20,-1,-1,80,80)", "SNDplayPcm(01_00006,21,-1,-1,90,90)"},
       {0, 1, 5, 80}, true},
      {"a sound effect plays on its channel", "\\SE(3, 7, 50)", nullptr, {"SNDplayPcm(SE007,3,-1,-1,50,50)"}, {}, false},
      {"skipping stops the slot's script and channel and plays nothing", "\\Voice(0, 1, 5, 80)\\SE(3, 7, 50)",
       flags(Skip), {"SNDstopPcm(20)"}, {}, true},
      {"automatic mode on an unread page without waits plays nothing", "\\Voice(1, 1, 5, 80)\\SE(3, 7, 50)",
       flags(Auto), {}, {}, false},
      {"automatic mode: a typing wait of the read page opens the gate", "\\Voice(1, 1, 5, 80)",
       flags(Auto, [] {
         PageRead = 1;
         DefaultCharWaits[1] = 30;
       }),
       {"SNDplayPcm(01_00005,21,-1,-1,80,80)"}, {1, 1, 5, 80}, false},
      {"automatic mode: the automatic wait opens it", "\\SE(3, 7, 50)", flags(Auto, [] { VoiceWaitWords[0] = 2; }),
       {"SNDplayPcm(SE007,3,-1,-1,50,50)"}, {}, false},
      {"automatic mode: the read page's voice-wait bit opens it", "\\SE(3, 7, 50)",
       flags(Auto, [] {
         PageRead = 1;
         SeKeyWaitMask = 2;
       }),
       {"SNDplayPcm(SE007,3,-1,-1,50,50)"}, {}, false},
      {"automatic mode: the unread bit does not serve a read page", "\\SE(3, 7, 50)",
       flags(Auto, [] {
         PageRead = 1;
         SeKeyWaitMask = 1;
       }),
       {}, {}, false},
      {"a switched-off character stops the channel", "\\Voice(1, 2, 5, 80)", nullptr, {"SNDstopPcm(21)"}, {}, false},
      {"a flag number outside the flags or a character outside the table reads as off",
       "\\Voice(1, 3, 5, 80)\\Voice(1, 200, 5, 80)\\Voice(1, -1, 5, 80)", nullptr,
       {"SNDstopPcm(21)", "SNDstopPcm(21)", "SNDstopPcm(21)"}, {}, false},
      {"slots and channels outside their tables play and stop nothing",
       "\\Voice(4, 1, 5, 80)\\Voice(-1, 1, 5, 80)\\Voice(2, 1, 5, 80)\\SE(32, 1, 1)\\SE(-1, 1, 1)", nullptr, {}, {},
       false},
      {"the record keeps a voice recorded before in the message", "\\Voice(1, 1, 6, 90)",
       [] {
         // The 9 is a marker that the message itself would not write. Finding {9, 0, 0, 0}
         // afterwards shows that the new voice played but left the record alone.
         VoiceMaskActive = 1;
         VoiceMask[0] = 9;
       },
       {"SNDplayPcm(01_00006,21,-1,-1,90,90)"}, {9, 0, 0, 0}, false},
      {"voice numbers and levels pass as given", "\\Voice(1, 1, -3, -1)", nullptr,
       {"SNDplayPcm(01_-0003,21,-1,-1,-1,-1)"}, {1, 1, u(-3), u(-1)}, false},
  };
  runCases(normal, false);

  // On a re-display the text is gone through again without sound, yet the first voice still has to
  // be recorded, so the mask is the same as in the first normal case.
  const std::vector<Case> replay = {
      // The cell commands do not run then: cell 30 has no script to stop.
      {"a re-display records the voice without playing or stopping", "\\Voice(0, 1, 5, 80)\\Voice(1, 1, 6, 90)\\SE(3, 7, 50)",
       nullptr, {}, {0, 1, 5, 80}, true},
  };
  runCases(replay, true);
}

// Covers a task that ends itself while the task list is being walked: the voice command stops the
// very script that is executing it.
TEST(VoiceCommandsTest, AVoiceInTheSlotsOwnScriptStopsItCleanly) {
  // Cell 30 is slot 0's cell and speaks itself; cell 31, listed after it,
  // still runs in that frame, and no position is stored into cell 30.
  int32_t position = -1, after = -1;
  std::vector<int32_t> tasks;
  // Cell 30 speaks and would then set register 101; cell 31 adds 1 to register 102 and waits. Both
  // are started before the main script jumps past their labels.
  const ScriptRunResult r = TESTrunTextScript(TextScript{
      "CMake 30\nCMake 31\nCAnime 30, \"speak\"\nCAnime 31, \"other\"\nJump \"past\"\n"
      ":speak\n{10\n\\Voice(0, 1, 5, 80)\n}\n@101 = 1\nWait 1000\n"
      ":other\n@102 = @102 + 1\nWait 1000\n:past",
      voices, nullptr,
      [&](int f) {
        if (f != 1) return;
        const CellRecord* c = CELLget(30);
        // Three outcomes stay apart: -1 if frame 1 was never seen, -2 if the cell is gone,
        // otherwise the stored position.
        position = c ? static_cast<int32_t>(c->taskPosition) : -2;
        after = RegisterFile[102];
        tasks.assign(ActiveTaskList, ActiveTaskList + ActiveTaskCount);
      },
      3});
  SceneHooks.getGlobalFlag = nullptr;
  ASSERT_TRUE(r.started) << r.logText();
  // Zero means the stopped script's position was not written back after the command returned.
  EXPECT_EQ(position, 0);
  // Exactly one step: 0 would mean cell 31 was passed over when cell 30 left the list ahead of it.
  EXPECT_EQ(after, 1);
  EXPECT_EQ(tasks, (std::vector<int32_t>{31}));
  EXPECT_EQ(r.reg(101), 0);  // the stopped script went no further
}

}  // namespace
