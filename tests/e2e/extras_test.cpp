// The extras gallery, run headless from its entry label on a copy of the
// sample: every page stepped to by keys and by the cell buttons, each
// page's effect changing the test card, the mosaic page against its golden,
// and the way back to the caller with everything the gallery made undone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "compositor/table_store.h"
#include "game/adventure/cell_buttons.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "script/vm/cells.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/picture_writer.h"
#include "support/sample_copy.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int Pages = 19, MosaicPage = 13;
constexpr int PageRegister = 1250, BackMarker = 1398;
// SDL scancodes.
constexpr int ScRight = 79, ScLeft = 80, ScX = 27;
// The card's frame on the screen, and the three buttons' centres.
constexpr int CardL = 234, CardT = 144, CardR = 566, CardB = 396;
constexpr int PrevX = 240, NextX = 400, BackX = 560, ButtonsY = 564;

// The caller: the face the boot sets up (ＭＳ ゴシック in Shift-JIS), the
// gallery by its entry label, then a mark that it returned.
const char* const StartScript =
    ":main\nFontCtrl 0, 273, 0, 1\nFontCtrl 0, 274, 0, \"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E\"\n"
    "ExtCall \"extras\", \"extras\"\n@1398 = 1\n:idle\nWait 1\nJump \"idle\"\n";

struct GalleryRun {
  ScriptRunResult result;
  std::vector<int32_t> page;                  // the page after each frame
  std::vector<std::vector<uint32_t>> shots;   // the presented card frame after each frame
  bool cellsLeft = false, buttonsLeft = false, tablesLeft = false;
};

constexpr int FrameW = CardR - CardL;
uint32_t shownAt(const std::vector<uint32_t>& frame, int x, int y) {
  return frame.at(static_cast<size_t>(y - CardT) * FrameW + static_cast<size_t>(x - CardL));
}

