// The message-window commands from scripts: one table per command family,
// the hide and show of the listed cells with their show stacks, the
// rectangles and masks the arithmetic codes change, and the settings.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "compositor/ext_halve.h"
#include "game/adventure/globaldata.h"
#include "platform/input/message_keys.h"
#include "scene/cells/composition.h"
#include "scene/text/message_cmds.h"
#include "scene/text/message_rows.h"
#include "script/command_table.h"
#include "scene/text/message_windows.h"
#include "scene/text/speakers.h"
#include "scene/text/text_draw.h"
#include "scene/text/text_settings.h"
#include "scene_run.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "shared/registers.h"

namespace {

// Runs small scripts made of message commands and checks the globals they change: key words, hide
// requests, the listed cells, rectangles, voice masks and text settings. A case holds script
// lines, a check and an optional setup; run() wraps the lines in a main script, calls the setup
// once the engine is up and the check after the one frame. Several globals outlive a run, so tests
// set them to known values first or put them back afterwards. Two tests go around run(): one calls
// MSGconfig directly and the other compares the command table with the handler rows.
struct Case {
  const char* lines;
  std::function<void()> check;
  std::function<void()> start = nullptr;
};

// Runs the lines in one frame and checks what they left while the engine is up.
void run(const Case& c, bool replay = false) {
  SCOPED_TRACE(c.lines);
  ScriptRunOptions o;
  o.frames = 1;
  o.afterStart = [&] {
    // The case's setup goes first, then the replay is switched on; it lasts until the DebugT line
    // that the script below gets in that mode.
    if (c.start) c.start();
    if (replay) TESTreplayUntilDebugT();
  };
  bool checked = false;
  o.afterFrame = [&](int) {
    c.check();
    checked = true;
  };
  // The marker line comes after the tested lines, so register 100 holds 1 only if the script got
  // through them within the frame.
  const ScriptRunResult r = TESTrunScripts(
      {{"_system.zjs", ":main\n" + std::string(c.lines) + (replay ? "\nDebugT 0" : "") + "\n@100 = 1\n" + SceneIdle}},
      o);
  // Cleared before the assertion, which may leave the function early and would let the flags reach
  // the next test.
  PlayModeFlags = 0;
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_TRUE(checked);
  EXPECT_EQ(r.reg(100), 1);
}

TEST(MessageCommandsTest, KeysHideWordsAndFace) {
  const Case cases[] = {
      {"MsgKeySet 1, 2, 3, 4, 5, 6, 7, 8, 9",
       [] {
         // Nine arguments fill thirteen words: entries 3, 5, 7 and 9 hold fixed codes, and the
         // arguments take the remaining places in order.
         const uint32_t want[13] = {1, 2, 3, 0x110000, 4, 0x110000, 5, 0x120000, 6, 0x140000, 7, 8, 9};
         for (int i = 0; i < 13; ++i) EXPECT_EQ(MsgKeyCodes[i], want[i]) << i;
       }},
      {"MsgKeySts 0x30, 1\n@200 = 7\nMsgKeySts 200, 3", [] {
         // Op 1 sets bits, op 2 in the next case clears them and op 3 stores the word in a
         // register. The two results fit a default of 0xCF: with 0x30 set it is 0xFF, with 0x0F
         // cleared 0xC0.
         EXPECT_EQ(MsgKeyState, 0xFFu);
         EXPECT_EQ(RegisterFile[200], 0xFF);
       }},
      {"MsgKeySts 0x0F, 2\nMsgKeySts 5000, 3\nMsgKeySts -1, 3", [] { EXPECT_EQ(MsgKeyState, 0xC0u); }},
      {"MsgKeySts 0x1234, 9", [] { EXPECT_EQ(MsgKeyState, 0x1234u); }},
      {"MsgHideSet 0\nMsgHideSet 129\nMsgHideGet 201", [] {
         // Code 129 is a hide and lands in slot 0 as 2; code 0 is a show and lands in slot 1 as 1.
         // MsgHideGet reads slot 2, which the setup made 3.
         EXPECT_EQ(MsgHideState[0], 2u);
         EXPECT_EQ(MsgHideState[1], 1u);
         EXPECT_EQ(RegisterFile[201], 3);
       }, [] { MsgHideState[2] = 3; }},
      {"MsgHideSet 128\nMsgHideSet 5", [] {
         // Code 128 is a show and gives slot 1 the value 2, while 5 acts like the plain hide code
         // 1.
         EXPECT_EQ(MsgHideState[0], 1u);
         EXPECT_EQ(MsgHideState[1], 2u);
       }},
      {"CurHideSet 0x10203\nCurHideGet 202\nCurHideGet 6000", [] {
         EXPECT_EQ(CurHideState, 0x10203u);
         // The second read names register 6000, which is out of range and must do no harm.
         EXPECT_EQ(RegisterFile[202], 0x10203);
       }},
      {"MsgHideReset", [] {
         EXPECT_EQ(MsgCursorCellCount, 0);
         EXPECT_EQ(MsgHideState[0] | MsgHideState[1] | MsgHideState[2], 0u);
         EXPECT_EQ(CurHideState, 0u);
         EXPECT_EQ(WaitIconDrawn, 0);
       }, [] {
         MsgCursorCellCount = 2;
         MsgHideState[0] = MsgHideState[1] = MsgHideState[2] = 1;
         CurHideState = 5;
         WaitIconDrawn = 1;
       }},
      {"MsgFace 0, 0, 7, 3\nMsgFace 0, 16, 1", [] {
         // The stored number is one above the argument: 7 is kept as 8 and 1 as 2. The read in the
         // next case hands back the stored 4 unchanged.
         EXPECT_EQ(PageFace[0], 8);
         EXPECT_EQ(PageFace[1], 2);  // the missing value is -1
       }},
      {"MsgFace 0, 99, 210, -5", [] {
         EXPECT_EQ(RegisterFile[210], 4);
         EXPECT_EQ(PageFace[0], 4);
       }, [] { PageFace[0] = 4; }},
  };
  for (const Case& c : cases) {
    // The key words outlive a run, so they are put back before a case and once more after the
    // loop; the expected results count from these defaults.
    MsgKeyState = MsgKeyStateDefault;
    std::memcpy(MsgKeyCodes, MsgKeyCodeDefaults, sizeof MsgKeyCodes);
    run(c);
  }
  MsgKeyState = MsgKeyStateDefault;
  std::memcpy(MsgKeyCodes, MsgKeyCodeDefaults, sizeof MsgKeyCodes);
}

// Copies the list as cell and mode pairs, so one comparison covers its length, order and content.
std::vector<std::pair<int32_t, int32_t>> listed() {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int i = 0; i < MsgCursorCellCount; ++i) out.emplace_back(MsgCursorCells[i].cell, MsgCursorCells[i].mode);
  return out;
}

