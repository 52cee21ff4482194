// The Ogg stream module's slots and players, and the sound layer on the null
// device and SDL's dummy driver in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/host/audio.h"
#include "shared/clock.h"
#include "platform/sound/sound.h"
#include "support/sound_test_fixture.h"

namespace {

// Tests of the Ogg module's slot calls, followed by one test that plays on real-time devices.
// OggModuleTest creates the sound device, then starts the module, then puts an encoded ramp as
// bgm.ogg; a slot is opened, played, stopped and closed by number. Decoding runs on the player's
// own thread, so a test polls with eventually() before it pumps audio or checks a state that
// thread sets. RealTimeSoundTest switches to the real clock and pumps nothing: the device pulls
// the sound while the test waits for both sounds to end.
bool eventually(const std::function<bool()>& cond, int ms = 20000) {
  for (int i = 0; i < ms; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return cond();
}

// Only the address is used, as a non-null window handle for DSLcreate.
int window;
WindowHandle token() { return reinterpret_cast<WindowHandle>(&window); }

class OggModuleTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_EQ(DSLcreate(token(), 0x800), 1);
    ASSERT_EQ(OGGstartup(), 1);
    // Encoded once for the whole run, while the file is put again for each test.
    static const auto ogg = TESToggEncode(TESTrampPcm(100000, 2), 2, 44100);
    put("bgm.ogg", ogg);
  }
};

TEST_F(OggModuleTest, EmptySlotsGiveTheirFailureValues) {
  EXPECT_EQ(OGGplayStream(0, "bgm.ogg", -1, -1, 100, 100), 0);
  // Setting the volume of an empty slot still reports success, unlike the calls around it.
  EXPECT_EQ(OGGsetVolume(0, 50, 50), 1);
  EXPECT_EQ(OGGdecodeToChannel(0), -1);
  EXPECT_EQ(OGGstopStream(0), 0);
  EXPECT_EQ(OGGsetLoop(0, 1, 2), 0);
  EXPECT_EQ(OGGcloseStream(0), 0);
  EXPECT_EQ(OGGgetPos(0), -1);
  // Both numbers fail even at opening, although bgm.ogg exists, so a bad slot number is told apart
  // from a missing file.
  for (int slot : {-1, 32}) {
    EXPECT_EQ(OGGopenStream(slot, "bgm.ogg"), 0);
    EXPECT_EQ(OGGplayStream(slot, "bgm.ogg", -1, -1, 100, 100), 0);
    EXPECT_EQ(OGGdecodeToChannel(slot), -1);
    EXPECT_EQ(OGGgetPos(slot), -1);
  }
  EXPECT_EQ(OGGfileExists("bgm.ogg"), 1);
  EXPECT_EQ(OGGfileExists("none.ogg"), 0);
  EXPECT_EQ(OGGrefresh(), 1);
}

TEST_F(OggModuleTest, ThirtyThreePlayersAtMost) {
  std::vector<OggPlayer*> made;
  for (int i = 0; i < 32; ++i) {
    made.push_back(OGGcreate());
    ASSERT_NE(made.back(), nullptr);
    EXPECT_EQ(made.back()->index, i + 1);  // entry 0 is the default player
  }
  EXPECT_EQ(OGGcreate(), nullptr);
  // made[5] holds entry 6 because entries start at 1. With the table full, that is the one entry
  // the next create can take.
  OGGdestroy(made[5]);
  EXPECT_EQ(OGGcreate()->index, 6);
}

TEST_F(OggModuleTest, WithoutADeviceNoStreamOpens) {
  DSLrelease();
  EXPECT_EQ(OGGopenStream(0, "bgm.ogg"), 0);
}

TEST_F(OggModuleTest, PositionStaysInsideTheLoop) {
  ASSERT_EQ(OGGopenStream(2, "bgm.ogg"), 1);
  ASSERT_EQ(OGGplayStream(2, "bgm.ogg", 20000, 90000, 100, 100), 1);
  EXPECT_STREQ(SoundChannelTable[2].name, "bgm.ogg");
  StreamBuffer* sb = StreamSlotTable[2].buffer;
  int32_t last = 0, top = 0;
  bool wrapped = false;
  for (int i = 0; i < 60; ++i) {
    // A full ring before each pump keeps a slow decoder from causing a gap.
    ASSERT_TRUE(eventually([&] { return sb->isFull(); }));
    HOSTpumpAudio(4096);
    const int32_t pos = OGGgetPos(2);
    ASSERT_GE(pos, 0);
    EXPECT_LT(pos, 90000);
    // The position can only fall by wrapping, and it must then land at or after the loop start.
    if (pos < last) {
      wrapped = true;
      EXPECT_GE(pos, 20000);
    }
    last = pos;
    top = std::max(top, pos);
  }
  EXPECT_TRUE(wrapped);
  // Steps of 4096 frames put the last position before a wrap at 85904 or later, so 85000 must be
  // passed.
  EXPECT_GT(top, 85000);
  EXPECT_EQ(OGGsetLoop(2, -1, -1), 1);
  EXPECT_EQ(OGGstopStream(2), 1);
  EXPECT_EQ(OGGgetPos(2), -1);
  // A slot plays once per open.
  EXPECT_EQ(OGGplayStream(2, "bgm.ogg", -1, -1, 100, 100), 0);
  EXPECT_EQ(OGGcloseStream(2), 1);
}