std::vector<uint32_t> cardFrame() {
  const std::vector<uint32_t>& img = TESTvideo().lastImage();
  std::vector<uint32_t> out;
  if (img.size() != 800u * 600u) return out;
  for (int y = CardT; y < CardB; ++y)
    for (int x = CardL; x < CardR; ++x) out.push_back(img[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF);
  return out;
}

// Runs the gallery for `frames` frames with `input` after each frame (acting
// on the next one).
GalleryRun runGallery(int frames, const std::function<void(int)>& input) {
  TempDir game;
  SAMPLEcopy(game);
  GalleryRun out;
  ScriptRunOptions o;
  o.frames = frames;
  o.gameFolder = game.str();
  o.main = "xstart.zjs";
  o.afterStart = [] {
    InputLive.focused = true;
    InputLive.mouseDown = 0;
    INPsetCursorPos(20, 20);
  };
  o.afterFrame = [&](int f) {
    out.page.push_back(RegisterFile[PageRegister]);
    out.shots.push_back(cardFrame());
    if (f == frames - 1) {
      for (int c = 900; c <= 913; ++c) out.cellsLeft |= CELLget(c) != nullptr;
      for (int b = 24; b <= 26; ++b) out.buttonsLeft |= CellButtonTable[b].hitCell != -1;
      for (int s = 10; s <= 16; ++s) out.tablesLeft |= TBLslot(s)->block != nullptr;
    }
    InputLive.focused = true;
    input(f);
  };
  out.result = TESTrunScripts({{"xstart.zjs", StartScript}}, o);
  return out;
}

// The left button down after frame `at`, up two frames later.
void clickAt(int f, int at, int x, int y) {
  if (f == at - 2) INPsetCursorPos(x, y);
  if (f == at) InputLive.mouseDown = 1;
  if (f == at + 2) InputLive.mouseDown = 0;
}

// The frames at which the page changed, and the pages so reached.
std::vector<int32_t> pagesReached(const GalleryRun& run) {
  std::vector<int32_t> seen;
  for (int32_t p : run.page)
    if (seen.empty() || seen.back() != p) seen.push_back(p);
  return seen;
}

void expectLeftClean(const GalleryRun& run) {
  EXPECT_EQ(run.result.reg(BackMarker), 1) << "the gallery returned to its caller";
  EXPECT_FALSE(run.cellsLeft) << "cells 900-913 erased";
  EXPECT_FALSE(run.buttonsLeft) << "cell buttons 24-26 cleared";
  EXPECT_FALSE(run.tablesLeft) << "effect-table slots 10-16 freed";
  EXPECT_EQ(run.result.reg(90) & 0x7000000, 0) << "the buttons' enabled bits cleared";
}

constexpr int KeyStep = 8;  // frames per page when stepping by keys

TEST(ExtrasTest, RightStepsThroughEveryPageEachChangingTheCardAndTheLastReturns) {
  const int frames = KeyStep * (Pages + 1) + 10;
  GalleryRun run = runGallery(frames, [](int f) {
    if (f >= KeyStep && f / KeyStep <= Pages) SAMPLEtapAt(f, f / KeyStep * KeyStep, ScRight);
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  // The harness starts no sound streams, so the Ogg effects are not found;
  // anything else logged is the gallery's fault.
  for (const std::string& entry : run.result.log)
    EXPECT_EQ(entry.rfind("Sound Load Error:", 0), 0u) << "the gallery compiles and runs without a message: " << entry;

  std::vector<int32_t> want;
  for (int p = 0; p < Pages; ++p) want.push_back(p);
  std::vector<int32_t> seen = pagesReached(run);
  ASSERT_GE(seen.size(), static_cast<size_t>(Pages));
  seen.resize(Pages);
  want.resize(Pages);
  EXPECT_EQ(seen, want) << "pages 0-18 in order, one per Right";

  // Each page's card frame, a few frames after it opened, differs from the
  // plain card's on page 0.
  const std::vector<uint32_t>& plain = run.shots[KeyStep - 1];
  ASSERT_FALSE(plain.empty());
  for (int p = 1; p < Pages; ++p) {
    const std::vector<uint32_t>& shot = run.shots[static_cast<size_t>(KeyStep * (p + 1) - 1)];
    ASSERT_EQ(run.page[static_cast<size_t>(KeyStep * (p + 1) - 1)], p);
    size_t differ = 0;
    for (size_t i = 0; i < shot.size(); ++i) differ += shot[i] != plain[i];
    EXPECT_GT(differ, 500u) << "page " << p << " changes the card";
  }

  // The tables came from their files: the palette's 256 entries, the star's
  // 9 rows and the copies' 7; the palette page shows the white bar's green
  // (0xC0) through entry 192 of the file.
  EXPECT_EQ(run.result.reg(1260), 256);
  EXPECT_EQ(run.result.reg(1261), 9);
  EXPECT_EQ(run.result.reg(1262), 7);
  const std::string pal = TESTsampleFile("Graph/extras.pal");
  ASSERT_EQ(pal.size(), 1024u);
  uint32_t entry = 0;
  for (int b = 3; b >= 0; --b) entry = entry << 8 | static_cast<uint8_t>(pal[4 * 192 + static_cast<size_t>(b)]);
  EXPECT_EQ(shownAt(run.shots[static_cast<size_t>(KeyStep * 13 - 1)], 250, 170), entry & 0xFFFFFF);
  expectLeftClean(run);
}

TEST(ExtrasTest, CellButtonsAndLeftStepBothWaysAndBackOrCancelReturns) {
  // 次へ twice, 前へ, then Left twice (the second stays on page 0), then the
  // way out: 戻る, or the cancel key.
  for (bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "back button" : "cancel key");
    GalleryRun run = runGallery(80, [&](int f) {
      clickAt(f, 10, NextX, ButtonsY);
      clickAt(f, 20, NextX, ButtonsY);
      clickAt(f, 30, PrevX, ButtonsY);
      SAMPLEtapAt(f, 40, ScLeft);
      SAMPLEtapAt(f, 48, ScLeft);
      if (byButton) clickAt(f, 60, BackX, ButtonsY);
      else SAMPLEtapAt(f, 60, ScX);
    });
    ASSERT_TRUE(run.result.started) << run.result.logText();
    EXPECT_EQ(pagesReached(run), (std::vector<int32_t>{0, 1, 2, 1, 0}));
    EXPECT_EQ(run.page[55], 0) << "Left on the first page stays there";
    expectLeftClean(run);
  }
}

// The mosaic page's card against its golden: 16-pixel tiles, each the card's
// colour at the tile's centre. The golden is the whole screen, compared
// over the card's frame, which holds no text.
TEST(ExtrasTest, MosaicPageMatchesItsGolden) {
  const int at = KeyStep * (MosaicPage + 1) - 1;
  GalleryRun run = runGallery(at + 1, [](int f) {
    if (f >= KeyStep) SAMPLEtapAt(f, f / KeyStep * KeyStep, ScRight);
  });
  ASSERT_TRUE(run.result.started) << run.result.logText();
  ASSERT_EQ(run.page.back(), MosaicPage);
  const std::vector<uint32_t> screen = TESTvideo().lastImage();
  ASSERT_EQ(screen.size(), 800u * 600u);
  const fs::path golden = fs::path(QARN_SOURCE_DIR) / "tests/e2e/golden/extras_mosaic.png";
  if (std::getenv("QARN_UPDATE_GOLDENS")) {
    std::vector<uint32_t> opaque = screen;
    for (uint32_t& p : opaque) p |= 0xFF000000u;
    const std::vector<uint8_t> png = PNGTfromPixels(800, 600, opaque);
    std::ofstream(golden, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                  static_cast<std::streamsize>(png.size()));
  }
  int w = 0, h = 0;
  const std::vector<uint32_t> want = PNGTreadFile(golden.string(), &w, &h);
  ASSERT_EQ(want.size(), 800u * 600u) << golden;
  size_t differ = 0;
  for (int y = CardT; y < CardB; ++y)
    for (int x = CardL; x < CardR; ++x) {
      const size_t i = static_cast<size_t>(y) * 800 + x;
      differ += (screen[i] & 0xFFFFFF) != (want[i] & 0xFFFFFF);
    }
  EXPECT_EQ(differ, 0u) << "pixels of the card's frame that differ from the golden";
  // Flat tiles: every pixel of a tile equals its top-left one.
  size_t rough = 0;
  for (int y = 150; y < 390; ++y)
    for (int x = 240; x < 560; ++x) {
      const int tx = 240 + (x - 240) / 16 * 16, ty = 150 + (y - 150) / 16 * 16;
      rough += screen[static_cast<size_t>(y) * 800 + x] != screen[static_cast<size_t>(ty) * 800 + tx];
    }
  EXPECT_EQ(rough, 0u) << "pixels that differ from their tile";
}

}  // namespace
