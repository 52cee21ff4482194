// The sample title's sounds on the null device: the music's position
// advances while the menu waits, the pointer moving onto START and the
// click play the menu effects, and START speaks the welcome line on the
// system-voice channel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/host/audio.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/input/input_live.h"
#include "platform/sound/sound.h"
#include "scene/sound/music.h"
#include "scene/sound/pcm_channels.h"
#include "scene/sound/sys_voices.h"
#include "shared/registers.h"
#include "support/engine_fixture.h"
#include "support/script_harness.h"

namespace {

namespace fs = std::filesystem;

bool playing(int ch) {
  uint32_t status = 0;
  return DSLgetStatus(ch, &status) && (status & SoundStatePlaying);
}

TEST(SampleSoundTest, MusicMenuEffectsAndTheWelcomeLine) {
  HOSTsetAudioBackend(AudioBackend::Null);
  TempDir game;
  fs::copy(fs::path(QARN_SOURCE_DIR) / "sample", game.path(), fs::copy_options::recursive);
  for (const auto& e : fs::directory_iterator(game.path() / "ScrBin"))
    if (e.path().extension() == ".zjx") fs::remove(e.path());
  int32_t posEarly = -2, posLate = -2;
  bool moveSounded = false, okSounded = false;
  std::string voice;
  ScriptRunOptions o;
  o.frames = 112;
  o.gameFolder = game.str();
  o.afterStart = [] {
    ASSERT_EQ(DSLcreate(&HOSTvideo(), 0x800), 1);
    SoundAvailable = 1;
    OGGstartup();
    // As the start-up does.
    SNDloadPcm("SEcmove", 31);
    SNDloadPcm("SEok", 30);
    SNDloadPcm("SEcancel", 29);
    InputLive.focused = true;
    InputLive.mouseDown = 0;
    INPsetCursorPos(400, 300);
  };
  // The menu is up from frame 67; the pointer goes onto START at 100 and
  // presses it in frames 104-106.
  o.afterFrame = [&](int f) {
    // The null device renders as the virtual clock moves, which the frames
    // alone do not move.
    HOSTclock().sleepMs(16);
    if (f == 70) posEarly = RegisterFile[400];
    if (f == 98) posLate = RegisterFile[400];
    if (f == 100) INPsetCursorPos(400, 400);
    InputLive.focused = true;
    InputLive.mouseDown = f >= 103 && f <= 105 ? 1 : 0;
    moveSounded |= f > 100 && f < 104 && playing(31);
    okSounded |= f > 104 && playing(30);
    if (voice.empty() && PcmChannelTable[SysVoiceChannel].path[0]) {
      voice = PcmChannelTable[SysVoiceChannel].path;
      EXPECT_TRUE(SNDisSysVoicePlaying());
    }
  };
  const ScriptRunResult r = TESTrunScripts({}, o);
  HOSTsetAudioBackend(AudioBackend::Automatic);
  ASSERT_TRUE(r.started) << r.logText();
  EXPECT_GE(posEarly, 0);
  EXPECT_GT(posLate, posEarly + 10000);  // 28 frames of 16 ms at 44100 Hz
  EXPECT_TRUE(moveSounded);
  EXPECT_TRUE(okSounded);
  EXPECT_EQ(voice, "Sound\\vo_welcome.ogg");
  EXPECT_EQ(r.reg(402), 1);
}

}  // namespace
