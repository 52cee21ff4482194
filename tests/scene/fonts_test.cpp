// Choosing installed faces for the face slots and building their fonts,
// over a private configuration of four installed families.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/host/fonts.h"
#include "scene/text/fonts.h"
#include "shared/cp932.h"
#include "support/engine_fixture.h"

namespace {

// The tests see a private set of four families, so the faces they expect do not depend on what the
// machine has installed. If the set cannot be loaded the test is skipped, and gtest still calls
// TearDown.
class FontsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (!HOSTfontsUsePrivate({"IPAGothic", "IPAPGothic", "VL Gothic", "VL PGothic"}))
      GTEST_SKIP() << "fonts-ipafont-gothic and fonts-vlgothic are needed";
    FNTenumFaces();
  }
  // The fonts are deleted while the private configuration they were built from is still active,
  // and the base class is torn down last.
  void TearDown() override {
    FNTdeleteAll();
    HOSTfontsUseSystem();
    EngineTest::TearDown();
  }
  // Patterns are written as UTF-8 here but stored as CP932, and chosen() converts names back the
  // same way. The copy has no length check, so a pattern must fit its field.
  static void pattern(char* field, const char* utf8) { std::strcpy(field, HOSTtoCp932(utf8).c_str()); }
  // One weight fills the whole weights array, so the style of the text does not affect which face
  // is found.
  static void size(int z, int h, int w, int weight = 400) {
    FontSizeTable[z] = FontSizeRec{h, w, {}};
    for (int32_t& v : FontSizeTable[z].weights) v = weight;
  }
  // A negative index means no face was found and becomes an empty string, which the table can
  // compare directly.
  static std::string chosen(int face) { return face < 0 ? "" : HOSTtoUtf8(InstalledFaceList.faces[face].logFont.faceName); }
};

TEST_F(FontsTest, FaceSlotsChooseByTheirPatterns) {
  size(0, 16, 8);
  struct Case {
    const char* include[2];
    const char* exclude[2];
    int enabled;
    const char* want;
  } cases[] = {
      {{"ゴシック", ""}, {"Ｐ", ""}, 1, "IPAゴシック"},
      {{"Ｐ", ""}, {"", "ＭＳ"}, 1, "ＭＳ Ｐゴシック"},  // the exclude list ends at its first empty pattern
      {{"", "Gothic"}, {"", ""}, 1, ""},               // an empty first pattern finds nothing
      {{"nothing", "VL"}, {"", ""}, 1, "VL Gothic"},   // the next pattern is tried
      {{"Gothic", ""}, {"IPA", "VL"}, 1, "MS UI Gothic"},
      {{"Gothic", ""}, {"", ""}, 0, ""},  // not enabled
  };
  for (const Case& c : cases) {
    FaceSlot& s = FaceSlotTable[1];
    // The slot is cleared for each case, or longer patterns from the case before would remain in
    // places the new case does not set.
    s = FaceSlot{};
    s.enabled = c.enabled;
    for (int i = 0; i < 2; ++i) pattern(s.include[i], c.include[i]), pattern(s.exclude[i], c.exclude[i]);
    FontDesc d{};
    EXPECT_EQ(chosen(FNTfindFace(&d, 1, 0)), c.want) << c.include[0] << " " << c.include[1];
  }
  size(1, -1, 8);
  EXPECT_EQ(FNTfindFace(nullptr, 1, 1), -1);  // a negative height
}

TEST_F(FontsTest, FallbackListsAndChoiceTables) {
  size(2, 16, 8);
  // Slots 1 and 3 are given a pattern that matches nothing and have to rely on their fallbacks,
  // while slot 4 finds a face by itself.
  FaceSlotTable[1].enabled = FaceSlotTable[3].enabled = FaceSlotTable[4].enabled = 1;
  pattern(FaceSlotTable[1].include[0], "nothing");
  pattern(FaceSlotTable[3].include[0], "nothing");
  pattern(FaceSlotTable[4].include[0], "VL ゴ");
  for (auto& l : FontFallbacks)
    for (int32_t& v : l) v = -1;  // as FontCtrl 256 leaves them
  // A first entry of 0 ends the list at once, so slot 1 does not reach the 4 behind it and stays
  // without a face.
  FontFallbacks[1][0] = 0;        // empty list
  FontFallbacks[1][1] = 4;
  FontFallbacks[3][1] = 4;        // -1 entries are skipped
  FNTcreateAll();
  EXPECT_EQ(FaceChoiceTable[1][2], -1);
  EXPECT_EQ(FontPairTable[1][2].normal, nullptr);
  EXPECT_EQ(chosen(FaceChoiceTable[3][2]), "VL ゴシック");
  // This is the position in the fallback list, not the slot found there: slot 4 stands at index 1,
  // after the skipped -1.
  EXPECT_EQ(FallbackChoiceTable[3][2], 1);
  EXPECT_NE(FontPairTable[3][2].normal, nullptr);
  EXPECT_NE(FontPairTable[3][2].doubled, nullptr);
  EXPECT_EQ(FaceChoiceTable[4][2], FaceChoiceTable[3][2]);
  // Slot 4 matched its own pattern, so no fallback position is recorded.
  EXPECT_EQ(FallbackChoiceTable[4][2], -1);
  EXPECT_EQ(FontPairTable[3][1].normal, nullptr);  // a size of zeros chooses a face but makes no font
  FNTdeleteAll();
  // Deleting puts the choices back to -1, clears the font pointers and also empties the list of
  // installed faces, which must be enumerated again before the next search.
  EXPECT_EQ(FaceChoiceTable[3][2], -1);
  EXPECT_EQ(FallbackChoiceTable[3][2], -1);
  EXPECT_EQ(FontPairTable[3][2].normal, nullptr);
  EXPECT_EQ(InstalledFaceList.count, 0);
}

