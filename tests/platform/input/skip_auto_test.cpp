// The skip and auto keys against the recorded play-mode changes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/adventure/pages.h"
#include "platform/input/input_live.h"
#include "platform/input/message_keys.h"
#include "shared/registers.h"
#include "shared/calllog.h"
#include "app/window.h"
#include "support/input_fixture.h"

namespace {

using SkipAutoKeys = InputTest;

// One call of INPskipAndAutoKeys with its complete input state. The number that starts the name is
// the rule the row is about.
struct Row {
  const char* name;
  // F is loaded into PlayModeFlags and S into MsgKeyState. S switches keys on: rule 1 fails with
  // 0xC7, which lacks bit 8, and rule 8 fails with 0x8F, which lacks 0x40.
  uint32_t F, S;
  // False sets CurHideState to 0x10000, which stops rule 2 from starting a skip.
  bool quiet;
  // Goes into register 150; a nonzero value, 1 or 5 in these rows, stops rules 1 and 7.
  int32_t lock;
  // Held buttons, released buttons and the argument of the call. The hold-skip key 0x400000 counts
  // while held, whereas the toggle keys and the auto key act on release. Bit 0x1 of A is what sets
  // off rules 1 and 7.
  uint32_t H, R, A;
  // The exact calls in order; an empty list means that no rule acted.
  std::vector<std::string> calls;
  // Can hold more bits than the calls name: 0x400 comes with 0x800, and 0x4000000 with 0x8000000.
  // Starting from 0x100, setting 0x4 and 0x400 therefore gives 0xD04.
  uint32_t after;  // PlayModeFlags once the calls are made (bit 3 goes: keys 6 and 8 are never down)
  uint32_t keyIndex = 0, keyValue = 0;  // an extra MsgKeyCodes entry for the row
};

// Calls shared by the rules that start a skip. The second argument is 1 to set the bits and 2 to
// clear them, so these modes are switched off before the skip goes on.
const std::string C4000000 = "PAGEsetPlayMode(0xC000000,2)";
const std::string M60000 = "PAGEsetPlayMode(0x60000,2)";
const std::string M200000 = "PAGEsetPlayMode(0x200000,2)";

// Only the first rule that acts may make calls. The last row meets the conditions of both rule 2
// and rule 8, and only the calls of rule 2 are expected.
TEST_F(SkipAutoKeys, RulesInOrder) {
  const std::vector<Row> rows = {
      {"1 held skip goes on", 0x400, 0xCF, true, 0, 0, 0, 0x1, {"PAGEsetPlayMode(0x1000,1)"}, 0x1C00},
      {"1 needs S 8", 0x400, 0xC7, true, 0, 0, 0, 0x1, {}, 0x400},
      {"1 locked by register 150", 0x400, 0xCF, true, 1, 0, 0, 0x1, {}, 0x400},
      {"1 not while flag 8", 0x408, 0xCF, true, 0, 0, 0, 0x1, {}, 0x400},
      {"1 not when a toggle key is in play", 0x500, 0xCF, true, 0, 0x8000, 0, 0x1, {}, 0x500},
      {"1 not when the auto key is in play (7 acts)", 0x5000400, 0xCF, true, 0, 0, 0x2000, 0x1,
       {"PAGEsetPlayMode(0x10000000,1)"}, 0x1D000C00},
      {"1 the auto key blocks only while quiet", 0x5000400, 0xCF, false, 0, 0, 0x2000, 0x1,
       {"PAGEsetPlayMode(0x1000,1)"}, 0xD001C00},
      {"2 start holding skip", 0x100, 0xCF, true, 0, 0x400000, 0, 0,
       {C4000000, M60000, M200000, "PAGEsetPlayMode(0x4,1)", "PAGEsetPlayMode(0x400,1)"}, 0xD04},
      {"2 not while the cursor hides", 0x100, 0xCF, false, 0, 0x400000, 0, 0, {}, 0x100},
      {"2 not while replaying (0x200)", 0x300, 0xCF, true, 0, 0x400000, 0, 0, {}, 0x300},
      {"3 stop holding skip", 0x104, 0xCF, true, 0, 0, 0, 0, {"PAGEsetPlayMode(0x4,2)", "PAGEsetPlayMode(0x1000,1)"}, 0x1100},
      {"3 key still held", 0x104, 0xCF, true, 0, 0x400000, 0, 0, {}, 0x104},
      {"4 toggle skip", 0x100, 0xCF, true, 0, 0, 0x8000, 0,
       {C4000000, M60000, M200000, "PAGEsetPlayMode(0x400,1)"}, 0xD00},
      {"4 not when skip is on", 0x500, 0xCF, true, 0, 0, 0x8000, 0, {}, 0x500},
      {"5 second toggle key", 0x100, 0xCF, true, 0, 0, 0x10, 0,
       {C4000000, "PAGEsetPlayMode(0x20000,1)", "PAGEsetPlayMode(0x40000,2)", M200000, "PAGEsetPlayMode(0x400,1)"}, 0x20D00,
       6, 0x10},
      {"6 third toggle key", 0x100, 0xCF, true, 0, 0, 0x20, 0,
       {C4000000, "PAGEsetPlayMode(0x20000,2)", "PAGEsetPlayMode(0x40000,1)", M200000, "PAGEsetPlayMode(0x400,1)"}, 0x40D00,
       8, 0x20},
      {"7 key 12 in auto mode", 0x4000000, 0xCF, true, 0, 0, 0, 0x1, {"PAGEsetPlayMode(0x10000000,1)"}, 0x1C000000},
      {"7 locked", 0x4000000, 0xCF, true, 5, 0, 0, 0x1, {}, 0x4000000},
      {"7 not while holding skip", 0x4000004, 0xCF, true, 0, 0, 0, 0x1, {}, 0x4000004},
      {"8 auto key on", 0x1000000, 0xCF, true, 0, 0, 0x2000, 0, {"PAGEsetPlayMode(0x4000000,1)"}, 0xD000000},
      {"8 auto key ends a skip (0x800)", 0x1000800, 0xCF, true, 0, 0, 0x2000, 0,
       {"PAGEsetPlayMode(0x400,2)", "PAGEsetPlayMode(0x800,2)"}, 0x1000000},
      {"8 needs S 0x40", 0x1000000, 0x8F, true, 0, 0, 0x2000, 0, {}, 0x1000000},
      {"first rule that acts ends the list", 0x1000100, 0xCF, true, 0, 0x400000, 0x2000, 0,
       {C4000000, M60000, M200000, "PAGEsetPlayMode(0x4,1)", "PAGEsetPlayMode(0x400,1)"}, 0x1000D04},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Restored for each row, because the rows for rules 5 and 6 add their own codes at index 6 and
    // 8.
    std::memcpy(MsgKeyCodes, MsgKeyCodeDefaults, sizeof MsgKeyCodes);
    if (r.keyIndex) MsgKeyCodes[r.keyIndex] = r.keyValue;
    MsgKeyState = r.S;
    CurHideState = r.quiet ? 0 : 0x10000;
    RegisterFile[150] = r.lock;
    PlayModeFlags = r.F;
    InputState.buttonsHeld = r.H;
    InputState.buttonsReleased = r.R;
    CALLentries().clear();
    INPskipAndAutoKeys(r.A);
    EXPECT_EQ(TESTcallsMatching({"PAGEsetPlayMode"}), r.calls);
    EXPECT_EQ(PlayModeFlags, r.after) << std::hex << PlayModeFlags;
  }
  RegisterFile[150] = 0;
}

TEST_F(SkipAutoKeys, HiddenMessageWindowIsNotQuiet) {
  PlayModeFlags = 0x100;
  InputState.buttonsHeld = 0x400000;
  // 0x100 has a zero low byte, so the window counts as shown and rule 2 makes its five calls.
  MsgHideState[2] = 0x100;  // only the low byte counts
  INPskipAndAutoKeys(0);
  EXPECT_EQ(TESTcallsMatching({"PAGEsetPlayMode"}).size(), 5u);
  // The first run switched skip on, which would keep rule 2 from acting again. Setting the flags
  // back leaves the hide state as the only reason for the empty list.
  PlayModeFlags = 0x100;
  MsgHideState[2] = 1;
  CALLentries().clear();
  INPskipAndAutoKeys(0);
  EXPECT_TRUE(TESTcallsMatching({"PAGEsetPlayMode"}).empty());
}

TEST_F(SkipAutoKeys, FlagEightStaysOnlyWhileEveryEnabledKeyIsDown) {
  // S picks the keys that matter and A says which are down; the bit stays only if A covers all of
  // them. 0xC8 picks keys 10, 11 and 12, which need 0x2001, while S of 0 picks none and so keeps
  // the bit.
  struct Case {
    uint32_t S, A;
    bool kept;
  } cases[] = {
      {0x80, 0x1, true},    // K[12] down
      {0x80, 0x0, false},
      {0x08, 0x1, true},    // K[10]
      {0x40, 0x2000, true}, // K[11]
      {0x40, 0x1, false},
      {0xC8, 0x2001, true},
      {0x04, 0xFFFFFFFF, false},  // K[6] and K[8] are 0: never all down
      {0x00, 0x0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.S);
    PlayModeFlags = 8;
    MsgKeyState = c.S;
    InputState.buttonsHeld = InputState.buttonsReleased = 0;
    CALLentries().clear();
    INPskipAndAutoKeys(c.A);
    EXPECT_EQ((PlayModeFlags & 8) != 0, c.kept);
    EXPECT_TRUE(TESTcallsMatching({"PAGEsetPlayMode"}).empty());  // written straight in
  }
}

// Goes through the real key path instead of setting InputState by hand. Pressing Ctrl sets button
// bit 22, which is 0x400000, and starts the skip by rule 2; letting go ends it by rule 3.
TEST_F(SkipAutoKeys, ThroughTheUpdate) {
  PlayModeFlags = 0x100;
  move(400, 300);
  key(224 /* left Ctrl: button 22, the hold-skip key */, true);
  step();
  EXPECT_EQ(PlayModeFlags & 0x404, 0x404u);
  key(224, false);
  step();
  // The mask checks two things at once: the hold bit 0x4 is gone and 0x1000 has been set.
  EXPECT_EQ(PlayModeFlags & 0x1004, 0x1000u);
}

}  // namespace
