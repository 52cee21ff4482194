// HistoryCtrl from scripts: the entries, the parts' layout, and the widget's
// per-frame update under scripted input, one action per call at most.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "game/adventure/globaldata.h"
#include "platform/host/audio.h"
#include "platform/host/host.h"
#include "platform/host/input_msgs.h"
#include "platform/sound/dsl.h"
#include "platform/host/main_window.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "scene/text/backlog.h"
#include "scene/text/message_window.h"
#include "scene/text/speakers.h"
#include "scene_run.h"
#include "script/vm/vm.h"
#include "shared/registers.h"
#include "support/scene_fixture.h"
#include "support/sound_fixture.h"

namespace {

// Runs a small script in the real engine and watches what HistoryCtrl does to cells, registers and
// the backlog tables. Most tests go through runBacklog, which loops op 64 once a frame and records
// the state register and position after each one. Input set after one frame is acted on in the
// next, so expected frame numbers lie one past the frame that caused them. The input state and the
// scene tables are globals shared with the engine, so the tests set them from the run's callbacks,
// once the engine is up.
constexpr int ScX = 27;  // virtual button 5, cancel

// Feeds the key in as a window message, so it takes the same way through the input code as a real
// key press.
void key(int scancode, bool down) {
  INPtakeMessage(HOSTkeyMsg(scancode, HOSTscancodeVirtualKey(scancode), down, false, false));
}

// The widget: the thumb (cell 20, tested against its track), the range
// (21), close (22), voice (23), up (24), down (25) and the highlight (26),
// over surface 5; the entries have voices (slot 0, character 2), which a
// highlight needs; surface 7's tiles 0 and 1 are the two tracks.
const char* const Widget = R"(CMake 20, 5, 0, 0, 10, 10, 0, 0, 0, 20
CMake 21, 5, 0, 0, 10, 10, 0, 0, 0, 21
CMake 22, 5, 0, 0, 40, 20, 700, 10, 0, 22
CMake 23, 5, 0, 0, 40, 20, 750, 10, 0, 23
CMake 24, 5, 0, 0, 20, 20, 700, 40, 0, 24
CMake 25, 5, 0, 0, 20, 20, 700, 560, 0, 25
CMake 26, 5, 0, 0, 10, 10, 0, 0, 0, 26
HistoryCtrl 0, 300
HistoryCtrl 1, 300, 0, 0xB11, 20, -1, -1, 7, 0
HistoryCtrl 1, 300, 1, 0x11, 21, -1, -1, 7, -1
HistoryCtrl 1, 300, 2, 0x110, 22, -1, -1
HistoryCtrl 1, 300, 3, 0x110, 23, -1, -1
HistoryCtrl 1, 300, 4, 0x110, 24, -1, -1
HistoryCtrl 1, 300, 5, 0x110, 25, -1, -1
HistoryCtrl 1, 300, 6, 0x100, 26, -1, -1
HistoryCtrl 8, 300
HistoryCtrl 9, 300, "e0", "", "", "", 0, 2, 0, 0, 10, 100, 600, 30
HistoryCtrl 9, 300, "e1", "", "", "", 0, 2, 0, 0, 10, 130, 600, 30
HistoryCtrl 15, 300
HistoryCtrl 16, 300
)";

struct Frame {
  uint32_t result;  // the state register's high half after the frame's update
  int32_t position; // register 181
  // Bit 0x10 of the repeating buttons, which is set on the first press and again on each repeat
  // while confirm is held.
  bool repeatConfirm;
};

struct Backlog {
  std::vector<Frame> frames;
  ScriptRunResult result;
};