TEST(MessageCommandsTest, TheCursorCellList) {
  run({"MsgCSet 3\nMsgCSet 4, 1\nMsgCSet 3, 0\nMsgCSet 1500\nMsgCSet -2\nMsgCSet 5, 0\nMsgCReset 4\nMsgCReset 9", [] {
         // Cell 3 is listed with the missing mode as -1, and naming it again with mode 0 neither
         // adds nor changes an entry. Cells 1500 and -2 are refused, 4 is taken out again, and
         // removing the unlisted 9 does nothing.
         EXPECT_EQ(listed(), (std::vector<std::pair<int32_t, int32_t>>{{3, -1}, {5, 0}}));
       }});
  // A reset with -1 empties the whole list.
  run({"MsgCSet 3\nMsgCSet 4\nMsgCReset -1", [] { EXPECT_EQ(MsgCursorCellCount, 0); }});
  std::string fill;
  // Asks for cells 10 to 42, one more than the list holds. The 32nd entry is cell 41 and cell 42
  // is dropped.
  for (int i = 0; i < 33; ++i) fill += "MsgCSet " + std::to_string(i + 10) + "\n";
  run({fill.c_str(), [] {
         ASSERT_EQ(MsgCursorCellCount, 32);
         EXPECT_EQ(MsgCursorCells[31].cell, 41);
       }});
}

