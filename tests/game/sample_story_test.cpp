// The sample story's pages on a copy of the sample, driven headless with
// scripted keys: a save on page 2 and its load bring page 2 back as it was
// (against a committed golden image), Backspace on page 3 loads the ring
// entry of page 2, and an option of page 3's choice taken in one run is
// typed in its own colour in the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/pictures.h"
#include "platform/host/audio.h"
#include "platform/host/host.h"
#include "platform/host/input_msgs.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "platform/sound/sound.h"
#include "scene/sound/music.h"
#include "script/vm/page_words.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

// Starts the story at once, with the title's registry and keep lists and the
// ring set up as the title does.
constexpr const char* kStart = R"(:main
ExtCall "_system", "keepsetup"
@23 = @23 | 0x10000
IQSaveCtrl 1
ExtJump "flashback", "flashback"
)";

// A copy of the sample without compiled scripts, with the start script.
void copySample(const TempDir& game) {
  fs::copy(fs::path(QARN_SOURCE_DIR) / "sample", game.path(), fs::copy_options::recursive);
  for (const auto& e : fs::directory_iterator(game.path() / "ScrBin"))
    if (e.path().extension() == ".zjx") fs::remove(e.path());
  TESTwriteSources(game.str(), {{"storystart.zjs", kStart}});
}

int page() { return CurrentPage < 0 ? -1 : CurrentPage & 0xFFFFFFF; }

// Host scancodes.
constexpr int Right = 79, Return = 40, Backspace = 42, KeyX = 27;

void key(int scancode, bool down) {
  INPtakeMessage(HOSTkeyMsg(scancode, HOSTscancodeVirtualKey(scancode), down, false, false));
}

// Runs the story for `frames` frames; `step` is told each frame and the
// page in force, and returns the key to hold for one frame (0: none).
ScriptRunResult runStory(const TempDir& game, int frames, const std::function<int(int frame, int page)>& step) {
  HOSTsetAudioBackend(AudioBackend::Null);
  ScriptRunOptions o;
  o.frames = frames;
  o.gameFolder = game.str();
  o.main = "storystart.zjs";
  o.afterStart = [] {
    // Sound on the null device, as the start-up makes it.
    DSLcreate(&HOSTvideo(), 0x800);
    SoundAvailable = 1;
    OGGstartup();
    InputLive.focused = true;
    INPsetCursorPos(10, 10);
  };
  int held = 0;
  o.afterFrame = [&](int f) {
    HOSTclock().sleepMs(16);
    if (held) key(held, false);
    held = step(f, page());
    if (held) key(held, true);
    InputLive.focused = true;
  };
  ScriptRunResult r = TESTrunScripts({}, o);
  HOSTsetAudioBackend(AudioBackend::Automatic);
  return r;
}

bool playing(int ch) {
  uint32_t status = 0;
  return DSLgetStatus(ch, &status) && (status & SoundStatePlaying);
}

const std::vector<uint32_t>& shown() { return TESTvideo().lastImage(); }

size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return SIZE_MAX;
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
  return n;
}

// An 800 x 600 PNG through the engine's own decoder (empty on failure).
std::vector<uint32_t> readPng(const std::string& path) {
  const std::string file = TESTreadHostFile(path);
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  std::vector<uint32_t> pixels(800 * 600);
  if (!PNGdecode(reinterpret_cast<uint8_t*>(pixels.data()), 4, 800 * 4, bytes, file.size(), 800, 600)) return {};
  return pixels;
}

// Pixels of a box that are far from a colour.
int farFrom(const std::vector<uint32_t>& p, int x0, int y0, int w, int h, uint32_t rgb) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const uint32_t v = p[static_cast<size_t>(y) * 800 + x];
      int d = 0;
      for (int sh : {0, 8, 16}) d += std::abs(static_cast<int>((v >> sh) & 0xFF) - static_cast<int>((rgb >> sh) & 0xFF));
      n += d > 60;
    }
  return n;
}

// Frames a page waits before its text counts as typed.
constexpr int kTyped = 40;

// Backspace on page 3 loads the ring entry before it: page 2 looks as it
// did, and its music, stopped meanwhile, plays again.
TEST(SampleStoryTest, BackspaceOnPageThreeReturnsToPageTwo) {
  TempDir game;
  copySample(game);
  std::vector<uint32_t> pageTwo, again;
  bool musicLinked = false, musicAgain = false;
  int since = 0, last = -1, pressedBack = -1, pagesAfterBack = 0;
  const ScriptRunResult r = runStory(game, 900, [&](int f, int p) {
    since = p == last ? since + 1 : 0;
    if (p != last && pressedBack >= 0) ++pagesAfterBack;
    last = p;
    if (since != kTyped) return 0;
    if (p == 2 && pressedBack < 0) {
      pageTwo = shown();
      return Return;
    }
    if (p == 2 && again.empty()) {
      again = shown();
      musicAgain = playing(SNDmusicChannel());
    }
    if (p == 1) return Return;
    if (p == 3 && pressedBack < 0) {
      // The page records its music; stopped here, the load plays it again.
      musicLinked = MusicLink.fileId != 0;
      SNDstopMusic(SNDmusicChannel());
      pressedBack = f;
      return Backspace;
    }
    return 0;
  });
  ASSERT_TRUE(r.started) << r.logText();
  ASSERT_GE(pressedBack, 0) << "page 3 never came\n" << r.logText();
  EXPECT_EQ(pagesAfterBack, 1) << "Backspace goes straight to page 2";
  ASSERT_FALSE(again.empty()) << r.logText();
  EXPECT_EQ(differing(pageTwo, again), 0u) << r.logText();
  EXPECT_TRUE(musicLinked);
  EXPECT_TRUE(musicAgain);
  EXPECT_STREQ(MusicState.path, "Sound\\bgm_title.ogg");
}

