// The DirectSound layer and its mixer under the manual pump.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "shared/debuglog.h"
#include "platform/host/audio.h"
#include "platform/sound/mixer.h"
#include "platform/sound/sound.h"
#include "support/sound_test_fixture.h"

namespace {

// Renders sound by hand, an exact number of frames at a time, and compares the samples or the
// channel's bookkeeping with worked-out values. Data goes from a vector through a generated WAV
// file and DSLloadTable into a channel, DSLplay starts it, and each pump moves the cursor on.
// Where the sample value is the frame number, the output tells which source frame was played.
// Tests set loop and position fields straight in the shared SoundChannelTable, after the load and
// before the play. DSLcreate must have succeeded first, and it needs a window handle that is not
// null, which token() supplies.
WindowHandle token() { return &HOSTvideo(); }

// Mono 16-bit samples 0, 1, 2, ... (value = frame number).
std::vector<int16_t> counting(int frames, int offset = 0) {
  std::vector<int16_t> v(static_cast<size_t>(frames));
  std::iota(v.begin(), v.end(), static_cast<int16_t>(offset));
  return v;
}

class DslTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // Installed before DSLcreate so that messages from the creation itself are caught too; the
    // mask keeps other log traffic out of the exact comparisons.
    SYSsetDebugLogSink([this](int, uint32_t mask, const std::string& text) {
      if (mask == 0x7000000) logs.push_back({mask, text});
    });
    ASSERT_EQ(DSLcreate(token(), 0x800), 1);
  }
  // Loads a WAV file made of `data` into channel ch.
  void load(int ch, int channels, int bits, uint32_t rate, const std::vector<uint8_t>& data) {
    const std::string name = "s" + std::to_string(ch) + ".wav";
    put(name, TESTwavFile(channels, bits, rate, data));
    ASSERT_EQ(DSLloadTable(ch, name.c_str()), 1);
    // Full volume is a gain of 1.0, so rendered samples can be compared with the source for
    // equality.
    ASSERT_EQ(DSLsetVolume(ch, 100), 1);
  }
  void loadCounting(int ch, int frames) { load(ch, 1, 16, 44100, TESTpcmBytes(counting(frames))); }
  // The left samples of a stereo render.
  std::vector<int16_t> left(int frames) {
    auto s = pump(frames);
    std::vector<int16_t> l;
    for (size_t i = 0; i < s.size(); i += 2) l.push_back(s[i]);
    return l;
  }
  std::vector<std::pair<uint32_t, std::string>> logs;
};

class DslNoDeviceTest : public EngineTest {};

TEST_F(DslNoDeviceTest, EveryOperationFailsBeforeCreate) {
  DSLrelease();
  // Starts at a value that is not 0, to show that a failing DSLgetStatus still writes 0 through
  // the pointer.
  uint32_t status = 7;
  EXPECT_EQ(SoundAvailable, 0);
  EXPECT_EQ(DSLloadTable(0, "a.wav"), 0);
  EXPECT_EQ(DSLcreateStream(0), 0);
  EXPECT_EQ(DSLwriteStream(0, 0, "abcd", 4), 0u);
  EXPECT_EQ(DSLplay(0, 0), 0);
  EXPECT_EQ(DSLstop(0), 0);
  EXPECT_EQ(DSLgetStatus(0, &status), 0);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(DSLsetVolume(0, 50), 0);
  EXPECT_EQ(DSLsetPan(0, 50), 0);
  EXPECT_EQ(DSLgetPosition(0), -1);
  EXPECT_EQ(DSLstopAll(), 0);
  EXPECT_EQ(DSLfreeAll(), 0);
}

