// The name typed on the name screen through the input method reaches the
// story: page 1's name plate shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_game.h"
#include "scene/text/message_window.h"
#include "scene/text/text_draw.h"
#include "support/sample_copy.h"

namespace {

// The story's plate: its text is typed into window cell 405 (surface 206,
// at twice its size, shown halved at (24, 388)).
constexpr int PlateCell = 405;
constexpr int PlateX = 24, PlateY = 388, PlateW = 160, PlateH = 28;
const std::string Tarou = "\x83\x5E\x83\x8D\x83\x45";  // タロウ in Shift-JIS

std::vector<std::string>& plateTexts() {
  static std::vector<std::string> texts;
  return texts;
}

TEST(NamePlateTest, TheTypedNameShowsInPageOnesPlate) {
  TempDir game;
  SAMPLEcopy(game);
  E2Eoptions o;
  o.gameFolder = game.str();
  // The movie skipped, はじめから, the preset name erased, タロウ composed from
  // たろう and committed, Return; then page 1 (the player's own line) shows.
  o.input =
      "100 tap Return\n"
      "306 tap Return\n"
      "330 tap Backspace\n334 tap Backspace\n"
      "340 compose \xE3\x81\x9F\xE3\x82\x8D\xE3\x81\x86\n"
      "342 compose \xE3\x82\xBF\xE3\x83\xAD\xE3\x82\xA6\n"
      "344 commit \xE3\x82\xBF\xE3\x83\xAD\xE3\x82\xA6\n"
      "380 tap Return\n"
      "470 checkpoint page1\n";
  o.frames = 471;
  E2Eimage page;
  std::string moduleAtPage;
  o.checkpoint = [&](const std::string&, const E2Eimage& image) {
    page = image;
    moduleAtPage = E2EmainModule();
    return false;
  };
  plateTexts().clear();
  TextDrawHook = [](const char* text, const MessageWindow& w, int) {
    if (w.cellId == PlateCell) plateTexts().push_back(text);
  };
  const E2Eresult r = E2Erun(o);
  TextDrawHook = nullptr;
  ASSERT_EQ(r.error, "") << r.logText();
  EXPECT_TRUE(r.boxes.empty());
  EXPECT_EQ(moduleAtPage, "story");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.registers.data() + 600)), Tarou);
  ASSERT_FALSE(plateTexts().empty());
  EXPECT_EQ(plateTexts().front(), Tarou);
  // The plate's area holds the name's ink: more than one colour in it.
  ASSERT_EQ(page.size(), 800u * 600u);
  const uint32_t ground = E2Epixel(page, PlateX + 2, PlateY + 2);
  int ink = 0;
  for (int y = PlateY; y < PlateY + PlateH; ++y)
    for (int x = PlateX; x < PlateX + PlateW; ++x) ink += E2Epixel(page, x, y) != ground;
  EXPECT_GT(ink, 40);
}

}  // namespace