// Registers 180-183 as given; `input` runs after each frame (acting on the
// next one), `look` while the engine is up.
Backlog runBacklog(int frames, int32_t total, int32_t position, const std::function<void(int)>& input,
                   const std::function<void(int)>& look = nullptr) {
  Backlog out;
  ScriptRunOptions o;
  o.frames = frames;
  o.afterStart = [] {
    // Input is taken as if the window had focus; this is set again after each frame in case the
    // engine has changed it.
    InputLive.focused = true;
    InputLive.mouseDown = 0;
    // Below both entries, which end at y 160, and left of the buttons, so nothing is under the
    // cursor at the start.
    INPsetCursorPos(100, 500);
    TESTsolidSurface(5, 64, 64, 0xFF808080u);
    TESTsolidSurface(7, 8, 8, 0xFF808080u);
    // Both tracks begin at y 100 and are 400 high, the numbers from which the layout test derives
    // its rectangles.
    static const CellTile tracks[] = {{700, 100, 20, 400, 0, 0}, {730, 100, 20, 400, 0, 0}, {}};
    DXGLsetCellRects(7, tracks, 1);
    // The entries speak as character 2, whose voice is on.
    VoiceCharIds[2] = 50;
    SAVsetGlobalFlag(50);
  };
  o.afterFrame = [&](int f) {
    // The high half holds the action of this frame; the low half carries the widget's lasting
    // state and is masked off.
    out.frames.push_back({static_cast<uint32_t>(RegisterFile[300]) & 0xFFFF0000u, RegisterFile[181],
                          (InputState.buttonsRepeatA & 0x10) != 0});
    // Looks before the input changes, so a test sees the frame as the update left it.
    if (look) look(f);
    InputLive.focused = true;
    if (input) input(f);
  };
  // 180 is the number of positions, 181 the current one, and 182 and 183 are the first and last
  // positions that the range part covers.
  const std::string regs = "@180 = " + std::to_string(total) + "\n@181 = " + std::to_string(position) +
                           "\n@182 = 2\n@183 = 5\n";
  out.result = TESTrunScripts(
      {{"_system.zjs", ":main\n" + regs + Widget + ":loop\nHistoryCtrl 64, 300\nWait 1\nJump \"loop\"\n"}}, o);
  // The mouse state is global and would otherwise stay pressed for the next run.
  InputLive.mouseDown = 0;
  return out;
}

TEST(BacklogTest, TheLayoutSpansThePositions) {
  int32_t thumb[4] = {}, range[4] = {};
  Backlog b = runBacklog(1, 10, 3, nullptr, [&](int) {
    const CellRecord& t = *CellTable[20];
    const CellRecord& r = *CellTable[21];
    const int32_t a[4] = {t.x, t.y, t.srcW, t.srcH}, c[4] = {r.x, r.y, r.srcW, r.srcH};
    std::memcpy(thumb, a, sizeof a);
    std::memcpy(range, c, sizeof c);
    EXPECT_EQ(t.shown, 1);  // op 16 showed the parts with bit 4
    // Part 6 has the flags 0x100, without bit 4, so it stays hidden until an entry is under the
    // mouse.
    EXPECT_EQ(CellTable[26]->shown, 0);
  });
  ASSERT_TRUE(b.result.started) << b.result.logText();
  // Ten positions on a 400-high track take 40 each, so position 3 starts at 100 + 3 * 40 = 220.
  EXPECT_EQ(std::vector<int32_t>(thumb, thumb + 4), (std::vector<int32_t>{700, 220, 20, 40}));
  // The range covers positions 2 to 5, both included: it starts at 100 + 2 * 40 = 180 and is 4 *
  // 40 = 160 high.
  EXPECT_EQ(std::vector<int32_t>(range, range + 4), (std::vector<int32_t>{730, 180, 20, 160}));
  // No positions at all: counted as one, without a fault.
  b = runBacklog(3, 0, 0, nullptr, [&](int) { thumb[1] = CellTable[20]->srcH; });
  // With a single position the thumb fills the whole track.
  EXPECT_EQ(thumb[1], 400);
}