TEST_F(DslTest, CreateChecksWindowFormatAndDevice) {
  DSLrelease();
  EXPECT_EQ(DSLcreate(nullptr, 0x800), 0);
  EXPECT_EQ(DSLcreate(token(), 0x3), 0);  // two flags at once: no such format
  HOSTsetAudioBackend(AudioBackend::None);
  EXPECT_EQ(DSLcreate(token(), 0x800), 0);
  EXPECT_EQ(SoundAvailable, 0);
  std::vector<std::string> texts;
  for (auto& l : logs) texts.push_back(l.second);
  // One line for each refused create, in order. The successful create in SetUp added nothing, and
  // the sink keeps working across DSLrelease.
  EXPECT_EQ(texts, (std::vector<std::string>{"DSLcreate : Windows Handle error\n",
                                             "DSLcreate : SetFormat play format error\n",
                                             "DSLcreate : DirectSoundCreate error\n"}));
  // Release then create back to back, and a mono primary format renders mono.
  HOSTsetAudioBackend(AudioBackend::Manual);
  EXPECT_EQ(DSLcreate(token(), 0x400), 1);
  // Creating again while a device is already open succeeds too.
  EXPECT_EQ(DSLcreate(token(), 0x400), 1);
  loadCounting(0, 100);
  ASSERT_EQ(DSLplay(0, 0), 1);
  EXPECT_EQ(pump(4), (std::vector<int16_t>{0, 1, 2, 3}));
}

TEST_F(DslTest, ChannelNumbersAreChecked) {
  // 32 is the first number past the last channel, and -1 lies just below the first.
  for (int ch : {-1, 32, 1000}) {
    EXPECT_EQ(DSLloadTable(ch, "a.wav"), 0);
    EXPECT_EQ(DSLcreateStream(ch), 0);
    EXPECT_EQ(DSLwriteStream(ch, 0, "ab", 2), 0u);
    EXPECT_EQ(DSLplay(ch, 0), 0);
    EXPECT_EQ(DSLstop(ch), 0);
    EXPECT_EQ(DSLgetStatus(ch, nullptr), 0);
    EXPECT_EQ(DSLsetVolume(ch, 1), 0);
    EXPECT_EQ(DSLsetPan(ch, 1), 0);
    // The failure value is -1 because 0 is a real position, that of a sound just started.
    EXPECT_EQ(DSLgetPosition(ch), -1);
  }
}

TEST_F(DslTest, VolumeAndPanStoreHundredthsOfADecibel) {
  loadCounting(0, 10);
  struct Case {
    int volume, pan;
    int32_t storedVolume, storedPan;
    float left, right;
  };
  // Volume is clamped to 0..100 and stored as (volume - 100) * 100; pan is clamped to -100..100
  // and stored times 100. Pan attenuates the opposite side on top of the volume: volume 90 with
  // pan -6 gives -10 dB on the left, 0.316, and -16 dB on the right, 0.158. A stored -10000 gives
  // a gain of exactly 0, not the 0.00001 that -100 dB would be, and the tolerance is tight enough
  // to tell them apart.
  const Case cases[] = {
      {150, 0, 0, 0, 1.0f, 1.0f},
      {-5, 0, -10000, 0, 0.0f, 0.0f},
      {50, 0, -5000, 0, 0.0031623f, 0.0031623f},
      {100, 250, 0, 10000, 0.0f, 1.0f},
      {100, -100, 0, -10000, 1.0f, 0.0f},
      {100, 20, 0, 2000, 0.1f, 1.0f},
      {90, -6, -1000, -600, 0.3162278f, 0.1584893f},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(DSLsetVolume(0, c.volume), 1);
    ASSERT_EQ(DSLsetPan(0, c.pan), 1);
    int32_t v, p;
    float l, r;
    ASSERT_TRUE(MIXgetVolume(0, &v) && MIXgetPan(0, &p) && MIXgetGains(0, &l, &r));
    EXPECT_EQ(v, c.storedVolume) << c.volume;
    EXPECT_EQ(p, c.storedPan) << c.pan;
    EXPECT_NEAR(l, c.left, 1e-6) << c.volume << "/" << c.pan;
    EXPECT_NEAR(r, c.right, 1e-6) << c.volume << "/" << c.pan;
  }
}

TEST_F(DslTest, PanHardLeftSilencesTheRightAndVolumeZeroSilencesAll) {
  load(0, 1, 16, 44100, TESTpcmBytes(std::vector<int16_t>(50, 1000)));
  DSLsetPan(0, -100);
  ASSERT_EQ(DSLplay(0, 0), 1);
  auto s = pump(4);
  EXPECT_EQ(s, (std::vector<int16_t>{1000, 0, 1000, 0, 1000, 0, 1000, 0}));
  // Changed while the sound is playing: the very next frames must be silent.
  DSLsetVolume(0, 0);
  EXPECT_EQ(pump(2), (std::vector<int16_t>{0, 0, 0, 0}));
}

