/*
 * Wraps each sound test in the manual audio backend, so that sound is rendered only when a test
 * asks for frames.
 */
#include "support/sound_test_fixture.h"

#include <cstring>

#include "platform/host/audio.h"
#include "platform/sound/sound.h"

void SoundTest::SetUp() {
  FilesTest::SetUp();
  HOSTsetAudioBackend(AudioBackend::Manual);
}

void SoundTest::TearDown() {
  // The sound layers close before the backend changes back and the base fixture ends.
  OGGshutdown();
  DSLrelease();
  HOSTsetAudioBackend(AudioBackend::Automatic);
  FilesTest::TearDown();
}

std::vector<int16_t> SoundTest::pump(int frames) {
  std::vector<uint8_t> bytes = HOSTpumpAudio(frames);
  std::vector<int16_t> out(bytes.size() / 2);
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
  return out;
}
