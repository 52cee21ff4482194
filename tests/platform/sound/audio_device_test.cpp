// The SDL audio back end's buffer size, through SDL's dummy driver.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/host/audio.h"
#include "support/engine_fixture.h"

namespace {

std::atomic<int> callFrames{0};
void recordFrames(void*, uint8_t*, int frames) { callFrames = frames; }

class SdlAudioTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const char* was = std::getenv("SDL_AUDIODRIVER");
    hadDriver = was != nullptr;
    if (was) oldDriver = was;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    callFrames = 0;
  }
  void TearDown() override {
    HOSTsetAudioFrames(AudioDefaultFrames);
    HOSTsetAudioBackend(AudioBackend::Automatic);
    if (hadDriver)
      setenv("SDL_AUDIODRIVER", oldDriver.c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
    EngineTest::TearDown();
  }
  // Frames of the device's first callback (0 when none comes within 10 s).
  static int firstCallFrames() {
    for (int i = 0; i < 10000 && callFrames == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return callFrames;
  }
  bool hadDriver = false;
  std::string oldDriver;
  const AudioSpec spec{44100, 2, 16};
};

TEST_F(SdlAudioTest, AsksFor512FramesByDefault) {
  EXPECT_EQ(HOSTaudioFrames(), 512);
  auto out = HOSTopenSdlAudio(spec, &recordFrames, nullptr);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->bufferFrames(), 512);
  EXPECT_EQ(firstCallFrames(), 512);
  out.reset();
  // Through the chosen back end as the sound layer opens it.
  HOSTsetAudioBackend(AudioBackend::Sdl);
  callFrames = 0;
  out = HOSTopenAudio(spec, &recordFrames, nullptr);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->bufferFrames(), 512);
  EXPECT_EQ(firstCallFrames(), 512);
}

TEST_F(SdlAudioTest, TheFrameCountIsASettingWithinItsRange) {
  HOSTsetAudioBackend(AudioBackend::Sdl);
  struct Case {
    int asked, used;
  };
  // Powers of two from 256 to 4096; anything else gives the default.
  const Case cases[] = {{256, 256}, {2048, 2048}, {4096, 4096}, {128, 512}, {8192, 512}, {1000, 512}, {0, 512}};
  for (const auto& c : cases) {
    HOSTsetAudioFrames(c.asked);
    callFrames = 0;
    auto out = HOSTopenAudio(spec, &recordFrames, nullptr);
    ASSERT_TRUE(out) << c.asked;
    EXPECT_EQ(out->bufferFrames(), c.used) << c.asked;
    EXPECT_EQ(firstCallFrames(), c.used) << c.asked;
  }
}

}  // namespace