TEST_F(DslTest, FormatsAreConvertedAndResampled) {
  // 16-bit stereo, 8-bit mono and stereo at the output rate are exact.
  load(0, 2, 16, 44100, TESTpcmBytes({100, -200, 300, -400}));
  // 8-bit samples are unsigned around 0x80 and scaled by 256, so 0x81 becomes 256 and 0x7F becomes
  // -256. Mono goes to both sides.
  load(1, 1, 8, 44100, {0x80, 0x81, 0x7F});
  ASSERT_EQ(DSLplay(0, 0), 1);
  // Renders the whole two-frame sound, so channel 0 has ended and adds nothing to the mix when
  // channel 1 is checked.
  EXPECT_EQ(pump(2), (std::vector<int16_t>{100, -200, 300, -400}));
  ASSERT_EQ(DSLplay(1, 0), 1);
  EXPECT_EQ(pump(3), (std::vector<int16_t>{0, 0, 256, 256, -256, -256}));
  load(2, 2, 8, 44100, {0x90, 0x70});
  ASSERT_EQ(DSLplay(2, 0), 1);
  EXPECT_EQ(pump(1), (std::vector<int16_t>{16 * 256, -16 * 256}));

  // 22050 Hz: every other output frame lies halfway between two source frames.
  std::vector<int16_t> src = {0, 1000, -3001, 32767, -32768, 5};
  load(3, 1, 16, 22050, TESTpcmBytes(src));
  ASSERT_EQ(DSLplay(3, 0), 1);
  // Six source frames with five midpoints between them make 11 output frames.
  auto out = left(11);
  std::vector<int16_t> ref;
  for (size_t i = 0; i < src.size(); ++i) {
    ref.push_back(src[i]);
    if (i + 1 < src.size()) {
      const float a = src[i], b = src[i + 1];
      // Halves round to even under the default rounding mode: 1000 and -3001 meet at -1000.5,
      // which becomes -1000.
      ref.push_back(static_cast<int16_t>(std::lrint(a + (b - a) * 0.5f)));
    }
  }
  EXPECT_EQ(out, ref);
}

TEST_F(DslTest, NotificationsArePostedAsTheCursorPassesTheirFrame) {
  loadCounting(0, 1000);
  MixNotifyQueue q;
  // Offsets are in bytes, two for each mono 16-bit frame, so these mark frames 99, 500 and 999.
  const uint32_t offsets[] = {2 * 99, 2 * 500, 2 * 999};
  ASSERT_EQ(MIXsetNotifications(0, offsets, 3, &q), 1);
  const uint32_t outside[] = {2000};
  // The buffer is 2000 bytes long, so offset 2000 is the first one outside. The refused call
  // leaves the three earlier notifications armed, as the pops below show.
  EXPECT_EQ(MIXsetNotifications(0, outside, 1, &q), 0);
  ASSERT_EQ(DSLplay(0, 1), 1);
  // Plays frames 0 to 98, one short of the first mark. tryPop gives the index of the mark passed,
  // or -1 when the queue is empty.
  pump(99);
  EXPECT_EQ(q.tryPop(), -1);
  pump(1);
  EXPECT_EQ(q.tryPop(), 0);
  pump(400);
  EXPECT_EQ(q.tryPop(), -1);
  pump(1);
  EXPECT_EQ(q.tryPop(), 1);
  pump(499);
  EXPECT_EQ(q.tryPop(), 2);  // the last frame, as the ring wraps
  pump(100);
  // Marks stay armed after they fire: the second round passes frame 99 again.
  EXPECT_EQ(q.tryPop(), 0);
}