// Saves into slot 1 on page 2 with the keys, reads on to page 3, loads the
// slot there, and once page 2's text is typed again the screen equals the
// golden image (and the first showing of page 2).
TEST(SampleStoryTest, ASaveOnPageTwoLoadsBackFromPageThree) {
  TempDir game;
  copySample(game);
  // The keys from a page's typed frame on, as (frames after it, key).
  const std::vector<std::pair<int, int>> onTwo = {{0, KeyX}, {10, Return}, {30, KeyX}, {40, Return}};
  const std::vector<std::pair<int, int>> onThree = {{0, KeyX}, {10, Right}, {20, Return}};
  std::vector<uint32_t> pageTwo, saved, again;
  int32_t savedMonth = -1;
  int since = 0, last = -1, visitsOfTwo = 0;
  const ScriptRunResult r = runStory(game, 1200, [&](int, int p) {
    since = p == last ? since + 1 : 0;
    if (p != last && p == 2) ++visitsOfTwo;
    last = p;
    const int t = since - kTyped;
    if (p == 1 && t == 0) return Return;
    if (p == 2 && visitsOfTwo == 1) {
      if (t == 0) pageTwo = shown();
      if (t == 20) {
        saved = shown();
        savedMonth = RegisterFile[495];
      }
      for (const auto& [at, k] : onTwo)
        if (t == at) return k;
    }
    if (p == 2 && visitsOfTwo == 2 && t == 0) again = shown();
    if (p == 3 && visitsOfTwo == 1)
      for (const auto& [at, k] : onThree)
        if (t == at) return k;
    return 0;
  });
  ASSERT_TRUE(r.started) << r.logText();
  ASSERT_FALSE(saved.empty()) << r.logText();
  // The screen after the save: slot 1 has a time and a thumbnail of the page
  // drawn over its row's plain colour.
  EXPECT_GE(savedMonth, 1);
  EXPECT_LE(savedMonth, 12);
  EXPECT_GT(farFrom(saved, 145, 149, 120, 90, 0xE6DDF2), 2000);
  EXPECT_GT(farFrom(saved, 280, 198, 200, 16, 0xE6DDF2), 20);
  EXPECT_LT(farFrom(saved, 145, 261, 120, 90, 0xE6DDF2), 20) << "slot 2 stays empty";
  ASSERT_EQ(visitsOfTwo, 2) << r.logText();
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(differing(pageTwo, again), 0u);
  const std::string golden = (fs::path(QARN_SOURCE_DIR) / "tests/game/golden/sample_story_load.png").string();
  EXPECT_EQ(differing(readPng(golden), again), 0u);
}

// Pixels of a box whose blue exceeds their red by more than 50.
int bluish(const std::vector<uint32_t>& p, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const uint32_t v = p[static_cast<size_t>(y) * 800 + x];
      n += static_cast<int>(v & 0xFF) - static_cast<int>((v >> 16) & 0xFF) > 50;
    }
  return n;
}

// Two play-throughs over one folder: the first takes option 1 of page 3's
// choice with the pointer and a key; in the second that option is typed in
// the taken-before colour and the other is not.
TEST(SampleStoryTest, AnOptionTakenBeforeShowsInItsOwnColour) {
  TempDir game;
  copySample(game);
  struct Seen {
    std::vector<uint32_t> choice;
    int32_t chosen = -1;
  };
  const auto play = [&](Seen& seen) {
    int since = 0, last = -1;
    const ScriptRunResult r = runStory(game, 700, [&](int, int p) {
      since = p == last ? since + 1 : 0;
      last = p;
      const int t = since - kTyped;
      if ((p == 1 || p == 2) && t == 0) return Return;
      if (p != 3) return 0;
      if (t == 0) {
        seen.choice = shown();
        INPsetCursorPos(120, 504);
      }
      return t == 5 ? Return : 0;
    });
    seen.chosen = r.reg(487);
    return r.started;
  };
  Seen first, second;
  ASSERT_TRUE(play(first));
  ASSERT_FALSE(first.choice.empty());
  EXPECT_EQ(first.chosen, 0);
  ASSERT_TRUE(play(second));
  ASSERT_FALSE(second.choice.empty());
  // The options' text boxes, under the page's line.
  EXPECT_EQ(bluish(first.choice, 60, 492, 200, 20), 0);
  EXPECT_EQ(bluish(first.choice, 60, 532, 200, 20), 0);
  EXPECT_GT(bluish(second.choice, 60, 492, 200, 20), 10);
  EXPECT_EQ(bluish(second.choice, 60, 532, 200, 20), 0);
}

}  // namespace