TEST(MessageCommandsTest, HideAndShowWithTheWindow) {
  // Cells 1-3 modes -1, 0 and 1; cell 4 listed but missing.
  const std::string cells = "CMake 1\nCMake 2\nCMake 3\nCShow 1, 1\nCShow 2, 1\nCShow 3, 0\n"
                            "MsgCSet 1\nMsgCSet 2, 0\nMsgCSet 3, 1\nMsgCSet 4\n";
  // Reads the cell through its table pointer, so it must not be used on the missing cell 4.
  auto stack = [](int cell) { return CellTable[cell]->showDepth; };
  // A code-1 hide pushes; the code-0 show pops what it pushed.
  run({(cells + "MsgHideSet 1\nMsgHideUpd").c_str(), [&] {
         // Carrying out the request moves it from slot 0 to slot 2. The three existing cells are
         // hidden with one saved value apiece, and the missing fourth is passed over.
         EXPECT_EQ(MsgHideState[2], 1u);
         EXPECT_EQ(MsgHideState[0], 0u);
         for (int c : {1, 2, 3}) {
           EXPECT_EQ(CellTable[c]->shown, 0) << c;
           EXPECT_EQ(stack(c), 1) << c;
         }
         // The hide also keeps a copy of the smooth-text switch in force, which the setup made 1.
         EXPECT_EQ(SavedTextSmoothOff, 1);
         // The whole screen is redrawn (the frame's composition cleared the flag).
         MsgHideState[1] = 1;
         EXEMsgHideUpd(nullptr);
         EXPECT_EQ(RedrawAllFlag, 1);
         RedrawAllFlag = 0;
       }, [] { ActiveTextSmoothOff = 1; }});
  run({(cells + "MsgHideSet 1\nMsgHideUpd\nMsgHideSet 0\nMsgHideUpd").c_str(), [&] {
         EXPECT_EQ(MsgHideState[2], 0u);
         EXPECT_EQ(MsgHideState[1], 0u);
         // Mode -1 takes the saved value 1 back off the stack. Mode 0 leaves the cell hidden with
         // its value still saved, and mode 1 shows it whatever was saved.
         EXPECT_EQ(CellTable[1]->shown, 1);  // popped
         EXPECT_EQ(stack(1), 0);
         EXPECT_EQ(CellTable[2]->shown, 0);  // mode 0
         EXPECT_EQ(stack(2), 1);
         EXPECT_EQ(CellTable[3]->shown, 1);  // mode 1
         EXPECT_EQ(ActiveTextSmoothOff, 0);
       }, [] { ActiveTextSmoothOff = 0; }});
  // 129 hides without pushing; a show of 128 pops nothing either.
  run({(cells + "MsgHideSet 129\nMsgHideUpd\nMsgHideSet 128\nMsgHideUpd").c_str(), [&] {
         for (int c : {1, 2, 3}) EXPECT_EQ(stack(c), 0) << c;
         // Cell 1 has mode -1 and depends on a saved value; none was pushed, so it stays hidden,
         // while mode 1 still shows cell 3.
         EXPECT_EQ(CellTable[1]->shown, 0);
         EXPECT_EQ(CellTable[3]->shown, 1);
       }});
  // A show while shown and a hide while hidden stay pending; an empty list
  // applies nothing.
  run({(cells + "MsgHideSet 0\nMsgHideUpd").c_str(), [&] {
         // Nothing is hidden, so the show request is left in its slot and the cells keep their
         // state.
         EXPECT_EQ(MsgHideState[1], 1u);
         EXPECT_EQ(CellTable[1]->shown, 1);
         EXPECT_EQ(stack(1), 0);
       }});
  run({(cells + "MsgHideSet 1\nMsgHideUpd").c_str(), [&] {
         EXPECT_EQ(MsgHideState[0], 1u);
         EXPECT_EQ(CellTable[1]->shown, 1);
         // A 2 in slot 2 counts as hidden already, so the new hide has to wait.
         EXPECT_EQ(stack(1), 0);
       }, [] { MsgHideState[2] = 2; }});
  run({"MsgHideSet 1\nMsgHideUpd\nMsgHideSet 0\nMsgHideUpd", [] {
         // With no cell listed neither request is used up, and slot 2 never changes.
         EXPECT_EQ(MsgHideState[0], 1u);
         EXPECT_EQ(MsgHideState[1], 1u);
         EXPECT_EQ(MsgHideState[2], 0u);
       }});
  // A fourth push is not recorded.
  run({"MsgCSet 1\nMsgHideSet 1\nMsgHideUpd\nMsgHideSet 0\nMsgHideUpd", [] {
         // The hide finds three values saved and has no room for the 1. The show then takes the 6
         // off the top, which leaves a depth of 2.
         EXPECT_EQ(CellTable[1]->showDepth, 2);
         EXPECT_EQ(CellTable[1]->shown, 6);  // the top of the full stack, not the hidden window's 1
       }, [] {
         CellRecord* c = CELLcreate(1);
         c->shown = 1;
         c->showDepth = 3;
         c->showStack[0] = 4;
         c->showStack[1] = 5;
         c->showStack[2] = 6;
       }});
}

