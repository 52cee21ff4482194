// CfgCtrl through compiled scripts: the scratch sets, the system settings it
// writes and the calls it makes, and the font report.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/window.h"
#include "game/adventure/config.h"
#include "platform/display/display.h"
#include "platform/host/main_window.h"
#include "scene/sound/music.h"
#include "scene/text/fonts.h"
#include "scene/text/speakers.h"
#include "scene/text/text_settings.h"
#include "script/vm/page_words.h"
#include "shared/calllog.h"
#include "shared/pacing.h"
#include "platform/host/host.h"
#include "support/script_harness.h"

namespace {

// Runs one frame and keeps the calls recorded in it.
ScriptRunResult runWithCalls(const std::string& source, std::vector<std::string>* calls,
                             std::function<void()> afterStart = {}, std::function<void()> atEnd = {}) {
  ScriptRunOptions o;
  o.afterStart = [&] {
    if (afterStart) afterStart();
    CALLentries().clear();
  };
  o.afterFrame = [&](int) {
    *calls = CALLentries();
    if (atEnd) atEnd();
  };
  return TESTrunScripts({{"_system.zjs", source}}, o);
}

TEST(VolumeCurve, Attenuations) {
  EXPECT_EQ(VolumeCurve[0], -10000);
  EXPECT_EQ(VolumeCurve[1], -6644);
  EXPECT_EQ(VolumeCurve[50], -1000);
  EXPECT_EQ(VolumeCurve[100], 0);
  for (int k = 1; k < VolumeCurveSize; ++k) EXPECT_LT(VolumeCurve[k - 1], VolumeCurve[k]) << k;
}

TEST(CfgCtrlCommand, SetsStoreAndReadBack) {
  const std::string longName(300, 'n');
  const ScriptRunResult r = TESTrunScript(R"(@500 = -7
@501 = -7
@502 = -7
@503 = -7
@504 = -7
CfgCtrl 1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16
CfgCtrl 3, 2, 21, 22, 23
CfgCtrl 2, 2, "first", ")" + longName.substr(0, 254) + "\x95\x5c" + R"("
CfgCtrl 2, 1, ")" + longName + R"("
CfgCtrl 0x11, 500, 2, 15
CfgCtrl 0x13, 501, 2, 2
CfgCtrl 0x13, 502, 2, 3
CfgCtrl 0x12, 600, 2, 0
CfgCtrl 0x12, 700, 2, 1
CfgCtrl 0x12, 800, 1, 0
CfgCtrl 0x11, 503, 4, 0
CfgCtrl 0x11, 504, 2, 16
CfgCtrl 1, 4, 99, 99
CfgCtrl 1, -1, 99, 99
CfgCtrl 0x11, 5000, 2, 0
CfgCtrl 0x12, 4999, 2, 0
@505 = 1
)");
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.reg(500), 16);
  EXPECT_EQ(r.reg(501), 23);
  EXPECT_EQ(r.reg(502), 0);  // entries not given stay as they were
  EXPECT_EQ(r.regString(600), "first");
  // Names are cut between characters to their 255 bytes.
  EXPECT_EQ(r.regString(700), longName.substr(0, 254));
  EXPECT_EQ(r.regString(800), longName.substr(0, 255));
  // Set 4, index 16 and register 5000 end the command: nothing is stored.
  EXPECT_EQ(r.reg(503), -7);
  EXPECT_EQ(r.reg(504), -7);
  // A name at the last register is cut to the three bytes that fit.
  EXPECT_EQ(r.reg(4999), static_cast<int32_t>('f' | 'i' << 8 | 'r' << 16));
  EXPECT_EQ(r.reg(505), 1);
}

