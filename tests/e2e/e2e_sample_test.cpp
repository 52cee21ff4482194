// The harness on the sample game: its title in process equals the
// program's own screenshot and the golden; packed into the archives it
// gives the same picture, and an add-on's picture stands over the base's.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/e2e_archive.h"
#include "e2e/e2e_game.h"
#include "e2e/e2e_golden.h"
#include "support/process.h"
#include "support/sample_copy.h"

namespace {

namespace fs = std::filesystem;

// The title settled, the frame its picture is taken at, and its text: the
// version line (masked when the font differs).
constexpr int TitleFrame = 240;
const std::vector<E2Ebox> TitleText = {{16, 500, 240, 24}};
// The add-on's picture: the title's sky, replaced by a flat green one; a
// point of open sky shows it.
const char* const AddOnPicture = "title_bg";
constexpr int SkyX = 5, SkyY = 5;

E2Eimage titleOf(const std::string& folder, E2Eresult* out = nullptr) {
  E2Eimage shot;
  E2Eoptions o;
  o.gameFolder = folder;
  o.input = std::to_string(TitleFrame) + " checkpoint title\n";
  o.frames = TitleFrame + 1;
  o.checkpoint = [&](const std::string&, const E2Eimage& image) {
    shot = image;
    return false;
  };
  const E2Eresult r = E2Erun(o);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.checkpoints, std::vector<std::string>{"title"}) << r.logText();
  if (out) *out = r;
  return shot;
}

TEST(E2EsampleTest, TheTitleInProcessIsTheProgramsAndTheGolden) {
  TempDir game;
  SAMPLEcopy(game);
  E2Eresult r;
  const E2Eimage shot = titleOf(game.str(), &r);
  ASSERT_EQ(shot.size(), 800u * 600u);
  EXPECT_TRUE(r.boxes.empty());
  // The music and the menu's sounds are loaded; the music has started.
  bool music = false;
  for (const SoundStart& s : r.sounds) music |= s.source.find("bgm_title") != std::string::npos;
  EXPECT_TRUE(music);
  E2EcheckGolden("harness_title", shot, TitleText);

  TempDir other;
  SAMPLEcopy(other);
  const std::vector<uint32_t> program = TESTscreenshot(QARN_BINARY, other.str(), TitleFrame);
  EXPECT_EQ(E2EdifferingPixels(shot, program), 0u) << "the harness's picture against the program's";
}

TEST(E2EsampleTest, ArchivesGiveTheSameTitleAndAnAddOnStandsOver) {
  TempDir plain, packed;
  SAMPLEcopy(plain);
  SAMPLEcopy(packed);
  std::string error;
  ASSERT_TRUE(E2EpackSample(packed.str(), &error)) << error;
  EXPECT_FALSE(fs::exists(packed.path() / "Script" / "_system.zjs"));
  EXPECT_FALSE(fs::exists(packed.path() / "Graph" / (std::string(AddOnPicture) + ".png")));
  for (const char* a : {"QARN_Sys.fpk", "QARN_Grp.fpk", "QARN_Snd.fpk", "QARN_Vo1.fpk", "QARN_Bgm.fpk"})
    EXPECT_TRUE(fs::exists(packed.path() / a)) << a;
  const E2Eimage fromFolder = titleOf(plain.str());
  const E2Eimage fromArchives = titleOf(packed.str());
  ASSERT_EQ(fromArchives.size(), 800u * 600u);
  EXPECT_EQ(E2EdifferingPixels(fromFolder, fromArchives), 0u);

  ASSERT_TRUE(E2EaddOn(packed.str(), AddOnPicture, 800, 600, std::vector<uint32_t>(800 * 600, 0xFF00C000)));
  const E2Eimage withAddOn = titleOf(packed.str());
  ASSERT_EQ(withAddOn.size(), 800u * 600u);
  const uint32_t sky = E2Epixel(withAddOn, SkyX, SkyY), before = E2Epixel(fromFolder, SkyX, SkyY);
  EXPECT_GT((sky >> 8) & 0xFF, 0x80u) << std::hex << sky;  // green, where the night sky was
  EXPECT_LT(sky >> 16, 0x20u) << std::hex << sky;
  EXPECT_LT((before >> 8) & 0xFF, 0x40u) << std::hex << before;
}

}  // namespace
