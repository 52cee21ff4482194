// The stream buffer's ring of eight segments under the manual pump.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "platform/host/audio.h"
#include "platform/sound/mixer.h"
#include "platform/sound/sound.h"
#include "support/sound_test_fixture.h"

namespace {

// Waits up to five seconds for a condition another thread makes true.
bool eventually(const std::function<bool()>& cond) {
  // Each failed check sleeps at least a millisecond, so five seconds is the least time waited
  // before giving up, not the most.
  for (int i = 0; i < 5000; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Tests once more, so a change made during the last sleep still counts.
  return cond();
}

class StreamBufferTest : public SoundTest {
 protected:
  // The base class has to be set up before DSLcreate, and the channel number chosen before a test
  // calls create, because the ring is built on that entry of SoundChannelTable.
  void SetUp() override {
    SoundTest::SetUp();
    // Only the address is used, as a non-null window handle; being static, it stays valid after
    // SetUp returns.
    static int window;
    ASSERT_EQ(DSLcreate(reinterpret_cast<WindowHandle>(&window), 0x800), 1);
    sb.channel = 3;
  }
  void TearDown() override {
    // The ring is released before the base class tears down the sound system it plays through.
    // Tests may leave it created, full or already destroyed.
    sb.stop();
    sb.destroy();
    SoundTest::TearDown();
  }
  // 16-bit stereo segments of 100 frames.
  static constexpr uint32_t kSeg = 400;
  // With 4 bytes a frame, 400 bytes are 100 frames, so the ring of eight holds 3200 bytes or 800
  // frames.
  StreamFormat small{2, 16, 44100, kSeg};
  // A segment whose left samples are base, base+1, ...
  std::vector<uint8_t> segment(int base) {
    // The right samples stay zero, so the left ones alone tell which frame is heard.
    std::vector<int16_t> s;
    for (int i = 0; i < 100; ++i) {
      s.push_back(static_cast<int16_t>(base + i));
      s.push_back(0);
    }
    return TESTpcmBytes(s);
  }
  StreamBuffer sb;
};

TEST_F(StreamBufferTest, CreateMakesTheRingAndItsNotifications) {
  EXPECT_EQ(sb.segmentCount(), 8);
  StreamFormat f{2, 16, 44100, 65536};
  ASSERT_EQ(sb.create(0, &f), 1);
  EXPECT_EQ(SoundChannelTable[3].dataBytes, 524288u);
  EXPECT_EQ(SoundChannelTable[3].format.blockAlign, 4);
  // Each notification sits on the last frame of its segment, one block of 4 bytes before the
  // boundary: 65536 - 4 = 65532 for the first, then 65536 further each time.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(sb.notifyOffset(i), 65532u + 65536u * static_cast<uint32_t>(i));
  // A second create is refused while the ring exists, and the size it set must stay as it was.
  EXPECT_EQ(sb.create(0, &f), 0);
  EXPECT_EQ(SoundChannelTable[3].dataBytes, 524288u);
  EXPECT_EQ(sb.freeSegmentCount(), 8);
  EXPECT_EQ(sb.destroy(), 1);
  EXPECT_EQ(sb.destroy(), 0);
  EXPECT_EQ(sb.create(0, &f), 1);  // again after destroy
}

TEST_F(StreamBufferTest, VolumeIsStoredOnlyOnceCreated) {
  EXPECT_EQ(sb.setVolume(30, 80), 0);
  int a = -1, b = -1;
  sb.volumeOf(&a, &b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  ASSERT_EQ(sb.create(0, &small), 1);
  sb.setVolume(30, 80);
  sb.volumeOf(&a, &b);
  EXPECT_EQ(a, 30);
  EXPECT_EQ(b, 80);
  int32_t v, p;
  // Both calls must succeed before v and p are read, since they start uninitialised.
  ASSERT_TRUE(MIXgetVolume(3, &v) && MIXgetPan(3, &p));
  // The numbers agree with the louder side setting the volume, (80 - 100) * 100 = -2000, and the
  // difference between the sides setting the pan, (80 - 30) * 100 = 5000.
  EXPECT_EQ(v, -2000);
  EXPECT_EQ(p, 5000);
}

TEST_F(StreamBufferTest, TheRingStopsAfterItsLastSegmentAndRestartsAtByteZero) {
  ASSERT_EQ(sb.create(0, &small), 1);
  // Full volume on both sides lets the samples through unscaled, so the output can be compared
  // exactly.
  sb.setVolume(100, 100);
  // The bases 0, 100, ... 700 make the left samples count from 0 to 799 across the whole ring.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(sb.write(segment(i * 100).data(), kSeg, 0, -1, -1), 1);
  EXPECT_EQ(sb.freeSegmentCount(), 0);
  EXPECT_EQ(sb.sampleAt(0), 0);
  EXPECT_TRUE(sb.isStarted());
  auto out = pump(800);
  for (int i = 0; i < 800; ++i) ASSERT_EQ(out[static_cast<size_t>(i) * 2], i) << i;
  // The segments are given back on another thread after the pump returns, so the count has to be
  // waited for.
  ASSERT_TRUE(eventually([&] { return sb.freeSegmentCount() == 8; }));
  EXPECT_FALSE(sb.isStarted());
  EXPECT_EQ(sb.writePosition(), 0u);
  EXPECT_EQ(MIXisPlaying(3), 0);
  EXPECT_EQ(MIXgetCursor(3), 0);
  // Bit 24 stays: the ring stopped itself, not the owner.
  EXPECT_TRUE(SoundChannelTable[3].state & SoundStatePlaying);
  ASSERT_EQ(sb.write(segment(5000).data(), kSeg, 0, -1, -1), 1);
  EXPECT_EQ(sb.sampleAt(0), 100);
  EXPECT_EQ(sb.sampleAt(750), 50);
  // One segment is enough to start playback again. The output is interleaved, so indices 0 and 4
  // are the left samples of the first and third frames.
  out = pump(3);
  EXPECT_EQ(out[0], 5000);
  EXPECT_EQ(out[4], 5002);
}

TEST_F(StreamBufferTest, MoreThanTwoChannelsAreRefusedByTheMixer) {
  StreamFormat six{6, 16, 48000, 1200};
  EXPECT_EQ(sb.create(0, &six), 0);
  // The format is filled in before the mixer refuses it, which is why it can still be read after a
  // failed create.
  const WaveFormat& f = SoundChannelTable[3].format;
  EXPECT_EQ(f.tag, WaveFormatExtensible);
  EXPECT_EQ(f.extraSize, 22);
  EXPECT_EQ(f.validBits, 16);
  EXPECT_EQ(f.channelMask, 0x3Fu);
  EXPECT_EQ(f.blockAlign, 12);
  EXPECT_EQ(DSLmemEqual(f.subFormat, WaveSubtypePcm, 16), 1);
  EXPECT_EQ(sb.isCreated(), 0);
  struct Mask {
    int channels;
    uint32_t mask;
  };
  // Four channels take bits 0, 1, 4 and 5 (front and back pairs), giving 0x33; eight take the low
  // eight bits. The segment size is again 100 frames of 2 bytes a channel.
  for (Mask m : {Mask{4, 0x33}, Mask{8, 0xFF}}) {
    StreamFormat f2{static_cast<uint32_t>(m.channels), 16, 44100, static_cast<uint32_t>(m.channels) * 200};
    EXPECT_EQ(sb.create(0, &f2), 0);
    EXPECT_EQ(SoundChannelTable[3].format.channelMask, m.mask);
  }
}

TEST_F(StreamBufferTest, ABlockedWriteEndsOnInterruptAndOnAStoppedRing) {
  ASSERT_EQ(sb.create(0, &small), 1);
  // Nothing pumps here, so no segment comes free and a ninth write has to wait.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(sb.write(segment(0).data(), kSeg, 0, -1, -1), 1);
  auto blocked = std::async(std::launch::async, [&] { return sb.write(segment(0).data(), kSeg, 0, -1, -1); });
  EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  sb.interruptWrite();
  ASSERT_EQ(blocked.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(blocked.get(), 0);
  // Taking the interrupt also clears it, so the second call gives 0.
  EXPECT_EQ(sb.takeInterrupt(), 1);
  EXPECT_EQ(sb.takeInterrupt(), 0);

  // Stopping the channel from outside leaves no one to free a segment.
  ASSERT_EQ(sb.destroy(), 1);
  ASSERT_EQ(sb.create(0, &small), 1);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(sb.write(segment(0).data(), kSeg, 0, -1, -1), 1);
  auto stalled = std::async(std::launch::async, [&] { return sb.write(segment(0).data(), kSeg, 0, -1, -1); });
  // The stop may arrive before or after the other thread begins to wait; in both cases the write
  // has to end with 0.
  DSLstop(3);
  ASSERT_EQ(stalled.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(stalled.get(), 0);
  // The write ended because of the stopped channel, so no interrupt may be left pending.
  EXPECT_EQ(sb.takeInterrupt(), 0);
}

TEST_F(StreamBufferTest, StopFreesTheWholeRing) {
  ASSERT_EQ(sb.create(0, &small), 1);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(sb.write(segment(0).data(), kSeg, 0, -1, -1), 1);
  EXPECT_EQ(sb.stop(), 1);
  EXPECT_EQ(sb.freeSegmentCount(), 8);
  EXPECT_EQ(sb.writePosition(), 0u);
  // This would block if stop had left the ring full.
  EXPECT_EQ(sb.write(segment(0).data(), kSeg, 0, -1, -1), 1);
}

TEST_F(StreamBufferTest, PositionFieldsAreWrittenWithoutCreate) {
  EXPECT_EQ(sb.setLength(1234), 1);
  // setRange fills the logicalLoop fields, while setLoop below fills loopStart and loopEnd; the
  // two pairs are kept apart.
  EXPECT_EQ(sb.setRange(10, 20), 1);
  EXPECT_EQ(sb.setLoop(30, 40), 1);
  EXPECT_EQ(SoundChannelTable[3].totalSamples, 1234);
  EXPECT_EQ(SoundChannelTable[3].logicalLoopStart, 10);
  EXPECT_EQ(SoundChannelTable[3].logicalLoopEnd, 20);
  EXPECT_EQ(SoundChannelTable[3].loopStart, 30);
  EXPECT_EQ(SoundChannelTable[3].loopEnd, 40);
  StreamBuffer bad;
  bad.channel = 32;
  EXPECT_EQ(bad.setLength(1), 0);
  EXPECT_EQ(bad.create(0, &small), 0);
}

}  // namespace