TEST_F(DslTest, StaticLoopsAreSampleExact) {
  for (int loopStart : {0, 250}) {
    loadCounting(0, 1000);
    SoundChannelTable[0].loopStart = loopStart;
    SoundChannelTable[0].loopEnd = 600;
    ASSERT_EQ(DSLplay(0, 0), 1);
    auto out = left(2000);
    std::vector<int16_t> ref;
    // loopEnd is exclusive: frame 599 is followed by loopStart. With loopStart 250 the repeated
    // part is 350 frames long, so output frame 600 is 250 and so is frame 950.
    for (int i = 0; ref.size() < 2000; ++i) ref.push_back(static_cast<int16_t>(i < 600 ? i : loopStart + (i - 600) % (600 - loopStart)));
    EXPECT_EQ(out, ref) << loopStart;
    EXPECT_EQ(DSLstop(0), 1);
  }
}

TEST_F(DslTest, LoopFlagRepeatsTheWholeBufferAndLoopEndZeroArmsNothing) {
  loadCounting(0, 300);
  SoundChannelTable[0].loopEnd = 0;
  // The loop here comes from the play flag alone, so the cursor wraps at the buffer's end, 300,
  // back to 0.
  ASSERT_EQ(DSLplay(0, 1), 1);
  auto out = left(700);
  for (int i = 0; i < 700; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], i % 300) << i;
}

TEST_F(DslTest, ANonLoopingSoundStopsAtItsEndRewound) {
  loadCounting(0, 1000);
  ASSERT_EQ(DSLplay(0, 0), 1);
  EXPECT_EQ(DSLgetPosition(0), 0);
  auto out = left(1200);
  EXPECT_EQ(out[999], 999);
  EXPECT_EQ(out[1000], 0);
  EXPECT_EQ(out[1199], 0);
  EXPECT_EQ(DSLgetPosition(0), -1);
  // The channel's flag outlives the end of the sound; it is the DSLgetStatus call below that
  // notices the end and clears it.
  EXPECT_TRUE(SoundChannelTable[0].state & SoundStatePlaying);
  uint32_t status = 1;
  EXPECT_EQ(DSLgetStatus(0, &status), 1);
  EXPECT_EQ(status, 0u);
  EXPECT_FALSE(SoundChannelTable[0].state & SoundStatePlaying);
  // Played again without a stop, it starts at the beginning.
  ASSERT_EQ(DSLplay(0, 0), 1);
  EXPECT_EQ(left(3), (std::vector<int16_t>{0, 1, 2}));
  uint32_t playing = 0;
  EXPECT_EQ(DSLgetStatus(0, &playing), 1);
  EXPECT_EQ(playing, SoundStatePlaying);
}

TEST_F(DslTest, ALoopEndBeyondTheSoundFailsThePlay) {
  loadCounting(0, 100);
  SoundChannelTable[0].loopEnd = 101;
  EXPECT_EQ(DSLplay(0, 0), 0);
  uint32_t status = 1;
  EXPECT_EQ(DSLgetStatus(0, &status), 1);
  EXPECT_EQ(status, 0u);
  // Since the end is exclusive, a loopEnd equal to the length is still valid.
  SoundChannelTable[0].loopEnd = 100;
  EXPECT_EQ(DSLplay(0, 0), 1);
}

TEST_F(DslTest, RunningPositionFollowsTheMonitorRules) {
  struct Case {
    int32_t total, logicalStart, logicalEnd;
    int advance;
    int32_t position;
  };
  // With a total of 1000 the position wraps there, so 1200 gives 200. With a logical loop it goes
  // back by the loop's length, so 950 gives 100 + (950 - 900) = 150. With neither it keeps
  // counting, even past the ring's end.
  const Case cases[] = {
      {1000, -1, -1, 1200, 200},
      {0, 100, 900, 950, 150},
      {0, -1, -1, 1500, 1500},
      {0, -1, -1, 2100, 2100},  // ring wrap of the 2000-frame buffer counts
  };
  for (const auto& c : cases) {
    loadCounting(0, 2000);
    SoundChannelTable[0].totalSamples = c.total;
    SoundChannelTable[0].logicalLoopStart = c.logicalStart;
    SoundChannelTable[0].logicalLoopEnd = c.logicalEnd;
    ASSERT_EQ(DSLplay(0, 1), 1);
    // Steps of 50 frames keep each pump far shorter than the 2000-frame ring; a cursor alone
    // cannot show that a full turn has gone by.
    for (int done = 0; done < c.advance; done += 50) pump(std::min(50, c.advance - done));
    EXPECT_EQ(SoundChannelTable[0].position, c.position) << c.total << "/" << c.logicalEnd << "/" << c.advance;
    DSLstop(0);
  }
}