TEST(MessageCommandsTest, SmoothText) {
  const Case cases[] = {
      {"MsgSmooth 0", [] {
         // Register 9 takes the argument as it is, and TextSmoothOff holds its opposite.
         EXPECT_EQ(RegisterFile[9], 0);
         EXPECT_EQ(TextSmoothOff, 1);
         EXPECT_EQ(ActiveTextSmoothOff, 1);  // the switch in force changes later
       }},
      {"MsgSmooth 1", [] {
         EXPECT_EQ(RegisterFile[9], 1);
         EXPECT_EQ(TextSmoothOff, 0);
         EXPECT_EQ(ActiveTextSmoothOff, 1);
       }},
      {"MsgSmooth 128\nMsgSmooth 7", [] { EXPECT_EQ(SavedTextSmoothOff, 1); }},
      {"MsgSmooth 129", [] { EXPECT_EQ(ActiveTextSmoothOff, 0); }},
  };
  for (const Case& c : cases) {
    run({c.lines, c.check, [] {
           RegisterFile[9] = 5;
           TextSmoothOff = 1 - TextSmoothOff;
           // The active and saved switches start out different so that a copy shows: code 128
           // copies the active 1 to the saved one, and 129 brings the saved 0 back.
           ActiveTextSmoothOff = 1;
           SavedTextSmoothOff = 0;
         }});
  }
  // The setting goes into global value 32.
  run({"MsgSmooth 1", [] {}});
  // Read after the run has ended, so the value must outlive the engine's scripts.
  EXPECT_EQ(SAVgetGlobalValue(32), 1);
}

TEST(MessageCommandsTest, RectanglesTakeTheCodeWordByWord) {
  const Case cases[] = {
      // Window 3's second rectangle (entry 7).
      {"MsgRect 0x110003, 16, 4, 4, -4, -4", [] {
         // Entry 7 is 3 x 2 + 1. Op 16 adds word by word: 10 + 4, 20 + 4, 30 - 4 and 40 - 4.
         EXPECT_EQ(std::vector<int32_t>(MsgRects[7], MsgRects[7] + 4), (std::vector<int32_t>{14, 24, 26, 36}));
       }},
      {"MsgRect 0x100003, 16", [] {
         // The four missing arguments count as -1, so the addition takes one from every word.
         EXPECT_EQ(std::vector<int32_t>(MsgRects[6], MsgRects[6] + 4), (std::vector<int32_t>{9, 19, 29, 39}));
       }},
      {"MsgRect 0x00000, 16, 4, 4, -4, -4\nMsgRect 0x10000, 16", [] {
         // Without the 0x100000 bit the code addresses the text extent: half 0 is left to bottom,
         // half 1 the four words from firstX to lastY. In the second half the missing arguments
         // take one off, so 50 becomes 49.
         EXPECT_EQ(WindowTextExtent.left, 14);
         EXPECT_EQ(WindowTextExtent.bottom, 36);
         EXPECT_EQ(WindowTextExtent.firstX, 49);
         EXPECT_EQ(WindowTextExtent.lastY, 79);
       }},
      {"MsgRect 0x10000, 7, 220, 221, 222, -1", [] {  // another code reads into the registers
         // The arguments name registers here; the -1 in the fourth place means that word is not
         // stored, and the extent itself is unchanged.
         EXPECT_EQ(RegisterFile[220], 50);
         EXPECT_EQ(RegisterFile[222], 70);
         EXPECT_EQ(WindowTextExtent.firstX, 50);
       }},
      {"MsgRect 0x100020, 0, 1, 1, 1, 1\nMsgRect 0x110020, 0, 1, 1, 1, 1\nMsgRect 0x20000, 0, 1, 1, 1, 1\n"
       "MsgRect 0x20, 19, 0, 0, 0, 0",
       [] {  // entries 64 and 65 lie outside; extent half 2 too; a division by 0 gives 0
         // Op 0 would store a 1 in the first word, so a 1 found in any entry would mean a write
         // went to the wrong place.
         for (int i = 0; i < MsgRectCount; ++i) EXPECT_NE(MsgRects[i][0], 1) << i;
         EXPECT_EQ(WindowTextExtent.left, 0);
         EXPECT_EQ(WindowTextExtent.firstX, 50);
       }},
  };
  for (const Case& c : cases)
    run({c.lines, c.check, [] {
           // The same starting numbers before every case, so the sums above can be worked out from
           // 10, 20, 30 and 40.
           for (int32_t* r : {MsgRects[6], MsgRects[7]})
             for (int i = 0; i < 4; ++i) r[i] = 10 * (i + 1);
           WindowTextExtent = TextTracker{10, 20, 30, 40, 50, 60, 70, 80};
         }});
  // Leaves the extent empty for the tests that follow.
  WindowTextExtent = {};
}