// Each case runs ten frames and must give exactly the listed actions. The results are 0x10000 for
// close, 0x40000000 for a scroll, and 0x40000 with the entry's index from bit 20 up for a click on
// an entry. The point (50, 140) lies in "e1", index 1. In the drag, y 330 is (330 - 100) / 40 =
// 5.75 positions down the track, so the position becomes 5, while y 230 still belongs to position
// 3.
TEST(BacklogTest, ThePerFrameUpdate) {
  auto mouse = [](int x, int y, bool down) {
    INPsetCursorPos(x, y);
    InputLive.mouseDown = down ? 1 : 0;
  };
  struct Case {
    const char* name;
    int32_t total, position;
    std::function<void(int)> input;
    std::vector<std::pair<int, uint32_t>> events;  // frame, result
    int32_t finalPosition;
  } cases[] = {
      {"cancel closes from anywhere", 10, 3, [](int f) { if (f == 2) key(ScX, true); if (f == 3) key(ScX, false); },
       {{3, 0x10000}}, 3},
      {"confirm on the close button", 10, 3, [&](int f) { mouse(710, 15, f == 2); }, {{3, 0x10000}}, 3},
      {"wheel up scrolls", 10, 3, [](int f) { if (f == 2) WheelAccum = 120; }, {{3, 0x40000000}}, 2},
      {"one action per call: close wins", 10, 3, [](int f) {
         if (f == 2) { WheelAccum = 120; key(ScX, true); }
         if (f == 3) key(ScX, false);
       }, {{3, 0x10000}}, 3},
      {"a drag to the same position is no action", 10, 3, [&](int f) { mouse(710, 230, f >= 2); }, {}, 3},
      {"a drag along the track", 10, 3, [&](int f) { mouse(710, f >= 4 ? 330 : 230, f >= 2); },
       {{5, 0x40000000}}, 5},
      {"a click on an entry", 10, 3, [&](int f) { mouse(50, 140, f == 3); }, {{4, 0x40000 | (1u << 20)}}, 3},
      {"one position: up and down are disabled", 1, 0, [&](int f) {
         if (f == 2) WheelAccum = 120;
         if (f == 3) WheelAccum = -120;
         mouse(705, 45, f >= 5 && f <= 7);
       }, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Backlog b = runBacklog(10, c.total, c.position, c.input);
    ASSERT_TRUE(b.result.started) << b.result.logText();
    std::vector<std::pair<int, uint32_t>> events;
    // Only frames with an action are kept, so an extra or repeated action fails the comparison as
    // surely as a missing one.
    for (size_t f = 0; f < b.frames.size(); ++f)
      if (b.frames[f].result) events.emplace_back(static_cast<int>(f), b.frames[f].result);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(b.frames.back().position, c.finalPosition);
  }
}

TEST(BacklogTest, AHeldConfirmOnUpScrollsOncePerRepeat) {
  // Starts at the last of ten positions. With fewer than nine scrolls the top is never reached, so
  // Up stays usable for the whole run.
  Backlog b = runBacklog(80, 10, 9, [](int f) {
    INPsetCursorPos(705, 45);
    InputLive.mouseDown = f >= 2 ? 1 : 0;
  });
  ASSERT_TRUE(b.result.started) << b.result.logText();
  int repeats = 0, scrolls = 0;
  for (const Frame& f : b.frames) {
    repeats += f.repeatConfirm;
    scrolls += f.result == 0x40000000u;
    // Checked frame by frame: a scroll comes with each repeat and at no other time.
    EXPECT_EQ(f.repeatConfirm, f.result == 0x40000000u);
  }
  EXPECT_GE(repeats, 2);
  EXPECT_LT(repeats, 9);  // the key repeats, not every frame
  EXPECT_EQ(b.frames.back().position, 9 - scrolls);
}

TEST(BacklogTest, TheHighlightFollowsTheMouse) {
  std::vector<std::vector<int32_t>> seen;
  // The entries cover y 100 to 130 and 130 to 160. The cursor moved after frame 0 is on the first
  // entry in frames 1 and 2, on the second in frames 3 and 4, and off both in frame 5.
  Backlog b = runBacklog(6, 10, 3, [](int f) { INPsetCursorPos(50, f < 2 ? 110 : (f < 4 ? 140 : 500)); }, [&](int) {
    const CellRecord& h = *CellTable[26];
    seen.push_back({h.shown, h.x, h.y, h.srcW, h.srcH, BacklogPartState.highlight});
  });
  ASSERT_TRUE(b.result.started) << b.result.logText();
  ASSERT_EQ(seen.size(), 6u);
  // The last value is the entry's index plus one, so that 0 can mean no highlight.
  EXPECT_EQ(seen[2], (std::vector<int32_t>{1, 10, 100, 600, 30, 1}));
  EXPECT_EQ(seen[3], (std::vector<int32_t>{1, 10, 130, 600, 30, 2}));
  EXPECT_EQ(seen[5][0], 0);
  EXPECT_EQ(seen[5][5], 0);
}

TEST(BacklogTest, EntriesAndTheStateRegister) {
  std::string fill;
  // One entry more than the table's 256; each is named after its number and carries it as its
  // first value.
  for (int i = 0; i < 257; ++i) fill += "HistoryCtrl 9, 300, \"n" + std::to_string(i) + "\", \"\", \"\", \"\", " + std::to_string(i) + "\n";
  ScriptRunOptions o;
  o.frames = 1;
  const ScriptRunResult r = TESTrunScripts({{"_system.zjs", ":main\n" + fill + R"(
@200 = 0x11223344
@300 = 0x12345678
HistoryCtrl 10, 300, 7, 400, -1, 4990, 9999, 401, 402, -3
@301 = @300
HistoryCtrl 99, 300
@302 = @300
HistoryCtrl 48, 300
@303 = @300
@300 = 0x1237
HistoryCtrl 32, 300
@305 = @300
HistoryCtrl 1, 300, 2, 5, 6
HistoryCtrl 1, 300, 16, 9, 9
HistoryCtrl 1, 300, 2, 7
HistoryCtrl 10, 6000, 7, 410
HistoryCtrl 10, 300, 256, 420
HistoryCtrl 128, 300, 5, 6, 7
HistoryCtrl 8, 300
HistoryCtrl 10, 300, 0, 430
@304 = 1
)" + SceneIdle}},
                                           o);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_EQ(BacklogCount, 0);
  // Op 8 has set the count to 0 but left the entries' contents in place, so they can still be read
  // here.
  EXPECT_STREQ(BacklogEntry[255].strings[0], "n255");  // the 257th was ignored
  EXPECT_EQ(BacklogEntry[255].values[0], 255);
  // The text is stored as bytes, low byte first: 'n' is 0x6E and '7' is 0x37.
  EXPECT_EQ(r.reg(400), 0x0000376E);  // "n7"
  EXPECT_EQ(r.reg(401), 7);
  EXPECT_EQ(r.reg(402), 0);
  EXPECT_EQ(r.reg(4990), 0);        // an empty string
  EXPECT_EQ(r.reg(301), 0x5678);    // only the low half survives
  EXPECT_EQ(r.reg(302), 0x5678);
  // Op 48 sets bit 31 and clears bit 0, which was already clear here, so the result is 0x80005678.
  EXPECT_EQ(r.reg(303), static_cast<int32_t>(0x80005678u & 0x8000FFFEu));
  // 0x1237 ends in binary 0111; without bit 1 that is 0101, giving 0x1235 under the new bit 31.
  EXPECT_EQ(r.reg(305), static_cast<int32_t>(0x80001235u));  // bit 1 cleared, the low bits kept
  EXPECT_EQ(BacklogPart[2][0], 7);  // a value not given keeps the word
  EXPECT_EQ(BacklogPart[2][1], 6);
  for (const auto& part : BacklogPart) EXPECT_NE(part[0], 9);  // part 16 is no part
  // Three reads that must not deliver: a state register out of range, index 256, and index 0 after
  // the clear. Had the first gone through, 410 would hold "n7" as 400 does.
  EXPECT_EQ(r.reg(410), 0);
  EXPECT_EQ(r.reg(420), 0);
  EXPECT_EQ(r.reg(430), 0);
  EXPECT_EQ(TextDrawOffset.x, 5);
  EXPECT_EQ(TextDrawOffset.y, 6);
  // The script's last assignment ran, so none of the refused calls before it ended the script.
  EXPECT_EQ(r.reg(304), 1);
}

TEST(BacklogTest, TheVoiceButtonFollowsItsChannel) {
  // Slot 1 plays on channel 6 through the manual pump: the button is
  // active while the sound plays, disabled with the speaker's voice off.
  HOSTsetAudioBackend(AudioBackend::Manual);
  std::vector<int32_t> states;
  // One second of a constant mono signal.
  const std::vector<uint8_t> wav = TESTwavFile(1, 16, 44100, TESTpcmBytes(std::vector<int16_t>(44100, 100)));
  ScriptRunOptions o;
  o.frames = 8;
  o.afterStart = [] {
    TESTsolidSurface(5, 64, 64, 0xFF808080u);
    VoiceCharIds[3] = 60;
    // Ties voice slot 1 to channel 6. The script's registers 196 and 197 then name slot 1 and
    // character 3, whose voice is switched by global flag 60.
    SeKeyWaitValues[1] = 6;
  };
  o.afterFrame = [&](int f) {
    // Read before this frame's changes are made, so each change shows up one entry later.
    states.push_back(BacklogPartState.state[3]);
    if (f == 1) SAVsetGlobalFlag(60);
    if (f == 3) {
      ASSERT_EQ(DSLcreate(&HOSTvideo(), 0x800), 1);
      ASSERT_EQ(DSLloadTable(6, "Sound/v.wav"), 1);
      ASSERT_EQ(DSLplay(6, 0), 1);
    }
    if (f == 5) DSLstop(6);
  };
  const ScriptRunResult r = TESTrunScripts(
      {{"_system.zjs", ":main\nCMake 23, 5, 0, 0, 40, 20, 750, 10, 0, 23\nHistoryCtrl 0, 300\n"
                       "HistoryCtrl 1, 300, 3, 0x110, 23, -1, -1\n@196 = 1\n@197 = 3\n"
                       ":loop\nHistoryCtrl 64, 300\nWait 1\nJump \"loop\"\n"},
       {"Sound/v.wav", std::string(wav.begin(), wav.end())}},
      o);
  // The sound system and the backend are put back before the assertion, so that a failed start
  // does not leave the manual backend to later tests.
  DSLrelease();
  HOSTsetAudioBackend(AudioBackend::Automatic);
  ASSERT_TRUE(r.started) << r.logText();
  // 0 is disabled, 1 enabled and 3 active: the flag set after frame 1 shows in frame 2, the play
  // after frame 3 in frame 4, and the stop after frame 5 in frame 6.
  EXPECT_EQ(states, (std::vector<int32_t>{0, 0, 1, 1, 3, 3, 1, 1}));
}

}  // namespace