TEST_F(OggModuleTest, StopWhilePausedAndCloseWhilePlaying) {
  ASSERT_EQ(OGGopenStream(1, "bgm.ogg"), 1);
  ASSERT_EQ(OGGplayStream(1, "bgm.ogg", 0, -1, 80, 30), 1);
  int32_t v, p;
  ASSERT_TRUE(MIXgetVolume(1, &v) && MIXgetPan(1, &p));
  // The numbers fit (80 - 100) * 100 = -2000 for the volume and (30 - 80) * 100 = -5000 for the
  // pan.
  EXPECT_EQ(v, -2000);
  EXPECT_EQ(p, -5000);
  ASSERT_EQ(StreamSlotTable[1].player->pause(), 1);
  EXPECT_EQ(OGGstopStream(1), 1);
  ASSERT_EQ(OGGopenStream(3, "bgm.ogg"), 1);
  ASSERT_EQ(OGGplayStream(3, "bgm.ogg", 0, -1, 100, 100), 1);
  EXPECT_EQ(OGGcloseStream(3), 1);
  ASSERT_EQ(OGGopenStream(4, "bgm.ogg"), 1);
  ASSERT_EQ(OGGplayStream(4, "bgm.ogg", 0, -1, 100, 100), 1);
  // Shutdown with a stream playing (TearDown) ends its threads.
}

TEST_F(OggModuleTest, DecodeToChannelThenPlayStatically) {
  ASSERT_EQ(OGGopenStream(6, "bgm.ogg"), 1);
  EXPECT_EQ(OGGdecodeToChannel(6), 1);
  // The slot is closed before playing, so the channel must own its samples and not lean on the
  // player.
  EXPECT_EQ(OGGcloseStream(6), 1);
  DSLsetVolume(6, 100);
  ASSERT_EQ(DSLplay(6, 0), 1);
  auto out = pump(100000);
  // Vorbis is lossy, so the reference is the decoded stream and not the ramp that was encoded.
  const auto ref = TESToggDecode(TESToggEncode(TESTrampPcm(100000, 2), 2, 44100));
  EXPECT_EQ(out, ref);
}

TEST_F(OggModuleTest, StartupAndShutdownTwiceInARow) {
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(OGGopenStream(0, "bgm.ogg"), 1);
    ASSERT_EQ(OGGplayStream(0, "bgm.ogg", 0, -1, 100, 100), 1);
    // Shutdown comes while the stream plays and before the device is released; the device must be
    // back before the next startup, since opening a stream needs it.
    EXPECT_EQ(OGGshutdown(), 1);
    EXPECT_EQ(OggModule.handle, 0u);
    DSLrelease();
    ASSERT_EQ(DSLcreate(token(), 0x800), 1);
    ASSERT_EQ(OGGstartup(), 1);
    EXPECT_NE(OggDefaultPlayer, nullptr);
  }
}

// The real-time devices: a WAV and an Ogg stream play to their ends.
class RealTimeSoundTest : public SoundTest, public ::testing::WithParamInterface<AudioBackend> {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    HOSTuseRealClock();
    // The last argument 0 keeps a driver already set in the environment. This must come before
    // DSLcreate, which brings the device up.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    HOSTsetAudioBackend(GetParam());
  }
};

TEST_P(RealTimeSoundTest, AWavAndAnOggStreamPlayToTheirEnds) {
  ASSERT_EQ(DSLcreate(token(), 0x800), 1);
  ASSERT_EQ(OGGstartup(), 1);
  put("se.wav", TESTwavFile(1, 16, 22050, TESTpcmBytes(TESTrampPcm(4410, 1))));
  ASSERT_EQ(DSLloadTable(9, "se.wav"), 1);
  ASSERT_EQ(DSLplay(9, 0), 1);
  put("short.ogg", TESToggEncode(TESTrampPcm(8820, 2), 2, 44100));
  ASSERT_EQ(OGGopenStream(0, "short.ogg"), 1);
  ASSERT_EQ(OGGplayStream(0, "short.ogg", -1, -1, 100, 100), 1);
  // Starts at 1 so that a status call that writes nothing cannot pass for a finished sound.
  uint32_t status = 1;
  EXPECT_TRUE(eventually([&] { return DSLgetStatus(9, &status) && status == 0; }));
  EXPECT_TRUE(eventually([&] { return StreamSlotTable[0].player->threadActive() == 0; }));
  EXPECT_EQ(OGGshutdown(), 1);
  DSLrelease();
}

INSTANTIATE_TEST_SUITE_P(Devices, RealTimeSoundTest, ::testing::Values(AudioBackend::Null, AudioBackend::Sdl),
                         [](const auto& info) { return info.param == AudioBackend::Null ? "Null" : "SdlDummy"; });

}  // namespace