TEST(CfgCtrlCommand, SystemSettings) {
  struct Case {
    int value, frames;
  } catchUp[] = {{1, 4}, {3, 16}, {0, 1}, {-1, 1}, {255, 1}, {2, 8}, {16, 8}};
  for (const Case& c : catchUp) {
    int32_t frames = 0;
    std::vector<std::string> calls;
    runWithCalls("CfgCtrl 0xFF00, 1, " + std::to_string(c.value), &calls, {}, [&] { frames = MaxCatchUpFrames; });
    EXPECT_EQ(frames, c.frames) << c.value;
  }

  int32_t size = -1, smooth = -1, interval = -1, autoCall = -1;
  uint32_t keyWait = 0;
  std::vector<std::string> calls;
  const ScriptRunResult r = runWithCalls(R"(@16 = 44
CfgCtrl 0xFF00, 0x10, 2
CfgCtrl 0xFF00, 0x11, 0
CfgCtrl 0xFF00, 0x40, 5
CfgCtrl 0xFF00, 0x30, 0x10003
CfgCtrl 0xFF00, 0x12, 30
CfgCtrl 0xFF00, 0x12, 31, 41, 1, 0, 35, 45, 1, 0
CfgCtrl 0xFF00, 2, 3
CfgCtrl 0xFF00, 2, 8
CfgCtrl 0xFF00, 0x20, 50
CfgCtrl 0xFF00, 0x21, 100
CfgCtrl 0xFF00, 0x22, 1
CfgCtrl 0xFF00, 0x21, 0
CfgCtrl 0xFF00, 0x20, 250
CfgCtrl 0xFF00, 0x99, 1
)",
                                         &calls, {}, [&] {
                                           size = TextSizeMode;
                                           smooth = TextSmoothOff;
                                           interval = SkipPageInterval;
                                           autoCall = AutoCallSetting;
                                           keyWait = SeKeyWaitMask;
                                         });
  ASSERT_TRUE(r.started);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(smooth, 1);
  EXPECT_EQ(interval, 5);
  EXPECT_EQ(autoCall, 0x10003);
  EXPECT_EQ(r.reg(23), 0x10003);
  EXPECT_EQ(std::vector<int32_t>(r.registers.begin() + 15, r.registers.begin() + 23),
            (std::vector<int32_t>{31, 41, 1, 0, 35, 45, 1, 0}));
  EXPECT_EQ(keyWait & 3u, 3u);  // the message settings were applied
  EXPECT_EQ(r.reg(4), 3);       // kind 8 is no cursor kind: ignored
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.rfind("INPloadCursor(", 0) == 0; }),
            1);
  EXPECT_EQ(r.reg(1), 250);
  EXPECT_EQ(r.reg(2), 0);
  EXPECT_EQ(r.reg(3), 1);
  const std::vector<std::string> volumes = {
      "SNDsetBgmVolume(90,90)", "SNDsetSeVolume(100,100)", "SNDsetVoiceVolume(33,33)",
      "SNDsetSeVolume(0,0)",    "SNDsetBgmVolume(100,100)"};
  std::vector<std::string> seen;
  for (const std::string& c : calls)
    if (c.rfind("SNDset", 0) == 0) seen.push_back(c);
  EXPECT_EQ(seen, volumes);
}

// Hands the engine's waiting messages to the window, as the main loop does
// between turns, so that a display switch completes.
void pumpMessages() {
  HostMsg m;
  while (HOSTevents().poll(&m)) WINmainProc(MainWindow, m.message, m.wParam, m.lParam);
}

TEST(CfgCtrlCommand, ScreenModeFollowsTheDisplay) {
  struct Case {
    bool startFull;
    int value;
    bool full;     // the display after the command
    int32_t flag;  // FullScreenFlag after it
    int switches;
  } cases[] = {
      {false, 1, true, 1, 1}, {true, 1, true, 1, 0},  {true, 0, false, 0, 1},
      {false, 0, false, 0, 0}, {false, 2, false, 2, 0}, {true, 2, true, 2, 0},
  };
  for (const Case& c : cases) {
    bool full = false;
    int32_t flag = -1;
    std::vector<std::string> calls;
    // The script waits on, so the end of the main script does not quit.
    runWithCalls("CfgCtrl 0xFF00, 0, " + std::to_string(c.value) + "\nWait 1000\n", &calls,
                 [&] {
                   if (c.startFull) WINtoFullScreen();
                   pumpMessages();
                 },
                 [&] {
                   full = (DisplayDevice.flags & 4u) != 0;
                   flag = FullScreenFlag;
                 });
    SCOPED_TRACE(testing::Message() << c.startFull << " " << c.value);
    EXPECT_EQ(full, c.full);
    EXPECT_EQ(flag, c.flag);
    // Each switch puts the system cursor up while the display is rebuilt.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "INPloadCursor(null)"), c.switches);
  }
}

TEST(CfgCtrlCommand, FontReport) {
  const auto tables = [] {
    for (auto& row : FaceChoiceTable) std::fill(std::begin(row), std::end(row), -1);
    for (auto& row : FallbackChoiceTable) std::fill(std::begin(row), std::end(row), -1);
    ActiveTextSizeMode = 2;
    FaceChoiceTable[0][0] = 3;                 // slot 0 found its own face
    FaceChoiceTable[1][4] = 7;                 // slot 1 first usable at size 4 ...
    FallbackChoiceTable[1][4] = 1;             // ... through its second fallback,
    FontFallbacks[1][0] = 9;
    FontFallbacks[1][1] = 5;                   // slot 5
    FaceChoiceTable[1][6] = 7;
    FallbackChoiceTable[1][6] = 0;             // later sizes do not count
  };                                           // slot 2 has nothing
  std::vector<std::string> calls;
  const ScriptRunResult r = runWithCalls(R"(@500 = -7
@501 = -7
@502 = -7
CfgCtrl 0xFE00, 500, 16
CfgCtrl 0xFE00, 501, 15
CfgCtrl 0xFE00, 5000, 16
)",
                                         &calls, tables);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(static_cast<uint32_t>(r.reg(500)), 0x02FF0500u);
  EXPECT_EQ(r.reg(501), -7);
}

}  // namespace
