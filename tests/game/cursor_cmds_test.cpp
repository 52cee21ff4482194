// The mouse and cursor commands through scripts, with cursor files written
// by the tests: which file a name finds, what the window shows (recorded by
// the headless window), the picture cursor, the pointer and its clip, and a
// display switch that loads the cursor again by its name.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/window.h"
#include "game/adventure/cursor.h"
#include "game/adventure/globaldata.h"
#include "platform/display/display.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "platform/input/message_keys.h"
#include "script/vm/vm.h"
#include "shared/play_mode.h"
#include "support/cursor_writer.h"
#include "support/engine_fixture.h"
#include "support/picture_writer.h"
#include "support/script_harness.h"

namespace {

std::string bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A w x h cursor of one colour with its hot spot at (1, 2).
std::string curFile(int w, int h) {
  CurTImage im;
  im.width = w;
  im.height = h;
  im.hotX = 1;
  im.hotY = 2;
  im.pixels.assign(static_cast<size_t>(w) * h, 0xFF204060u);
  return bytes(CURTencode({im}));
}

std::string aniFile() {
  AniTSpec a;
  for (const std::string& f : {curFile(4, 4), curFile(6, 6)}) a.frames.emplace_back(f.begin(), f.end());
  return bytes(ANITencode(a));
}

struct CursorRun {
  ScriptRunResult result;
  std::vector<std::string> changes;  // the window's cursor changes
  std::string name;                  // CursorName after the run
  int32_t loaded = 0;                // CursorMode[0]
};

// `replay`: the main task re-displays a page; a replayed wait does not
// wait, so the script just runs out.
CursorRun run(const std::string& body, ScriptSources files, bool flag11, int frames = 1,
              const std::function<void()>& before = nullptr, const std::function<void(int)>& after = nullptr,
              bool replay = false) {
  files["_system.zjs"] = ":main\n" + body + (replay ? "\n" : "\n:idle\nWait 1000\nJump \"idle\"\n");
  ScriptRunOptions o;
  o.frames = frames;
  CursorRun out;
  o.afterStart = [&] {
    if (flag11) SAVsetGlobalFlag(11); else SAVclearGlobalFlag(11);
    TESTvideo().cursorChanges_.clear();
    if (replay) {
      PlayModeFlags |= 2;
      ReplayTask = MainTaskId;
    }
    if (before) before();
  };
  o.afterFrame = [&](int f) {
    if (after) after(f);
    if (f == frames - 1) {
      out.changes = TESTvideo().cursorChanges_;
      out.name = CursorName;
      out.loaded = CursorMode[0];
    }
  };
  out.result = TESTrunScripts(files, o);
  PlayModeFlags &= ~2u;
  ReplayTask = -1;
  EXPECT_TRUE(out.result.started) << out.result.logText();
  return out;
}

TEST(CursorCommandsTest, TheFileANameFinds) {
  const std::string cur = curFile(8, 8), ani = aniFile(), junk(64, 'x');
  struct Case {
    const char* what;
    bool flag11;
    ScriptSources files;
    const char* name;
    const char* wantName;
    bool loads;
  } cases[] = {
      {"animated first", true, {{"Cursor/hand.ani", ani}, {"Cursor/hand.cur", cur}, {"Cursor/hand.ovl", cur}}, "hand",
       "Cursor\\hand.ANI", true},
      {"then the cursor", true, {{"Cursor/hand.cur", cur}, {"Cursor/hand.ovl", cur}}, "hand", "Cursor\\hand.CUR", true},
      {"any case, beside the program", true, {{"./HAND.Cur", cur}}, "Hand.xyz", "Hand.CUR", true},
      {"each extension in both folders before the next", true, {{"./hand.cur", cur}, {"Cursor/hand.ani", ani}}, "hand",
       "Cursor\\hand.ANI", true},
      {"an overlay file is no cursor", true, {{"Cursor/hand.ovl", junk}}, "hand", "hand.OVL", false},
      {"flag clear: overlays only", false, {{"Cursor/hand.ani", ani}, {"Cursor/hand.cur", cur}}, "hand", "hand.OVL",
       false},
      {"flag clear: an overlay file holding a cursor", false, {{"Cursor/hand.ovl", cur}}, "hand", "Cursor\\hand.OVL",
       true},
      {"missing", true, {}, "hand", "hand.OVL", false},
      {"a bad cursor file", true, {{"Cursor/hand.cur", cur.substr(0, 30)}}, "hand", "hand.CUR", false},
      {"the system arrow", true, {}, "_ARROW_", "_arrow_", true},
  };
  for (const Case& c : cases) {
    const CursorRun r = run(std::string("Mouse 1, \"") + c.name + "\"", c.files, c.flag11);
    EXPECT_EQ(r.name, c.wantName) << c.what;
    EXPECT_EQ(r.loaded != 0, c.loads) << c.what;
    const std::string shown = r.changes.empty() ? "" : r.changes.back();
    if (std::string(c.name) == "_ARROW_") EXPECT_EQ(shown, "arrow") << c.what;
    else if (c.loads) EXPECT_EQ(shown.rfind("frame 0 ", 0), 0u) << c.what << ": " << shown;
    else EXPECT_TRUE(shown.empty() || shown == "none") << c.what << ": " << shown;
  }
}

TEST(CursorCommandsTest, SamePathIsNotLoadedAgainAndLongPaths) {
  const std::string cur = curFile(8, 8);
  CursorRun r = run("Mouse 1, \"hand\"\nMouse 1, \"HAND\"\n", {{"Cursor/hand.cur", cur}}, true);
  // One load: a second would have made a new cursor and shown it anew.
  EXPECT_EQ(r.changes, (std::vector<std::string>{"frame 0 8x8 hot 1,2"}));
  // A path over 31 bytes keeps the name with its extension; one that does
  // not fit either fails as a missing file, with a debug-log line.
  const std::string name22(22, 'n'), name40(40, 'm');
  r = run("Mouse 1, \"" + name22 + "\"", {{"Cursor/" + name22 + ".cur", cur}}, true);
  EXPECT_EQ(r.name, name22 + ".CUR");
  EXPECT_NE(r.loaded, 0);
  r = run("Mouse 1, \"" + name40 + "\"", {{"Cursor/" + name40 + ".cur", cur}}, true);
  EXPECT_EQ(r.loaded, 0);
  EXPECT_EQ(r.name, "");
  bool logged = false;
  for (const std::string& l : r.result.log) logged = logged || l.find(name40) != std::string::npos;
  EXPECT_TRUE(logged) << r.result.logText();
}

TEST(CursorCommandsTest, ShowWordsAndHideStates) {
  const ScriptSources files{{"Cursor/hand.cur", curFile(8, 8)}};
  // The hide state hides the game cursor unless it is forced.
  CursorRun r = run("Mouse 1, \"hand\"\nMouse 0xFF\nMouse -0xFF\nMouse 0\nMouse 1", files, true, 1,
              [] { CurHideState = 1; });
  EXPECT_EQ(r.changes, (std::vector<std::string>{"none", "frame 0 8x8 hot 1,2", "none"}));
  r = run("Mouse 1, \"hand\"\nMouse 0\nMouse 1\nMouseReset", files, true, 1, [] { CurHideState = 0; });
  EXPECT_EQ(r.changes, (std::vector<std::string>{"frame 0 8x8 hot 1,2", "none", "frame 0 8x8 hot 1,2", "none"}));
  EXPECT_EQ(r.loaded, 0);
  EXPECT_EQ(r.name, "");
  EXPECT_EQ(CursorMode[1], 0);
}

TEST(CursorCommandsTest, MouseResetRunsDuringAReDisplay) {
  const ScriptSources files{{"Cursor/hand.cur", curFile(8, 8)}};
  const CursorRun r = run(
      "MouseReset\nMouse 1, \"hand\"", files, true, 1,
      [] {
        CursorMode[1] = 5;
        std::strcpy(CursorName, "old.CUR");
      },
      nullptr, true);
  EXPECT_EQ(r.name, "");
  EXPECT_EQ(r.loaded, 0);
  EXPECT_EQ(CursorMode[1], 0);
}

TEST(CursorCommandsTest, AnimatedCursorStepsOnTheEngineClock) {
  AniTSpec a;
  a.displayRate = 3;  // 50 ms
  for (const std::string& f : {curFile(4, 4), curFile(6, 6)}) a.frames.emplace_back(f.begin(), f.end());
  const CursorRun r = run("Mouse 1, \"busy\"", {{"Cursor/busy.ani", bytes(ANITencode(a))}}, true, 8, nullptr,
                    [](int) { HOSTclock().advance(16); });
  ASSERT_GE(r.changes.size(), 3u);
  EXPECT_EQ(r.changes[0], "frame 0 4x4 hot 1,2");
  EXPECT_EQ(r.changes[1], "frame 1 6x6 hot 1,2");
  EXPECT_EQ(r.changes[2], "frame 0 4x4 hot 1,2");
}

TEST(CursorCommandsTest, ADisplaySwitchLoadsTheCursorAgainByItsName) {
  const std::string name(20, 'c');  // "Cursor\" + 20 + ".CUR": 31 bytes
  const ScriptSources files{{"Cursor/" + name + ".cur", curFile(8, 8)}};
  std::string before, afterName;
  int32_t handleBefore = 0, handleAfter = 0;
  std::vector<std::string> changes;
  const CursorRun r = run("Mouse 1, \"" + name + "\"", files, true, 1, nullptr, [&](int) {
    before = CursorName;
    handleBefore = CursorMode[0];
    TESTvideo().cursorChanges_.clear();
    WINrestoreDisplay();
    INPupdateCursor(0);
    afterName = CursorName;
    handleAfter = CursorMode[0];
    changes = TESTvideo().cursorChanges_;
  });
  EXPECT_EQ(before, "Cursor\\" + name + ".CUR");
  EXPECT_EQ(afterName, before);
  EXPECT_NE(handleAfter, 0);
  EXPECT_NE(handleAfter, handleBefore);  // made again from the file
  EXPECT_EQ(changes, (std::vector<std::string>{"none", "frame 0 8x8 hot 1,2"}));
}

TEST(CursorCommandsTest, PictureCursorDrawnByTheComposition) {
  // An 8 x 8 picture: a 4 x 4 arrow (red) and a wait icon (blue) side by side.
  std::vector<uint32_t> px(8 * 4, 0xFF0000FFu);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) px[static_cast<size_t>(y) * 8 + x] = 0xFFFF0000u;
  const ScriptSources files{{"Graph/mycur.png", bytes(PNGTfromPixels(8, 4, px))}};
  bool loaded = false;
  const CursorRun r = run(
      "CurCtrl 0, 0x101, \"mycur\"\n"
      "CurCtrl 0, 0x103, 1, 0, 0, 0, 4, 4, 0, 0, 0, 0\n"
      "CurCtrl 0, 0x103, 8, 0, 4, 0, 4, 4, 0, 0, 0, 0\n"   // kind 8: nothing
      "CurCtrl 0, 0x103, 1, 16, 4, 0, 4, 4, 0, 0, 0, 0\n"  // frame 16: nothing
      "CurCtrl 0, 0x203, 0, 1\nCurCtrl 0, 0x203, 17, 1\nCurCtrl 0, 0x999, 1\n"
      "Mouse 1, \"missing\"",  // no cursor file: the picture cursor shows
      files, true, 2, [] { INPsetCursorPos(100, 50); },
      [&loaded](int) { loaded = DXGLisValid(998) && DXGLisValid(999); });
  EXPECT_TRUE(loaded);
  EXPECT_EQ(PictureCursor[1][0].width, 4);
  EXPECT_EQ(PictureCursor[1][1].width, 0);
  EXPECT_EQ(CursorKindTable[0], 1);
  EXPECT_EQ(r.loaded, 0);
  const std::vector<uint32_t>& shown = TESTvideo().lastImage();
  EXPECT_EQ(shown[50 * 800 + 100] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(shown[53 * 800 + 103] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_NE(shown[50 * 800 + 104] & 0xFFFFFFu, 0x0000FFu);  // only the arrow's frame
}

TEST(CursorCommandsTest, PointerMovesAndClips) {
  // A refused warp still moves the engine's pointer.
  int32_t seenX = 0, seenY = 0;
  CursorRun r = run("MPos 300, 200", {}, true, 2, [] { TESTvideo().refuseWarp_ = true; }, [&](int f) {
    if (f == 1) {
      seenX = InputState.mouseX;
      seenY = InputState.mouseY;
    }
  });
  EXPECT_EQ(InputLive.pointerX, 300);
  EXPECT_EQ(seenX, 300);
  EXPECT_EQ(seenY, 200);
  EXPECT_NE(TESTvideo().mouseX_, 300);
  // In a window the clip changes nothing; in full screen it clips and centres.
  r = run("MClip 100, 40, 200, 50", {}, true, 1, [] { INPsetCursorPos(1, 2); });
  EXPECT_EQ(InputState.clipMode, 0);
  EXPECT_EQ(InputLive.pointerX, 1);
  r = run("MClip 100, 40, 200, 50", {}, true, 1, [] { DisplayDevice.flags |= 4u; });
  EXPECT_EQ(InputState.clipMode, 1);
  EXPECT_EQ(InputState.clipRect.left, 100);
  EXPECT_EQ(InputState.clipRect.height, 50);
  EXPECT_EQ(InputLive.pointerX, 200);
  EXPECT_EQ(InputLive.pointerY, 48);
}

}  // namespace