std::vector<uint32_t> mask(const uint32_t* m) { return {m, m + 4}; }

TEST(MessageCommandsTest, VoiceMasksBySelector) {
  const Case cases[] = {
      {"MsgVoice 0x100005, 1, 1, 2, 4, 8", [] {
         // Op 1 ORs the words into window 5's mask, which was 0. The general mask keeps the 0x10
         // from the shared setup.
         EXPECT_EQ(mask(WindowVoiceMasks[5]), (std::vector<uint32_t>{1, 2, 4, 8}));
         EXPECT_EQ(mask(VoiceMask), (std::vector<uint32_t>{0x10, 0, 0, 0}));
       }},
      {"MsgVoice 0x100020, 1, 1, 2, 4, 8", [] {  // window 32 is outside
         for (const auto& m : WindowVoiceMasks) EXPECT_EQ(mask(m), (std::vector<uint32_t>{0, 0, 0, 0}));
       }},
      {"MsgVoice 0, 1, 1", [] { EXPECT_EQ(mask(VoiceMask), (std::vector<uint32_t>{0x11, ~0u, ~0u, ~0u})); }},
      {"MsgVoice 0x800000, 0, 3, 3, 3, 3", [] {
         // The current mask is saved first and the op is applied after that, so the saved copy has
         // the old 0x10 and the live mask the new 3s.
         EXPECT_EQ(mask(SavedVoiceMask), (std::vector<uint32_t>{0x10, 0, 0, 0}));
         EXPECT_EQ(SavedVoiceMaskActive, 1);
         EXPECT_EQ(mask(VoiceMask), (std::vector<uint32_t>{3, 3, 3, 3}));
       }},
      {"MsgVoice 0x900000, 1, 2", [] {
         // The saved 0x20 is brought back before the op, and 0x20 | 2 is 0x22. The missing words
         // count as -1 and fill the rest with ones.
         EXPECT_EQ(mask(VoiceMask), (std::vector<uint32_t>{0x22, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
         EXPECT_EQ(VoiceMaskActive, 1);
       }, [] {
         SavedVoiceMask[0] = 0x20;
         SavedVoiceMaskActive = 1;
       }},
      // Inactive: the op goes to a scratch mask of -1 words, which a read gives.
      {"MsgVoice 0, 0, 9, 9, 9, 9\nMsgVoice 0, 7, 230, 231, 232, 233", [] {
         EXPECT_EQ(mask(VoiceMask), (std::vector<uint32_t>{0x10, 0, 0, 0}));
         // The first command wrote 9s, yet the second reads -1, so the scratch mask does not carry
         // over from one command to the next.
         EXPECT_EQ(RegisterFile[230], -1);
         EXPECT_EQ(RegisterFile[233], -1);
       }, [] { VoiceMaskActive = 0; }},
  };
  for (const Case& c : cases)
    run({c.lines, c.check, [&] {
           // The shared values go in first and the case's own setup after them, so a case can
           // still switch the mask off.
           VoiceMask[0] = 0x10;
           VoiceMaskActive = 1;
           if (c.start) c.start();
         }});
}

TEST(MessageCommandsTest, TheEightSettingsGoThroughTheRegisters) {
  // The registers that carry the eight settings, in the order MSGconfig expects them.
  const int32_t regs[8] = {15, 16, 17, 18, 19, 20, 21, 22};
  const int32_t values[8] = {30, 40, 1, 5, 10, 20, 0, 1};
  for (int i = 0; i < 8; ++i) RegisterFile[regs[i]] = values[i];
  PlayModeFlags = 0;
  SeKeyWaitMask = 2;
  // Op 1 takes the settings from the registers. The two character waits come from places 0 and 4,
  // the two voice waits from places 1 and 5.
  EXPECT_EQ(MSGconfig(1, regs), 0);
  EXPECT_EQ(DefaultCharWaits[0], 30);
  EXPECT_EQ(DefaultCharWaits[1], 10);
  EXPECT_EQ(VoiceWaitWords[0], 40);
  EXPECT_EQ(VoiceWaitWords[1], 20);
  // The mask started at 2, so one bit was cleared and another set by the settings.
  EXPECT_EQ(SeKeyWaitMask, 1u);
  EXPECT_EQ(PlayModeFlags, (1u << 17) | (1u << 21));
  // None of the settings is -7, so a register that the read leaves out shows.
  for (int i = 0; i < 8; ++i) RegisterFile[regs[i]] = -7;
  // Places 1 and 7 name registers outside the file, which the read must skip.
  const int32_t some[8] = {15, -1, 17, 18, 19, 20, 21, 5000};
  MSGconfig(0, some);
  EXPECT_EQ(MSGconfig(0, regs), 0);
  // The fourth setting went in as 5 and comes back as 1, because it is kept as a single flag.
  const int32_t want[8] = {30, 40, 1, 1, 10, 20, 0, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(RegisterFile[regs[i]], want[i]) << i;
  EXPECT_EQ(MSGconfig(2, regs), 0);  // another op does nothing
  // No engine run resets these globals here, so the test puts them back itself.
  PlayModeFlags = 0;
  SeKeyWaitMask = 0;
  DefaultCharWaits[0] = DefaultCharWaits[1] = 0;
  VoiceWaitWords[0] = VoiceWaitWords[1] = 0;
  for (int32_t r : regs) RegisterFile[r] = 0;
}

TEST(MessageCommandsTest, AReplayedPageOnlyConsumesExceptHideReset) {
  run({"MsgKeySts 0, 0\nCurHideSet 9\nMsgCSet 3\nMsgSmooth 0\nMsgRect 0x100000, 0, 5\nMsgVoice 0x100000, 0, 5\n"
       "MsgFace 0, 0, 5\nMsgHideSet 1\nMsgHideReset",
       [] {
         // The command asked for a word of 0; the default is still there because the replayed line
         // was read but not applied.
         EXPECT_EQ(MsgKeyState, MsgKeyStateDefault);
         EXPECT_EQ(MsgCursorCellCount, 0);  // emptied by MsgHideReset
         EXPECT_EQ(CurHideState, 0u);       // likewise
         EXPECT_EQ(MsgHideState[0], 0u);
         EXPECT_EQ(MsgRects[0][0], 0);
         EXPECT_EQ(WindowVoiceMasks[0][0], 0u);
         EXPECT_EQ(PageFace[0], 0);
         EXPECT_EQ(RegisterFile[9], 0);
       },
       [] {
         // Both start nonzero, so the zeros in the check prove that the reset really ran and that
         // the commands ahead of it left nothing behind.
         MsgCursorCellCount = 1;
         CurHideState = 4;
       }},
      true);
}

TEST(MessageCommandsTest, EveryMessageCommandHasItsHandler) {
  // The rows must be installed before the table is searched, and a result of 0 is required here.
  EXPECT_EQ(SCRinstallHandlers(MessageCommandRows, MessageCommandRowCount), 0);
  int found = 0;
  for (int i = 0; i < CommandCount; ++i)
    for (int r = 0; r < MessageCommandRowCount; ++r)
      if (CommandTable[i].name && std::strcmp(CommandTable[i].name, MessageCommandRows[r].name) == 0) {
        EXPECT_EQ(CommandTable[i].exec, MessageCommandRows[r].exec) << MessageCommandRows[r].name;
        // A command still on this placeholder has not been given its real handler.
        EXPECT_NE(CommandTable[i].exec, &SCRpendingCommand);
        ++found;
      }
  // A row whose name is not in the command table would leave the count short, which the
  // comparisons in the loop could not notice.
  EXPECT_EQ(found, MessageCommandRowCount);
}

}  // namespace
