// A running engine with the three system sounds loaded on the manual audio
// pump, as the start-up loads them, for the tests of the system windows and
// the control menus.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/host/audio.h"
#include "platform/host/host.h"
#include "platform/sound/dsl.h"
#include "platform/sound/sound.h"
#include "scene/sound/pcm_channels.h"
#include "shared/environment.h"
#include "support/app_fixture.h"
#include "support/files_fixture.h"
#include "support/script_harness.h"
#include "support/sound_fixture.h"

inline constexpr int SoundOkChannel = 30, SoundCancelChannel = 29, SoundMoveChannel = 31;

class SystemSoundsTest : public RunningEngineTest {
 protected:
  void SetUp() override {
    HOSTsetAudioBackend(AudioBackend::Manual);
    RunningEngineTest::SetUp();
    const std::vector<uint8_t> wav = TESTwavFile(1, 16, 22050, TESTpcmBytes(std::vector<int16_t>(22050, 100)));
    const std::string bytes(wav.begin(), wav.end());
    TESTwriteSources(game_.str(), {{"Sound/SEok.WAV", bytes}, {"Sound/SEcancel.WAV", bytes}, {"Sound/SEcmove.WAV", bytes}});
    TESTuseGameFolder(game_.str());
    ASSERT_EQ(DSLcreate(&HOSTvideo(), 0x800), 1);
    SoundAvailable = 1;
    SNDloadPcm("SEcmove", SoundMoveChannel);
    SNDloadPcm("SEok", SoundOkChannel);
    SNDloadPcm("SEcancel", SoundCancelChannel);
  }
  void TearDown() override {
    DSLrelease();
    HostGameFolder.clear();
    FILEforgetFolders();
    HOSTsetAudioBackend(AudioBackend::Automatic);
    RunningEngineTest::TearDown();
  }
  // Which of ok, cancel and move play, as "ocm" letters; stops them after.
  static std::string sounds() {
    std::string out;
    const int channels[3] = {SoundOkChannel, SoundCancelChannel, SoundMoveChannel};
    for (int i = 0; i < 3; ++i) {
      uint32_t status = 0;
      if (DSLgetStatus(channels[i], &status) && (status & SoundStatePlaying)) out += "ocm"[i];
      DSLstop(channels[i]);
    }
    return out;
  }

 private:
  TempDir game_;
};
