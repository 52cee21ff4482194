// The message windows from scripts: TSet's record, the block commands, the
// typing's timing and what makes it show the rest at once, and the prologue
// every message command runs first.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/input_msgs.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "platform/input/message_keys.h"
#include "scene/stand/stand.h"
#include "scene/text/fonts.h"
#include "scene/text/message_window.h"
#include "scene/text/message_windows.h"
#include "scene/text/text_draw.h"
#include "scene_run.h"
#include "support/scene_fixture.h"
#include "platform/display/display.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "shared/registers.h"

namespace {

struct Drawn {
  int frame;
  std::string text;
  int32_t cell;
  bool operator==(const Drawn&) const = default;
};
void PrintTo(const Drawn& d, std::ostream* os) { *os << "{" << d.frame << ", \"" << d.text << "\", " << d.cell << "}"; }

std::vector<Drawn>& drawn() {
  static std::vector<Drawn> d;
  return d;
}
int& frameNow() {
  static int f = 0;
  return f;
}

// A window on cell 10 over surface 5 (and one on cell 11 over surface 6).
const char* const Windows =
    "SMake 5, 200, 100\nCMake 10, 5, 0, 0, 200, 100, 0, 0, 0, 10\nTSet 10, 0, 0, 0, 0, 1, 0, 0\n"
    "SMake 6, 200, 100\nCMake 11, 6, 0, 0, 200, 100, 0, 0, 0, 11\nTSet 11, 0, 0, 0, 0, 1, 0, 0\n";

struct Typing {
  std::function<void()> start;       // after the main module started
  std::function<void(int)> frame;    // before each frame's check (frame number)
  std::function<void(int)> after;    // after each frame
};

ScriptRunResult runTyping(const std::string& body, int frames, const Typing& t = {}, const ScriptSources& extra = {}) {
  drawn().clear();
  frameNow() = 0;
  TextDrawHook = [](const char* text, const MessageWindow& w, int) { drawn().push_back({frameNow(), text, w.cellId}); };
  ScriptRunOptions o;
  o.frames = frames;
  o.afterStart = [&] {
    InputLive.focused = true;
    if (t.start) t.start();
    if (t.frame) t.frame(0);
  };
  o.afterFrame = [&](int f) {
    if (t.after) t.after(f);
    frameNow() = f + 1;
    InputLive.focused = true;
    if (t.frame) t.frame(f + 1);
  };
  ScriptSources sources = extra;
  sources["_system.zjs"] = ":main\n" + std::string(Windows) + body + "\n@100 = 1\n" + SceneIdle;
  ScriptRunResult r = TESTrunScripts(sources, o);
  TextDrawHook = nullptr;
  return r;
}

// SDL scancode of Return, which gives virtual button 4 (the advance key).
constexpr int ScReturn = 40;
void key(bool down) { INPtakeMessage(HOSTkeyMsg(ScReturn, HOSTscancodeVirtualKey(ScReturn), down, false, false)); }

std::vector<Drawn> units(std::initializer_list<Drawn> d) { return d; }

TEST(MessageWindowTest, TSetFillsItsFieldsAndKeepsTheRest) {
  ScriptRunResult r = runTyping("TSet 12, -1, 7, 8, 9, 4, 99, 3\nTSet 13, 2, 0, 0, 0, 6, 0, 0\n"
                                "TSet 0, 2, 0, 0, 0, 6, 0, 0\nTSet 1500, 2, 0, 0, 0, 6, 0, 0\n",
                                1, Typing{[] {
                                  ActiveTextSizeMode = 1;
                                  MessageWindow& w = MessageWindowTable[5];
                                  w.cellId = 12;
                                  w.baseWidth = 20;
                                  w.basePitch = -3;
                                  w.baseLineHeight = 30;
                                  w.baseRubyStyle = 4;
                                  w.penX = 7;
                                  w.faceShown[1] = 9;
                                  w.waitState = 5;
                                  w.charWait = 11;
                                  w.backColour = 3;
                                }, nullptr, nullptr});
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(r.reg(100), 1);
  // The windows' own TSets took records 0 and 1; cell 12 keeps record 5.
  EXPECT_EQ(MessageWindowTable[0].cellId, 10);
  EXPECT_EQ(MessageWindowTable[1].cellId, 11);
  const MessageWindow& w = MessageWindowTable[5];
  int32_t defW = 0, defH = 0;
  FNTstyleDefaults(1, &defW, &defH);
  EXPECT_EQ(w.baseStyle, -1);
  EXPECT_EQ(w.style, 1);  // -1 names the first group; size mode 1 picks its second style
  EXPECT_EQ(w.userWord1, 7);
  EXPECT_EQ(w.userWord3, 9);
  EXPECT_EQ(w.flags, 3);
  EXPECT_EQ(w.width, 20);
  EXPECT_EQ(w.height, defH);
  EXPECT_EQ(w.pitch, defW);
  EXPECT_EQ(w.lineHeight, 30);
  EXPECT_EQ(w.textColour, 4);
  EXPECT_EQ(w.baseTextColour, 4);
  EXPECT_EQ(w.backColour, -1);
  EXPECT_EQ(w.baseBackColour, -1);
  EXPECT_EQ(w.colour4, -1);
  EXPECT_EQ(w.baseColour5, -1);
  EXPECT_EQ(w.baseRubyStyle, 4);  // kept
  EXPECT_EQ(w.penX, 7);
  EXPECT_EQ(w.faceShown[1], 9);
  EXPECT_EQ(w.waitState, 5);
  EXPECT_EQ(w.charWait, 11);
  // Cell 13 took the first free record; cells 0 and 1500 took none.
  EXPECT_EQ(MessageWindowTable[2].cellId, 13);
  EXPECT_EQ(MessageWindowTable[2].style, 2);
  EXPECT_EQ(MessageWindowTable[3].cellId, 0);
  EXPECT_EQ(MessageWindowTable[4].cellId, 0);
  ActiveTextSizeMode = 0;

  // A full table takes no new cell.
  r = runTyping("TSet 50, 0, 0, 0, 0, 6, 0, 0\n", 1, Typing{[] {
                  for (int i = 2; i < MessageWindowCount; ++i) MessageWindowTable[i].cellId = 100 + i;
                }, nullptr, nullptr});
  EXPECT_EQ(r.reg(100), 1);
  for (const MessageWindow& m : MessageWindowTable) EXPECT_NE(m.cellId, 50);
}

TEST(MessageWindowTest, BlocksChooseTheTasksWindow) {
  const CellRecord* main = nullptr;
  int checks = 0;
  ScriptRunResult r = runTyping("{11\nXY\n}\n", 4, Typing{[] {
                                  DefaultCharWaits[0] = 7;
                                  DefaultCharWaits[1] = 9;
                                  PageRead = 1;
                                }, nullptr, [&](int f) {
                                  main = CellTable[MainTaskId];
                                  const MessageWindow& w = MessageWindowTable[1];
                                  if (f == 0) {
                                    EXPECT_EQ(CurrentMsgWindow, &w);
                                    EXPECT_EQ(CurrentMsgCell, 11);
                                    EXPECT_EQ(w.charWait, 9);
                                    EXPECT_EQ(w.waitState, 0);
                                    EXPECT_EQ(w.showRestAtOnce, 0);
                                    ++checks;
                                  }
                                  if (f == 3) {
                                    EXPECT_EQ(CurrentMsgWindow, nullptr);
                                    EXPECT_EQ(CurrentMsgCell, 0);
                                    ++checks;
                                  }
                                  EXPECT_EQ(main->msgWindow, 1);  // "}" leaves the index
                                }});
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(drawn(), units({{1, "X", 11}, {2, "Y", 11}}));

  // An unknown cell selects record 0.
  r = runTyping("{77\nQ\n}\n", 1, Typing{[] { DefaultCharWaits[0] = 0; }, nullptr, nullptr});
  EXPECT_EQ(drawn(), units({{0, "Q", 10}}));
}

TEST(MessageWindowTest, TypingFollowsTheAccumulator) {
  struct Case {
    const char* name;
    int32_t wait;
    std::function<void(int)> frame;  // before that frame
    std::vector<Drawn> want;
  } cases[] = {
      {"W 50", 50, nullptr, {{4, "A", 10}, {7, "B", 10}, {10, "C", 10}}},
      {"W 5", 5, nullptr, {{1, "A", 10}, {1, "B", 10}, {1, "C", 10}}},
      {"W 0", 0, nullptr, {{0, "ABC", 10}}},
      {"rest at once asked", 50, [](int f) { if (f == 5) MessageWindowTable[0].showRestAtOnce = 1; },
       {{4, "A", 10}, {5, "BC", 10}}},
      {"skip", 50, [](int f) { SkipActive = f >= 5; }, {{4, "A", 10}, {5, "BC", 10}}},
      {"play mode bit 11", 50, [](int f) { if (f == 5) PlayModeFlags |= 1u << 11; },
       {{4, "A", 10}, {5, "BC", 10}}},
      {"a fresh press", 50, [](int f) { if (f == 5) key(true); if (f == 6) key(false); },
       {{4, "A", 10}, {5, "BC", 10}}},
      {"no key switch", 50, [](int f) { MsgKeyState = 0xCE; if (f == 5) key(true); if (f == 6) key(false); },
       {{4, "A", 10}, {7, "B", 10}, {10, "C", 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> counters;
    const int32_t wait = c.wait;
    ScriptRunResult r = runTyping("{10\nABC\n}\n", 12, Typing{[wait] { DefaultCharWaits[0] = wait; }, c.frame,
                                                               [&](int) { counters.push_back(CellTable[10]->waitCounter); }});
    SkipActive = 0;
    PlayModeFlags = 0;
    MsgKeyState = MsgKeyStateDefault;
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(drawn(), c.want);
    EXPECT_EQ(r.reg(100), 1);
    if (c.wait == 50 && c.want.size() == 3) {
      EXPECT_EQ(counters[3], 64);
      EXPECT_EQ(counters[4], 30);  // 14 left after the unit, then the frame's 16
    }
  }
}

TEST(MessageWindowTest, AKeyHeldBeforeTheTextDoesNotHurryIt) {
  // The key goes down before the text starts and stays down past the
  // repeats' start.
  std::string text(8, 'K');
  bool repeated = false;
  ScriptRunResult r = runTyping("Wait 3\n{10\n" + text + "\n}\n", 80, Typing{[] {
                                  DefaultCharWaits[0] = 150;
                                  key(true);
                                }, nullptr, [&](int) {
                                  repeated = repeated || (InputState.buttonsRepeatB & MsgKeyCodes[0]) != 0;
                                }});
  key(false);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_TRUE(repeated);  // the held key's repeats fired while the text typed
  ASSERT_EQ(drawn().size(), 8u);
  for (const Drawn& d : drawn()) EXPECT_EQ(d.text, "K");
}

TEST(MessageWindowTest, TasksTypeIntoTheirOwnWindows) {
  // Cell 20's task types into window 11 in the frames the main task types
  // into 10; restarted elsewhere, it goes on with its old text.
  ScriptRunResult r = runTyping("CMake 20\nCAnime 20, \"t\"\n{10\nAB\n}\nCAnime 20, \"t2\"\nWait 1000\n"
                                ":t\n{11\nvwxyz\n}\nWait 1000\n:t2\n{11\nQQQ\n}\n@101 = 1\nWait 1000\n",
                                20, Typing{[] { DefaultCharWaits[0] = 50; }, nullptr, nullptr});
  ASSERT_TRUE(r.started) << r.logText();
  std::vector<Drawn> main, task;
  for (const Drawn& d : drawn()) (d.cell == 10 ? main : task).push_back(d);
  EXPECT_EQ(main, units({{4, "A", 10}, {7, "B", 10}}));
  EXPECT_EQ(task, units({{4, "v", 11}, {7, "w", 11}, {10, "x", 11}, {13, "y", 11}, {16, "z", 11}}));
  EXPECT_EQ(r.reg(101), 1);
}

TEST(MessageWindowTest, RestAtOnceTakesAnyLengthAndEndsStandSteps) {
  std::string text;
  for (int i = 0; i < 1500; ++i) text += "\x82\xA0";  // 3000 bytes
  ScriptRunResult r = runTyping("{10\n" + text + "\n}\n", 1, Typing{[] {
                                  DefaultCharWaits[0] = 0;
                                  for (int s : {0, 1, 2, 3}) StandSlotTable[s].slotFlags = 0x80000000u;
                                  StandSlotTable[4].slotFlags = 0;  // not active
                                  StandKeyTable[7].keyFlags = 1;    // loops
                                  StandBindingTable[0].kind = 5;    // no target: the frame's animator idles
                                  const int32_t programs[4][3] = {{3, -1, 7}, {3, 7, -1}, {-1, 7, 0}, {10000, 7, -1}};
                                  for (int s = 0; s < 4; ++s) {
                                    for (int k = 0; k < 8; ++k) StandSlotTable[s].keys[k] = -1;
                                    for (int k = 0; k < 3; ++k) StandSlotTable[s].keys[k] = programs[s][k];
                                  }
                                }, nullptr, nullptr});
  ASSERT_TRUE(r.started) << r.logText();
  ASSERT_EQ(drawn().size(), 1u);
  EXPECT_EQ(drawn()[0].text, text);
  const uint32_t done = 1u << 29;
  EXPECT_EQ(StandSlotTable[0].slotFlags & done, done);  // the looping key lies past the end
  EXPECT_EQ(StandSlotTable[1].slotFlags & done, 0u);
  EXPECT_EQ(StandSlotTable[2].slotFlags & done, done);
  EXPECT_EQ(StandSlotTable[3].slotFlags & done, 0u);  // a key outside the table is skipped
  EXPECT_EQ(StandSlotTable[4].slotFlags & done, 0u);
}

// MsgOut as the machine runs it for the main task, with one operand.
uint32_t callMsgOut(const ScriptOp& op) {
  CurrentTaskId = MainTaskId;
  CurrentTask = CellTable[MainTaskId];
  ExecStatus = 0;
  SCRpush(op);
  ArgFrame f{0, 1, ValueStack.count - 1, 0, 0};
  EXEMsgOut(&f);
  --ValueStack.count;
  return ExecStatus;
}

ScriptOp floatOp(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return SCRmakeOperand(OpFloat, bits);
}

TEST(MessageWindowTest, TextSourcesAndTheirCopies) {
  // A register number given directly, as a float, in a register and in a
  // local register all name the string from that register on; an operand
  // kind without text does nothing.
  std::vector<Drawn> seen;
  ScriptRunResult r = runTyping("{10\nA\n}\n", 1, Typing{[] { DefaultCharWaits[0] = 0; }, nullptr, [&](int) {
                                  drawn().clear();
                                  RegisterFile[200] = 0x434241;
                                  RegisterFile[150] = 200;
                                  LocalRegisters[MainTaskId][5] = 200;
                                  for (const ScriptOp& op : {SCRmakeOperand(OpInt, 200), floatOp(200.7f),
                                                             SCRmakeOperand(OpGlobalRef, 150),
                                                             SCRmakeOperand(OpLocalRef, 5),
                                                             SCRmakeOperand(OpResult, 200)})
                                    callMsgOut(op);
                                  seen = drawn();
                                }});
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(seen, units({{0, "ABC", 10}, {0, "ABC", 10}, {0, "ABC", 10}, {0, "ABC", 10}}));

  // The text is copied when it starts: rewriting the register (which runs
  // to the end of the file, bounding it) changes nothing already typing.
  uint32_t status = 0;
  std::string copy;
  r = runTyping("{10\nA\n}\n", 20, Typing{[] { DefaultCharWaits[0] = 0; }, nullptr, [&](int f) {
                  if (f == 0) {
                    drawn().clear();
                    MessageWindowTable[0].charWait = 50;
                    RegisterFile[4999] = 0x5A595857;  // no terminator before the file's end
                    status = callMsgOut(SCRmakeOperand(OpInt, 4999));
                    copy = MSGtypingText(MainTaskId);
                    RegisterFile[4999] = 0x31;
                  } else if (CellTable[MainTaskId]->textPosition != 0) {
                    callMsgOut(SCRmakeOperand(OpInt, 4999));
                  }
                }});
  RegisterFile[4999] = 0;
  EXPECT_EQ(status, ExecRepeatNextFrame);
  EXPECT_EQ(copy, "WXYZ");
  std::string typed;
  for (const Drawn& d : drawn()) typed += d.text;
  EXPECT_EQ(typed, "WXYZ");
  EXPECT_EQ(drawn().size(), 4u);
}

TEST(MessageWindowTest, TheTasksIndexPicksTheRecord) {
  // An index from outside the table (a restored record) picks record 0
  // (cell 10) at MsgOut's next run.
  ScriptRunResult r = runTyping("{11\nABC\n}\n", 12, Typing{[] { DefaultCharWaits[0] = 50; }, [](int f) {
                                  if (f == 5) {
                                    CellTable[MainTaskId]->msgWindow = 40;
                                    MessageWindowTable[0].charWait = 50;
                                  }
                                }, nullptr});
  ASSERT_TRUE(r.started) << r.logText();
  ASSERT_GE(drawn().size(), 2u);
  EXPECT_EQ(drawn()[0], (Drawn{4, "A", 11}));
  for (size_t i = 1; i < drawn().size(); ++i) EXPECT_EQ(drawn()[i].cell, 10);
}

TEST(MessageWindowTest, NoWindowDrawsNothing) {
  // Cell 0 is never a window, whether the record is free or names a cell
  // that is gone or has no surface.
  struct Case {
    const char* name;
    std::function<void()> change;  // before the block's frame
  } cases[] = {
      {"record 0 is free", [] { MessageWindowTable[0].cellId = 0; }},
      {"the window cell is gone", [] { CELLdelete(10); }},
      {"a cell without a surface", [] { CellTable[10]->srcSurface = -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptRunResult r = runTyping("Wait 2\n{77\nA\n}\n", 6, Typing{[] { DefaultCharWaits[0] = 0; }, [&](int f) {
                                    if (f == 1) c.change();
                                  }, nullptr});
    ASSERT_TRUE(r.started) << r.logText();
    EXPECT_EQ(r.reg(100), 1);
    EXPECT_TRUE(drawn().empty());
  }
}
TEST(MessageWindowTest, ARestoredPositionOutsideTheCopyCountsAsNone) {
  ScriptRunResult r = runTyping("{10\nnew\n}\n", 1, Typing{[] {
                                  DefaultCharWaits[0] = 0;
                                  CellTable[MainTaskId]->textPosition = 5000;
                                }, nullptr, nullptr});
  EXPECT_EQ(drawn(), units({{0, "new", 10}}));
}

TEST(MessageWindowTest, ThePrologueEndsKeyHeldModes) {
  struct Case {
    uint32_t before, after;
    uint32_t buttons;  // left in each input word
  } cases[] = {
      {(1u << 28) | (1u << 27) | (1u << 26) | (1u << 3) | 1u, 1u, ~0xA03Fu},
      {(1u << 12) | (1u << 11) | (1u << 10) | (1u << 3) | 4u, 4u, ~0xA03Fu},
      {(1u << 26) | (1u << 3), (1u << 26) | (1u << 3), ~0u},
  };
  for (const Case& c : cases) {
    MsgKeyCodes[12] = 0xA03F;
    MsgKeyCodes[10] = 0xA03F;
    PlayModeFlags = c.before;
    InputState.buttonsPressed = InputState.buttonsReleased = InputState.buttonsHeld = ~0u;
    InputState.buttonsRepeatA = InputState.buttonsRepeatB = ~0u;
    TextDrawOffset = {3, 4};
    TextDrawOffsetB = {5, 6};
    MSGprologue();
    EXPECT_EQ(PlayModeFlags, c.after);
    for (uint32_t word : {InputState.buttonsPressed, InputState.buttonsReleased, InputState.buttonsHeld,
                          InputState.buttonsRepeatA, InputState.buttonsRepeatB})
      EXPECT_EQ(word, c.buttons);
    EXPECT_EQ(TextDrawOffset.x, 0);
    EXPECT_EQ(TextDrawOffsetB.y, 0);
  }
  // Not while the running task re-displays a page.
  CurrentTaskId = MainTaskId;
  ReplayTask = MainTaskId;
  PlayModeFlags = (1u << 28) | 0x2;
  TextDrawOffset = {3, 4};
  MSGprologue();
  EXPECT_EQ(PlayModeFlags, (1u << 28) | 0x2);
  EXPECT_EQ(TextDrawOffset.x, 3);

  // PAGEisReplaying: the guard, a page, and the message reached.
  struct Replay {
    uint32_t flags;
    int32_t page, index;
    int want;
  } replays[] = {{0x2, 3, 3, 1}, {0x0, 3, 3, 0}, {0x2, -1, -1, 0}, {0x2, 3, 2, 0}};
  for (const Replay& p : replays) {
    PlayModeFlags = p.flags;
    ReplayPage = p.page;
    ReplayMessageIndex = p.index;
    EXPECT_EQ(PAGEisReplaying(), p.want);
  }
  PlayModeFlags = 0;
  ReplayTask = -1;
  ReplayPage = -1;
  ReplayMessageIndex = 0;
  TextDrawOffset = {};
  InputState = {};
}

TEST(MessageWindowTest, AReplayedPageUsesItsWindowCellAndShowsTextAtOnce) {
  // The replayed TSets and cell commands only consume their arguments, so
  // the window is made by hand; the prologue leaves the play mode alone.
  int32_t index = -1;
  ScriptRunResult r = runTyping("{10\nAB\n}\nDebugT 0\n", 2, Typing{[] {
                                  DefaultCharWaits[0] = 50;
                                  DXGLmakeSurf(6, 32, 32, 0);
                                  TESTmakeCell(11, 6, 0, 0, 1);
                                  MessageWindowTable[3].cellId = 11;
                                  ReplayWindowCell = 11;
                                  TESTreplayUntilDebugT();
                                  PlayModeFlags |= 1u << 28;
                                }, nullptr, [&](int f) {
                                  if (f == 0) index = CellTable[MainTaskId]->msgWindow;
                                }});
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(drawn(), units({{0, "AB", 11}}));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(MessageWindowTable[3].charWait, 50);
  EXPECT_EQ(PlayModeFlags & (1u << 28), 1u << 28);
  PlayModeFlags = 0;
}

}  // namespace