TEST_F(FontsTest, FontsAreNarrowedUntilAFullWidthCharacterFitsTwoUnits) {
  for (const char* family : {"IPAGothic", "VL Gothic"}) {
    FaceSlotTable[0] = FaceSlot{};
    FaceSlotTable[0].enabled = 1;
    pattern(FaceSlotTable[0].include[0], family);
    // The unit width w runs up to 60 with heights of one to three times w, so both squat and tall
    // fonts are measured.
    for (int w = 3; w <= 60; w += 3) {
      for (int k = 1; k <= 3; ++k) {
        size(0, k * w, w);
        FontDesc d{};
        ASSERT_GE(FNTfindFace(&d, 0, 0), 0);
        FNTcreateFont(&d, 0, 0);
        HostTextMetrics n{}, dbl{};
        ASSERT_TRUE(HOSTgetTextMetrics(FontPairTable[0][0].normal, &n)) << family << " " << w;
        ASSERT_TRUE(HOSTgetTextMetrics(FontPairTable[0][0].doubled, &dbl));
        // A full-width character takes two units, so the normal font may be at most 2 * w wide and
        // the doubled one 4 * w. At w = 3 that is 6 and 12.
        EXPECT_LE(n.maxCharWidth, 2 * w) << family << " " << w;
        EXPECT_LE(dbl.maxCharWidth, 4 * w) << family << " " << w;
        EXPECT_EQ(n.height, k * w);
        EXPECT_EQ(dbl.height, 2 * k * w);
        if (std::strcmp(family, "IPAGothic") == 0) {
          EXPECT_EQ(n.maxCharWidth, 2 * w);  // narrowed to exactly the unit width
          EXPECT_EQ(dbl.maxCharWidth, 4 * w);
        }
      }
    }
    struct Null {
      int h, w;
    } nulls[] = {{16, 512}, {0, 8}, {16, 0}, {-3, 8}};
    // Each of these sizes must leave both pointers null. A working pair is still there from the
    // loop above, so the first case also shows that the old fonts are dropped.
    for (const Null& c : nulls) {
      size(0, c.h, c.w);
      FontDesc d{};
      FNTdescribeFont(&d, 0, 0, 0);
      FNTcreateFont(&d, 0, 0);
      EXPECT_EQ(FontPairTable[0][0].normal, nullptr) << c.h << "x" << c.w;
      EXPECT_EQ(FontPairTable[0][0].doubled, nullptr);
    }
  }
}

TEST_F(FontsTest, StylesResolveAndFallBackToTheStockFont) {
  struct Case {
    int32_t style, mode, want;
  } cases[] = {{5, 2, 5}, {-1, 0, 0}, {-2, 1, 1}, {-3, 2, 5}, {-8, 0, 6}, {INT32_MIN, 2, 2147483647}};
  for (const Case& c : cases) {
    ActiveTextSizeMode = c.mode;
    EXPECT_EQ(FNTresolveStyle(c.style), c.want) << c.style;
  }
  int32_t w = 0, h = 0;
  FNTstyleDefaults(20, &w, &h);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(h, 24);
  // Past the table: the last default, unless the style names a size with a
  // height (a width of 0 is half the height).
  struct Past {
    int32_t style, size, height, width, wantW, wantH;
  } past[] = {{50, -1, 0, 0, 60, 120},   {51, 3, 0, 9, 60, 120},  {52, 4, 20, 10, 10, 20},
              {53, 5, 11, 0, 6, 11},     {63, 6, 14, 7, 7, 14},   {64, 7, 20, 10, 60, 120}};
  // Style 53 has height 11 and width 0, and half of that is rounded up to 6. Style 64 lies past
  // the style table, so its size 7 is not used.
  for (const Past& c : past) {
    // The guard keeps style 64 from being written past the end of the table.
    if (c.style < FontStyleCount) FontStyleTable[c.style] = FontStyle{0, c.size};
    if (c.size >= 0) FontSizeTable[c.size] = FontSizeRec{c.height, c.width, {}};
    FNTstyleDefaults(c.style, &w, &h);
    EXPECT_EQ(w, c.wantW) << c.style;
    EXPECT_EQ(h, c.wantH) << c.style;
  }
  EXPECT_EQ(FontStyleDefaults[24].weight, 900);
  EXPECT_EQ(FontStyleDefaults[23].weight, 600);
  // Face 99 is no face slot and style 70 is no style, and both lead to the same stock font, 16
  // pixels high.
  FontStyleTable[7] = FontStyle{99, 0};
  HostFont* stock = FNTstyleFont(7, 1);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(FNTstyleFont(70, 2), stock);
  HostTextMetrics m{};
  ASSERT_TRUE(HOSTgetTextMetrics(stock, &m));
  EXPECT_EQ(m.height, 16);
}

}  // namespace