TEST_F(DslTest, LoopJumpSetsPositionAndLastCursor) {
  loadCounting(0, 1000);
  SoundChannelTable[0].loopStart = 100;
  SoundChannelTable[0].loopEnd = 500;
  ASSERT_EQ(DSLplay(0, 0), 1);
  pump(600);
  // 600 frames run 100 past the loop end, which lands at 100 + 100 = 200. Unlike a ring wrap, the
  // jump takes the position back with the cursor.
  EXPECT_EQ(SoundChannelTable[0].position, 200);
  EXPECT_EQ(SoundChannelTable[0].lastCursor, 200);
}

TEST_F(DslTest, WriteStreamWrapsAroundTheRingEnd) {
  SoundChannel& c = SoundChannelTable[4];
  WAVEsetPcm(&c.format, 1, 16, 44100);
  // Format and size are set before DSLcreateStream, which has no other source for them: 16 bytes
  // are a ring of eight mono frames.
  c.dataBytes = 16;
  ASSERT_EQ(DSLcreateStream(4), 1);
  const auto bytes = TESTpcmBytes({6, 7, 8, 9});
  // Four bytes fit at offset 12, and the other four go on at offset 0.
  EXPECT_EQ(DSLwriteStream(4, 12, bytes.data(), 8), 8u);
  // An offset at the ring's end, or data longer than the ring, is refused whole; the render below
  // finds the earlier samples untouched.
  EXPECT_EQ(DSLwriteStream(4, 16, bytes.data(), 2), 0u);
  EXPECT_EQ(DSLwriteStream(4, 0, std::vector<uint8_t>(18).data(), 18), 0u);
  DSLsetVolume(4, 100);
  ASSERT_EQ(DSLplay(4, 0), 1);
  EXPECT_EQ(left(8), (std::vector<int16_t>{8, 9, 0, 0, 0, 0, 6, 7}));
}

TEST_F(DslTest, LoadFailureIsLogged) {
  EXPECT_EQ(DSLloadTable(0, "missing.wav"), 0);
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].first, 0x7000000u);
  EXPECT_EQ(logs[0].second, "Sound Load Error:[missing.wav]\n");
}

TEST_F(DslTest, ReleaseStopsEverythingAndFreesTheChannels) {
  loadCounting(0, 1000);
  loadCounting(1, 1000);
  ASSERT_EQ(DSLplay(0, 1), 1);
  DSLrelease();
  EXPECT_EQ(SoundAvailable, 0);
  EXPECT_EQ(MIXhasBuffer(0), 0);
  // With the device gone the pump has nothing to render and returns no bytes, not silence.
  EXPECT_TRUE(HOSTpumpAudio(10).empty());
  ASSERT_EQ(DSLcreate(token(), 0x800), 1);
  // Channel 1 was loaded but not played; its buffer is gone as well and does not come back with a
  // new device.
  EXPECT_EQ(MIXhasBuffer(1), 0);
}

}  // namespace

namespace {

TEST_F(DslTest, MovieStreamsPlayWhatIsPushedAndCountIt) {
  ASSERT_EQ(MIXmovieOpen(2, 44100, 2), 1);
  EXPECT_EQ(MIXmovieOpen(8, 44100, 2), 0);
  const int16_t frames[] = {10, 20, 30, 40, 50, 60};
  // Counts are in frames, not samples: six values are three stereo frames.
  EXPECT_EQ(MIXmoviePush(2, frames, 3), 3);
  ASSERT_EQ(MIXmovieSetGain(2, 0, -10000), 1);  // balance hard left
  EXPECT_EQ(pump(4), (std::vector<int16_t>{10, 0, 30, 0, 50, 0, 0, 0}));
  // The fourth rendered frame was silence from an empty queue and does not count as played.
  EXPECT_EQ(MIXmoviePlayed(2), 3);
  EXPECT_EQ(MIXmovieQueued(2), 0);
  MIXmovieClose(2);
  EXPECT_EQ(MIXmoviePush(2, frames, 1), 0);
}

}  // namespace
