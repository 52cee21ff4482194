// Cursor files and the window's cursor: every image depth with its mask
// rules, the entry chosen, animated cursors' steps, a table of bad files,
// and what the headless window records as the cursor changes and animates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/input/cursor_file.h"
#include "support/cursor_writer.h"
#include "support/engine_fixture.h"

namespace {

// Pixels are 0xAARRGGBB: Clear is fully transparent, Black fully opaque.
constexpr uint32_t Clear = 0, Black = 0xFF000000u;

// A 4 x 2 image: pixel values 0-3 twice, the second row masked.
CurTImage sample(int bits) {
  CurTImage im;
  im.width = 4;
  im.height = 2;
  im.hotX = 3;
  im.hotY = 1;
  im.bits = bits;
  im.palette = {0x000000, 0x112233, 0x445566, 0x778899};
  // At 1, 4 and 8 bits the pixels are palette indices, otherwise colours; 0, used for the PNG
  // image, counts as colours.
  const bool indexed = bits && bits <= 8;
  const uint32_t colours[4] = {0x000000, 0x112233, 0x445566, 0x778899};
  // At 1 bit only the values 0 and 1 exist, so a row runs 0, 1, 0, 1 instead of 0 to 3.
  for (int y = 0; y < 2; ++y)
    for (uint32_t i = 0; i < 4; ++i) im.pixels.push_back(indexed ? (bits == 1 ? i & 1 : i) : colours[bits == 1 ? i & 1 : i]);
  im.mask = {0, 0, 0, 0, 1, 1, 1, 1};
  return im;
}

// For files that must parse. A failure is only recorded, and the caller then gets a cursor that
// may have no frames.
HostCursor parse(const std::vector<uint8_t>& file) {
  HostCursor c;
  EXPECT_EQ(INPparseCursor(file.data(), file.size(), &c), 1);
  return c;
}

TEST(CursorFileTest, EveryDepthWithItsMask) {
  // The palette and the direct colours agree, so one expected picture serves all three depths.
  for (int bits : {4, 8, 24}) {
    const HostCursor c = parse(CURTencode({sample(bits)}));
    ASSERT_EQ(c.frames.size(), 1u) << bits;
    const HostCursorFrame& f = c.frames[0];
    EXPECT_EQ(f.width, 4);
    EXPECT_EQ(f.height, 2);
    EXPECT_EQ(f.hotX, 3);
    EXPECT_EQ(f.hotY, 1);
    EXPECT_TRUE(c.steps.empty());
    // Unmasked: opaque colour. Masked: black shows clear, a colour would
    // invert and shows black.
    EXPECT_EQ(f.pixels, (std::vector<uint32_t>{0xFF000000u, 0xFF112233u, 0xFF445566u, 0xFF778899u, Clear, Black,
                                               Black, Black}))
        << bits;
  }
  const HostCursor mono = parse(CURTencode({sample(1)}));
  EXPECT_EQ(mono.frames[0].pixels,
            (std::vector<uint32_t>{0xFF000000u, 0xFF112233u, 0xFF000000u, 0xFF112233u, Clear, Black, Clear, Black}));
}

TEST(CursorFileTest, AlphaImagesKeepTheirAlpha) {
  CurTImage im = sample(32);
  // Both rows hold the same values although the second is masked: once an image has some alpha,
  // the mask no longer counts and the pixels come through unchanged.
  im.pixels = {0x80112233u, 0xFF445566u, 0, 0x01000000u, 0x80112233u, 0xFF445566u, 0, 0x01000000u};
  for (bool mask : {true, false}) {
    im.withMask = mask;
    EXPECT_EQ(parse(CURTencode({im})).frames[0].pixels, im.pixels) << mask;
  }
  // Without any alpha the mask decides, as for 24 bits.
  CurTImage old = sample(32);
  // sample(32) has zero in each alpha byte. Pixel 5 is a masked colour and turns black, pixel 4 is
  // masked black and turns clear.
  EXPECT_EQ(parse(CURTencode({old})).frames[0].pixels[5], Black);
  EXPECT_EQ(parse(CURTencode({old})).frames[0].pixels[4], Clear);
  CurTImage png = sample(0);
  png.pixels = im.pixels;
  EXPECT_EQ(parse(CURTencode({png})).frames[0].pixels, im.pixels);
}

TEST(CursorFileTest, TheEntryNearest32AndItsHotSpot) {
  // hot differs per entry, so the parsed hot spot tells which image was chosen.
  auto sized = [](int side, int hot) {
    CurTImage im;
    im.width = im.height = side;
    im.hotX = im.hotY = hot;
    im.pixels.assign(static_cast<size_t>(side) * side, 0xFF123456u);
    return im;
  };
  // Distances from 32 are 16, 16, 2 and 224, so the 30-pixel entry wins.
  EXPECT_EQ(parse(CURTencode({sized(16, 1), sized(48, 2), sized(30, 3), sized(256, 4)})).frames[0].hotX, 3);
  // The directory's width byte stores 256 as 0. Taken literally that would be 32 away, level with
  // 64; as 256 it is 224 away and loses.
  EXPECT_EQ(parse(CURTencode({sized(256, 4), sized(64, 5)})).frames[0].width, 64);
  // A hot spot outside the image is pulled onto its edge; an icon's is its centre.
  EXPECT_EQ(parse(CURTencode({sized(8, 200)})).frames[0].hotY, 7);
  const HostCursor icon = parse(CURTencode({sized(8, 1)}, 1));
  EXPECT_EQ(icon.frames[0].hotX, 4);
}

TEST(CursorFileTest, AnimatedCursorsStepBySequenceAndRate) {
  AniTSpec spec;
  spec.frames = {CURTencode({sample(24)}), CURTencode({sample(0)})};
  spec.sequence = {1, 0, 1};
  // Rates count sixtieths of a second: 6 gives 100 ms and 60 gives 1000 ms. 0 is timed as 1, about
  // 17 ms.
  spec.rates = {6, 0, 60};
  HostCursor c = parse(ANITencode(spec));
  ASSERT_EQ(c.frames.size(), 2u);
  ASSERT_EQ(c.steps.size(), 3u);
  EXPECT_EQ(c.steps[0].frame, 1);
  EXPECT_EQ(c.steps[0].durationMs, 100);
  EXPECT_EQ(c.steps[1].durationMs, 17);  // a zero rate still moves on
  EXPECT_EQ(c.steps[2].durationMs, 1000);
  // Without a sequence the frames play in file order, each for displayRate: 3 / 60 s = 50 ms.
  AniTSpec plain;
  plain.frames = spec.frames;
  plain.displayRate = 3;
  c = parse(ANITencode(plain));
  ASSERT_EQ(c.steps.size(), 2u);
  EXPECT_EQ(c.steps[1].frame, 1);
  EXPECT_EQ(c.steps[1].durationMs, 50);
}

// Overwrites bytes in a copy and leaves the length alone, so the patch must end inside the file.
std::vector<uint8_t> patched(std::vector<uint8_t> f, size_t at, std::vector<uint8_t> bytes) {
  std::memcpy(f.data() + at, bytes.data(), bytes.size());
  return f;
}

TEST(CursorFileTest, BadFilesAreRefused) {
  const std::vector<uint8_t> good = CURTencode({sample(8)});
  // The image starts at 22: its header, then the palette.
  CurTImage big;
  big.width = 257;
  big.height = 1;
  big.bits = 24;
  big.pixels.assign(257, 0);
  CurTImage badIndex = sample(4);
  // The palette is cut to 4 colours, so index 9 fits the 4-bit depth but points past the palette.
  badIndex.pixels[0] = 9;
  badIndex.colours = 4;
  AniTSpec ani;
  ani.frames = {good};
  const std::vector<uint8_t> goodAni = ANITencode(ani);
  AniTSpec many;
  for (int i = 0; i < 257; ++i) many.frames.push_back(CURTencode({sample(24)}));
  AniTSpec badSeq = ani;
  badSeq.sequence = {0, 1};
  AniTSpec shortRate = ani;
  shortRate.sequence = {0, 0, 0};
  shortRate.rates = {1, 2};
  AniTSpec missingFrames = ani;
  missingFrames.framesField = 2;
  AniTSpec rawFrames = ani;
  rawFrames.flags = 0;
  AniTSpec badFrame;
  badFrame.frames = {std::vector<uint8_t>(good.begin(), good.begin() + 40)};
  AniTSpec longSeq = ani;
  longSeq.sequence.assign(CursorMaxSteps + 1, 0);
  std::vector<uint8_t> noAnih = goodAni;
  // Bytes 0 to 11 are RIFF, its size and the form type, so the first chunk's name is at 12 and its
  // size at 16.
  std::memcpy(noAnih.data() + 12, "xxxx", 4);
  std::vector<uint8_t> longChunk = patched(goodAni, 16, {0xFF, 0xFF, 0, 0});
  std::vector<uint8_t> longRiff = patched(goodAni, 4, {0xFF, 0xFF, 0, 0});
  // In the single-image files, offset 2 is the type, 4 the count, 14 the image's size and 18 its
  // position. In the image header at 22, the stored height covers colour rows and mask rows, so it
  // has to be even; the colour count {0, 1, 1, 0} is 65792, far over the 256 an 8-bit image
  // allows.
  const struct Case {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"other content", std::vector<uint8_t>(200, 0x4F)},
      {"cut directory", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
      {"no entries", patched(good, 4, {0, 0})},
      {"type 3", patched(good, 2, {3, 0})},
      {"image past the end", patched(good, 18, {0xF0, 0xFF, 0, 0})},
      {"image longer than the file", patched(good, 14, {0xFF, 0xFF, 0, 0})},
      {"cut image", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"wider than 256", CURTencode({big})},
      {"odd stored height", patched(good, 22 + 8, {3, 0, 0, 0})},
      {"16 bits", patched(good, 22 + 14, {16, 0})},
      {"compressed", patched(good, 22 + 16, {1, 0, 0, 0})},
      {"more colours than the depth", patched(good, 22 + 32, {0, 1, 1, 0})},
      {"index past the colours", CURTencode({badIndex})},
      {"257 frames", ANITencode(many)},
      {"sequence past the frames", ANITencode(badSeq)},
      {"more steps than any cursor needs", ANITencode(longSeq)},
      {"rates shorter than the steps", ANITencode(shortRate)},
      {"fewer icons than frames", ANITencode(missingFrames)},
      {"raw frames", ANITencode(rawFrames)},
      {"a bad frame", ANITencode(badFrame)},
      {"no anih", noAnih},
      {"chunk past the end", longChunk},
      {"RIFF past the end", longRiff},
  };
  for (const Case& c : cases) {
    HostCursor out;
    // Three frames stand in the output beforehand, so a refused file that replaced them would
    // show.
    out.frames.resize(3);
    EXPECT_EQ(INPparseCursor(c.file.data(), c.file.size(), &out), 0) << c.what;
    EXPECT_EQ(out.frames.size(), 3u) << c.what;  // untouched
  }
  HostCursor out;
  // The unpatched animation parses, so the refusals of its patched copies come from the changes.
  EXPECT_EQ(INPparseCursor(goodAni.data(), goodAni.size(), &out), 1);
  EXPECT_EQ(INPreadCursorFile("no such.cur", &out), 0);
}

class VideoCursorTest : public EngineTest {};

TEST_F(VideoCursorTest, OnlyChangesReachTheWindowAndFramesFollowTheClock) {
  HeadlessVideo& v = TESTvideo();
  AniTSpec spec;
  CurTImage a = sample(24), b = sample(24);
  // Two pixels wide, so the hot spot 3,1 from sample is pulled to 1,1.
  b.width = 2;
  b.pixels.resize(4);
  b.mask.resize(4);
  spec.frames = {CURTencode({a}), CURTencode({b})};
  spec.displayRate = 6;  // 100 ms
  HostCursor c = parse(ANITencode(spec));
  const uint32_t handle = v.loadCursor(c);
  EXPECT_GE(handle, 2u);
  v.setCursor(0);
  v.setCursor(handle);
  v.setCursor(handle);
  // The first tick sets the starting time, so frame 1 is due at 1100 and not yet at 1099. At 1450
  // four steps of 100 ms have passed, which in a cycle of two is frame 0 again; only that final
  // state is recorded.
  v.tickCursor(1000);
  v.tickCursor(1099);
  v.tickCursor(1100);
  v.tickCursor(1450);  // 3.5 steps later: whole cycles pass unseen
  v.setCursor(Video::VideoArrowCursor);
  v.setCursor(0);
  // Setting the same handle twice adds one entry: the list holds changes, not calls.
  EXPECT_EQ(v.cursorChanges_, (std::vector<std::string>{"none", "frame 0 4x2 hot 3,1", "frame 1 2x2 hot 1,1",
                                                        "frame 0 4x2 hot 3,1", "arrow", "none"}));
  // A new load replaces the old cursor: its handle now shows nothing.
  v.setCursor(handle);
  const uint32_t next = v.loadCursor(parse(CURTencode({b})));
  EXPECT_NE(next, handle);
  v.setCursor(handle);
  v.setCursor(next);
  // Only the tail is compared, as the list still holds the earlier entries.
  EXPECT_EQ(std::vector<std::string>(v.cursorChanges_.end() - 3, v.cursorChanges_.end()),
            (std::vector<std::string>{"frame 0 4x2 hot 3,1", "none", "frame 0 2x2 hot 1,1"}));
}

}  // namespace
