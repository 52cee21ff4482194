// The font layer over a private configuration of four installed families:
// which faces it lists and under which names, the metrics it reports and
// the glyphs it renders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/fonts.h"
#include "shared/cp932.h"

namespace {

// The tests point the font layer at a private set of families, list its faces, and open fonts by
// the file and face index found in that list to check their metrics and glyph bitmaps. The chosen
// set is state shared by the whole font layer, so the fixture selects it before each test and goes
// back to the system fonts afterwards. The name and code point tests at the end do without the
// fixture because they convert text only. This helper turns the listed names from the engine
// encoding into UTF-8 so they can be compared with literals.
std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const HostFontFace& f : HOSTenumFonts()) out.push_back(HOSTtoUtf8(f.name));
  return out;
}

class FontLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A machine without these families skips the tests instead of failing them. TearDown still
    // runs after a skip.
    if (!HOSTfontsUsePrivate({"IPAGothic", "IPAPGothic", "VL Gothic", "VL PGothic"}))
      GTEST_SKIP() << "fonts-ipafont-gothic and fonts-vlgothic are needed";
  }
  void TearDown() override { HOSTfontsUseSystem(); }
};

TEST_F(FontLayerTest, ListsTheFixedFacesInOrderThenTheWindowsNames) {
  // IPAPGothic and VL PGothic are configured but not listed. The two fixed families appear under a
  // Latin and a Japanese name each, which makes four entries before the seven aliases.
  EXPECT_EQ(names(), (std::vector<std::string>{"IPAGothic", "IPAゴシック", "VL Gothic", "VL ゴシック", "ＭＳ ゴシック",
                                               "ＭＳ 明朝", "ＭＳ Ｐゴシック", "MS UI Gothic", "MS Gothic", "MS Mincho",
                                               "MS PGothic"}));
  // Every alias names the first face of the default chain.
  const std::vector<HostFontFace> list = HOSTenumFonts();
  ASSERT_FALSE(list.empty());
  for (size_t i = 4; i < list.size(); ++i) EXPECT_EQ(list[i].file, list.front().file) << i;
}

TEST_F(FontLayerTest, WithoutTheFirstChoiceTheAliasesFollowTheChain) {
  // This replaces the set chosen by the fixture. Only VL Gothic is a fixed family here, so two
  // names and seven aliases remain.
  ASSERT_TRUE(HOSTfontsUsePrivate({"VL Gothic", "IPAPGothic"}));
  const std::vector<HostFontFace> list = HOSTenumFonts();
  ASSERT_EQ(names().front(), "VL Gothic");
  EXPECT_EQ(list.back().file, list.front().file);
  EXPECT_EQ(names().size(), 2u + 7u);
}

TEST_F(FontLayerTest, MetricsFollowTheCellHeightAndTheAverageWidth) {
  const HostFontFace ipa = HOSTenumFonts().front();
  for (int h : {8, 16, 33}) {
    for (int w : {4, 8, 15}) {
      HostFont* f = HOSTcreateFont(ipa.file.c_str(), ipa.faceIndex, h, w, 400, false, 0);
      ASSERT_NE(f, nullptr);
      HostTextMetrics m{};
      ASSERT_TRUE(HOSTgetTextMetrics(f, &m));
      EXPECT_EQ(m.height, h);
      EXPECT_GT(m.ascent, 0);
      EXPECT_LE(m.ascent, h);
      // A fixed face: the widest character is two average widths.
      EXPECT_EQ(m.maxCharWidth, 2 * w) << h << "x" << w;
      // Weight 700 makes the widest character one pixel wider: 17 instead of 16 for an average
      // width of 8.
      HostFont* bold = HOSTcreateFont(ipa.file.c_str(), ipa.faceIndex, h, w, 700, false, 0);
      ASSERT_TRUE(HOSTgetTextMetrics(bold, &m));
      EXPECT_EQ(m.maxCharWidth, 2 * w + 1);
      HOSTdeleteFont(bold);
      HOSTdeleteFont(f);
    }
  }
  EXPECT_EQ(HOSTcreateFont(ipa.file.c_str(), ipa.faceIndex, 0, 8, 400, false, 0), nullptr);
  EXPECT_EQ(HOSTcreateFont("/nonexistent.ttf", 0, 16, 8, 400, false, 0), nullptr);
}

TEST_F(FontLayerTest, GlyphsAreOneBitAndCachedPerCodePoint) {
  const HostFontFace ipa = HOSTenumFonts().front();
  HostFont* f = HOSTcreateFont(ipa.file.c_str(), ipa.faceIndex, 16, 8, 400, false, 0);
  ASSERT_NE(f, nullptr);
  const HostGlyph* a = HOSTfontGlyph(f, HOSTcp932CodePoint(0x95, 0x5C));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->advance, 16);
  int ink = 0;
  // Rows are pitch bytes apart, and the leftmost pixel is the highest bit: x = 10 is read from
  // byte 1, shifted right by 5.
  for (int y = 0; y < a->rows; ++y)
    for (int x = 0; x < a->width; ++x) ink += (a->bits[y * a->pitch + x / 8] >> (7 - x % 8)) & 1;
  EXPECT_GT(ink, 10);
  // Comparing pointers, not contents, shows that the second request rendered nothing new.
  EXPECT_EQ(HOSTfontGlyph(f, HOSTcp932CodePoint(0x95, 0x5C)), a);
  EXPECT_NE(HOSTfontGlyph(f, HostNoCodePoint), nullptr);  // the missing glyph
  HOSTdeleteFont(f);
}

TEST(FontNameTest, NamesAreKeptInTheEngineEncodingCutBetweenCharacters) {
  char out[32];
  ASSERT_TRUE(HOSTengineFaceName("IPAゴシック", out));
  EXPECT_STREQ(out, "IPA\x83\x53\x83\x56\x83\x62\x83\x4E");
  // Twenty full-width characters are 40 bytes: fifteen whole ones fit in 31.
  ASSERT_TRUE(HOSTengineFaceName("あいうえおかきくけこさしすせそたちつてと", out));
  // A 31st byte could only be the lead byte of the sixteenth character, so it is left out.
  EXPECT_EQ(std::strlen(out), 30u);
  EXPECT_EQ(HOSTtoUtf8(out), "あいうえおかきくけこさしすせそ");
  EXPECT_FALSE(HOSTengineFaceName("나눔고딕", out));  // no CP932 form
  EXPECT_FALSE(HOSTengineFaceName("@IPAGothic", out));
  EXPECT_FALSE(HOSTengineFaceName("", out));
}

TEST(FontCodePointTest, EngineCharactersDecodeToOneCodePoint) {
  // A trail of 0 stands for a single-byte character. 0x5C and 0x7E keep their ASCII values, and a
  // lead byte without its trail, as in 0x81 alone, has no code point.
  struct Case {
    unsigned lead, trail;
    uint32_t want;
  } cases[] = {
      {0x5C, 0, 0x5C}, {0x7E, 0, 0x7E}, {0xB1, 0, 0xFF71}, {0x95, 0x5C, 0x8868}, {0x82, 0xA0, 0x3042},
      {0x81, 0, HostNoCodePoint}, {0x85, 0x40, HostNoCodePoint}, {0xFF, 0, HostNoCodePoint},
  };
  for (const Case& c : cases) EXPECT_EQ(HOSTcp932CodePoint(c.lead, c.trail), c.want) << std::hex << c.lead << " " << c.trail;
}

}  // namespace
