// The null sound device on the virtual clock: its own thread follows the
// clock until the main loop steps it; from then on only the steps render,
// exactly what is due, so a run consumes sound the same way every time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/host/audio.h"
#include "shared/clock.h"

namespace {

std::atomic<int64_t> Rendered{0};

void count(void*, uint8_t*, int frames) { Rendered += frames; }

void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(40)); }

// Waits (a while at most) for the thread to have rendered `frames`.
void awaitRendered(int64_t frames) {
  for (int i = 0; i < 200 && Rendered.load() < frames; ++i) settle();
}

TEST(NullAudioTest, TheLoopsStepsAloneRenderWhatIsDue) {
  HOSTuseVirtualClock(1000);
  Rendered = 0;
  {
    auto out = HOSTopenNullAudio({44100, 2, 16}, count, nullptr);
    ASSERT_TRUE(out);
    // Before any step the thread follows the clock by itself.
    settle();
    HOSTclock().advance(100);
    awaitRendered(4410);
    EXPECT_EQ(Rendered.load(), 4410);

    HOSTstepAudio();
    EXPECT_EQ(Rendered.load(), 4410);  // nothing more was due
    HOSTclock().advance(50);
    settle();
    EXPECT_EQ(Rendered.load(), 4410);  // the thread leaves it to the loop now
    HOSTstepAudio();
    EXPECT_EQ(Rendered.load(), 4410 + 2205);
  }
  HOSTstepAudio();  // with no device open: nothing happens
  EXPECT_EQ(Rendered.load(), 4410 + 2205);
  HOSTuseRealClock();
}

}  // namespace
