// The sound command tests' fixture: scripts run over the manual audio pump,
// with the sound device opened once the script has started.
#pragma once
#include <gtest/gtest.h>

#include "platform/host/audio.h"
#include "platform/host/host.h"
#include "platform/sound/sound.h"

class SoundScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { HOSTsetAudioBackend(AudioBackend::Manual); }
  void TearDown() override {
    OGGshutdown();
    DSLrelease();
    HOSTsetAudioBackend(AudioBackend::Automatic);
  }
  // For ScriptRunOptions::afterStart: the device and the Ogg module, as the
  // start-up opens them.
  static void openSound() {
    ASSERT_EQ(DSLcreate(&HOSTvideo(), 0x800), 1);
    SoundAvailable = 1;
    OGGstartup();
  }
};
