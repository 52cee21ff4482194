// The Ogg stream player: loops, ends, commands and damaged streams, played
// into a real stream buffer under the manual pump.
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "shared/debuglog.h"
#include "platform/host/audio.h"
#include "platform/sound/sound.h"
#include "support/sound_test_fixture.h"

namespace {

// Tests of one OggPlayer that decodes on its own thread into a StreamBuffer, whose audio the test
// pulls by hand. The usual path is openFile, loop points, play, then pumpSegment in a loop, which
// waits for a full ring before it takes a segment. The output is compared sample for sample with a
// separate decode of the same bytes. The player's callback puts its codes in a list shared by the
// tests, guarded by a mutex, and CountingBuffer watches the writes on their way to the ring.
constexpr int kFrames = 100000;
// A 16-bit stereo frame takes 4 bytes, so a 65536-byte segment holds 16384 frames.
constexpr int kSegFrames = 65536 / 4;

bool eventually(const std::function<bool()>& cond, int ms = 20000) {
  for (int i = 0; i < ms; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One last look after the final sleep, so a condition met in that last millisecond still counts.
  return cond();
}

const std::vector<uint8_t>& stereoOgg() {
  static const std::vector<uint8_t> ogg = TESToggEncode(TESTrampPcm(kFrames, 2), 2, 44100);
  return ogg;
}
// Vorbis does not give back the ramp exactly, so this decode is what the player's output must
// equal.
const std::vector<int16_t>& stereoRef() {
  static const std::vector<int16_t> ref = TESToggDecode(stereoOgg());
  return ref;
}

// Rewrites the granule position of the last page, so the stream claims more
// frames than it holds.
std::vector<uint8_t> claimLonger(std::vector<uint8_t> ogg, int64_t extra) {
  // The scan keeps the last match of the page marker, which is the start of the final page.
  size_t last = 0;
  for (size_t i = 0; i + 4 <= ogg.size(); ++i)
    if (std::memcmp(&ogg[i], "OggS", 4) == 0) last = i;
  ogg_page og;
  og.header = &ogg[last];
  // An Ogg page header is 27 fixed bytes plus one byte per segment, and byte 26 holds the segment
  // count.
  og.header_len = 27 + ogg[last + 26];
  og.body = &ogg[last] + og.header_len;
  og.body_len = static_cast<long>(ogg.size() - last) - og.header_len;
  int64_t g = 0;
  std::memcpy(&g, &ogg[last + 6], 8);
  g += extra;
  std::memcpy(&ogg[last + 6], &g, 8);
  // The checksum covers the header too; without a new one the decoder would reject the changed
  // page.
  ogg_page_checksum_set(&og);
  return ogg;
}

// Counts writes and silent writes on their way into the ring.
class CountingBuffer : public StreamBuffer {
 public:
  int write(const void* data, uint32_t count, int32_t a, int32_t b, int32_t c) override {
    const auto* p = static_cast<const uint8_t*>(data);
    bool silent = true;
    for (uint32_t i = 0; i < count && silent; ++i) silent = p[i] == 0;
    // The silence check comes first, and the counters move only if the ring accepted the write, so
    // a refused write on stop counts as nothing.
    const int r = StreamBuffer::write(data, count, a, b, c);
    if (r) {
      ++writes;
      // A sounding write sets the count back to 0, so at the end it holds just the run of silent
      // writes after the music.
      silent ? ++silentWrites : silentWrites = 0;
    }
    return r;
  }
  // Atomic because the decoder thread counts while the test thread reads.
  std::atomic<int> writes{0}, silentWrites{0};
};

std::mutex codesMutex;
std::vector<int> codes;
int32_t recordCode(int32_t code, int32_t, uint32_t) {
  std::lock_guard<std::mutex> lock(codesMutex);
  codes.push_back(code);
  return 0;
}
// Returns a copy made under the lock, so the caller can look through it while the player may still
// add codes.
std::vector<int> seenCodes() {
  std::lock_guard<std::mutex> lock(codesMutex);
  return codes;
}

class OggPlayerTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    static int window;
    ASSERT_EQ(DSLcreate(reinterpret_cast<WindowHandle>(&window), 0x800), 1);
    {
      // The list is global and would otherwise carry codes over from the test before.
      std::lock_guard<std::mutex> lock(codesMutex);
      codes.clear();
    }
    put("bgm.ogg", stereoOgg());
    sb.channel = 0;
    ASSERT_EQ(player.attachBuffer(&sb), 1);
    ASSERT_EQ(player.setCallback(&recordCode, 7), 1);
  }
  void TearDown() override {
    // The player is closed while the sound layer is still up, since its thread may be writing to a
    // buffer there.
    player.close();
    SoundTest::TearDown();
  }
  // Starts playing with both loop points set; full volume once started.
  void start(int32_t loopStart, int32_t loopEnd) {
    ASSERT_EQ(player.setLoopStart(loopStart), 1);
    ASSERT_EQ(player.setLoopEnd(loopEnd), 1);
    ASSERT_EQ(player.play(), 1);
    // The second condition covers a stream that ends early; waiting for the start alone could then
    // run into the time limit.
    ASSERT_TRUE(eventually([&] { return sb.hasStarted() || !player.threadActive(); }));
    sb.setVolume(100, 100);
  }
  // Pumps one segment once the decoder has filled the ring (or ended).
  bool pumpSegment(std::vector<int16_t>* out) {
    // Once the thread has ended nothing refills the ring, so the pump goes ahead without waiting
    // for it.
    if (!eventually([&] { return sb.isFull() || !player.threadActive(); })) return false;
    auto s = pump(kSegFrames);
    if (out) out->insert(out->end(), s.begin(), s.end());
    return true;
  }
  // Declared before the player, so it is destroyed after the player that is attached to it.
  CountingBuffer sb;
  OggPlayer player;
};

TEST_F(OggPlayerTest, TheFixtureDecodesToItsLength) {
  int channels = 0;
  EXPECT_EQ(TESToggDecode(stereoOgg(), &channels).size(), static_cast<size_t>(kFrames) * 2);
  EXPECT_EQ(channels, 2);
}

TEST_F(OggPlayerTest, LoopPlaysToItsEndThenFromItsStartSampleExact) {
  ASSERT_EQ(player.openFile("bgm.ogg"), 1);
  start(20000, 90000);
  std::vector<int16_t> out;
  while (out.size() < 2u * 200000) ASSERT_TRUE(pumpSegment(&out));
  const auto& ref = stereoRef();
  // The first pass runs from frame 0 to 90000 and each later one from 20000 to 90000. Thirteen
  // pumps give 212992 frames, which ends inside the third pass (160000 to 230000).
  std::vector<int16_t> expect(ref.begin(), ref.begin() + 2 * 90000);
  while (expect.size() < out.size()) expect.insert(expect.end(), ref.begin() + 2 * 20000, ref.begin() + 2 * 90000);
  expect.resize(out.size());
  // One index is reported instead of comparing the vectors directly, which would print hundreds of
  // thousands of samples on failure.
  size_t firstDiff = out.size();
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i] != expect[i]) {
      firstDiff = i;
      break;
    }
  EXPECT_EQ(firstDiff, out.size()) << "first difference at frame " << firstDiff / 2;
  EXPECT_EQ(player.getState(), 1);
  EXPECT_GE(player.tell(), 0);
  EXPECT_EQ(player.stop(), 1);
  EXPECT_EQ(player.getState(), 0);
  EXPECT_EQ(player.tell(), -1);
}

TEST_F(OggPlayerTest, WithoutLoopItPlaysToTheEndThenNineSilentBlocks) {
  ASSERT_EQ(player.openFile("bgm.ogg"), 1);
  start(-1, -1);
  std::vector<int16_t> out;
  while (player.threadActive()) ASSERT_TRUE(pumpSegment(&out));
  const auto& ref = stereoRef();
  // The output is longer than the reference because silence follows the music, so only the front
  // is compared.
  ASSERT_GE(out.size(), ref.size());
  EXPECT_TRUE(std::equal(ref.begin(), ref.end(), out.begin()));
  EXPECT_EQ(sb.silentWrites, 9);
  const auto c = seenCodes();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c.back(), 1);
  EXPECT_EQ(player.getState(), 0);
  // One play per open.
  EXPECT_EQ(player.play(), 0);
}

TEST_F(OggPlayerTest, LoopPointsAreClampedToTheStream) {
  ASSERT_EQ(player.openFile("bgm.ogg"), 1);
  // A start past the end is cut to the stream's 100000 frames.
  player.setLoopStart(120000);
  EXPECT_EQ(player.loopStartFrame(), 100000);
  player.setLoopStart(60);
  // The end is held against the current start: 50 lies before 60 and becomes 60. An end of -1
  // means the length of the stream, while a negative start is kept as -1.
  player.setLoopEnd(50);
  EXPECT_EQ(player.loopEndFrame(), 60);
  player.setLoopEnd(-1);
  EXPECT_EQ(player.loopEndFrame(), kFrames);
  EXPECT_EQ(SoundChannelTable[0].logicalLoopStart, 60);
  EXPECT_EQ(SoundChannelTable[0].logicalLoopEnd, kFrames);
  player.setLoopStart(-5);
  EXPECT_EQ(player.loopStartFrame(), -1);
}

TEST_F(OggPlayerTest, IdleCommandsAndTheMemoryCallbacks) {
  EXPECT_EQ(player.openFile("missing.ogg"), 0);
  // A failed open must leave the player free, because the same player opens bgm.ogg below.
  put("junk.ogg", std::string(500, 'x'));
  EXPECT_EQ(player.openFile("junk.ogg"), 0);
  EXPECT_EQ(player.play(), 0);
  ASSERT_EQ(player.openFile("bgm.ogg"), 1);
  EXPECT_EQ(player.openFile("bgm.ogg"), 0);
  EXPECT_EQ(player.pause(), 1);
  EXPECT_EQ(player.resume(), 1);
  // With nothing playing, seek fails although pause and resume report success.
  EXPECT_EQ(player.seek(100), 0);
  EXPECT_EQ(player.tell(), -1);
  EXPECT_EQ(OggPlayer::cbSeek(&player, 0, SEEK_END), 0);
  EXPECT_EQ(player.readPosition(), player.imageBytes());
  // 99 is not a valid origin; the position must stay at the end, so the read below gives 0 bytes.
  EXPECT_EQ(OggPlayer::cbSeek(&player, 0, 99), -1);
  char b[4];
  EXPECT_EQ(OggPlayer::cbRead(b, 1, 4, &player), 0u);
  // From offset 2 the marker "OggS" reads on as "gS", and four bytes read leave the position at 6.
  EXPECT_EQ(OggPlayer::cbSeek(&player, 2, SEEK_SET), 0);
  EXPECT_EQ(OggPlayer::cbRead(b, 1, 4, &player), 4u);
  EXPECT_EQ(std::memcmp(b, "gS", 2), 0);
  EXPECT_EQ(OggPlayer::cbTell(&player), 6);
  EXPECT_EQ(OggPlayer::cbClose(nullptr), -1);
  EXPECT_EQ(player.close(), 1);
  EXPECT_EQ(player.close(), 0);
}

TEST_F(OggPlayerTest, EmptyLoopRunsFromItsStartToTheEndOfTheStream) {
  ASSERT_EQ(player.openFile("bgm.ogg"), 1);
  start(60000, 60000);
  std::vector<int16_t> out;
  while (out.size() < 2u * 150000) ASSERT_TRUE(pumpSegment(&out));
  const auto& ref = stereoRef();
  EXPECT_TRUE(std::equal(ref.begin(), ref.end(), out.begin()));
  // The first pass is the whole stream, so the second starts at output frame 100000 and brings the
  // 40000 frames from 60000 on.
  EXPECT_TRUE(std::equal(ref.begin() + 2 * 60000, ref.end(), out.begin() + 2 * kFrames));
  EXPECT_EQ(player.getState(), 1);
  EXPECT_EQ(player.stop(), 1);
}

TEST_F(OggPlayerTest, ALoopAtTheVeryEndIsNoLoop) {
  ASSERT_EQ(player.openFile("bgm.ogg"), 1);
  start(120000, 0);  // clamped to 100000 / 100000: nothing to loop
  std::vector<int16_t> out;
  while (player.threadActive()) ASSERT_TRUE(pumpSegment(&out));
  EXPECT_EQ(seenCodes().back(), 1);
}

TEST_F(OggPlayerTest, EndOfStreamBeforeTheLoopEndCountsAsTheLoopEnd) {
  // The stream claims 150000 frames but holds about 100000, so the decoder runs dry before the
  // loop end of 150000.
  const auto longer = claimLonger(stereoOgg(), 50000);
  put("long.ogg", longer);
  ASSERT_EQ(player.openFile("long.ogg"), 1);
  start(20000, -1);
  EXPECT_EQ(player.loopEndFrame(), kFrames + 50000);
  std::vector<int16_t> out;
  while (out.size() < 2u * 200000) ASSERT_TRUE(pumpSegment(&out));
  // Decoded from the changed stream, because the last page's position also decides how many
  // samples the decoder keeps at the end.
  const auto ref = TESToggDecode(longer);
  const size_t decoded = ref.size();
  ASSERT_LT(decoded, 2u * (kFrames + 50000));
  EXPECT_TRUE(std::equal(ref.begin(), ref.end(), out.begin()));
  // decoded counts samples, not frames, so it is the offset of the second pass as it stands.
  EXPECT_TRUE(std::equal(ref.begin() + 2 * 20000, ref.begin() + 2 * 50000, out.begin() + static_cast<long>(decoded)));
  EXPECT_EQ(player.stop(), 1);

  // Without a loop the short stream simply ends.
  OggPlayer second;
  CountingBuffer sb2;
  sb2.channel = 1;
  second.attachBuffer(&sb2);
  second.setCallback(&recordCode, 0);
  ASSERT_EQ(second.openFile("long.ogg"), 1);
  second.setLoopStart(-1);
  second.setLoopEnd(-1);
  ASSERT_EQ(second.play(), 1);
  ASSERT_TRUE(eventually([&] { return sb2.hasStarted(); }));
  while (second.threadActive()) {
    ASSERT_TRUE(eventually([&] { return sb2.isFull() || !second.threadActive(); }));
    pump(kSegFrames);
  }
  EXPECT_EQ(seenCodes().back(), 1);
}

TEST_F(OggPlayerTest, ALoopEndMovedBehindThePositionJumpsAtOnce) {
  ASSERT_EQ(player.openFile("bgm.ogg"), 1);
  start(20000, 90000);
  // Three segments are 49152 frames, so the decoder is already beyond the new loop end of 30000.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pumpSegment(nullptr));
  EXPECT_EQ(player.setLoopEnd(30000), 1);
  std::vector<int16_t> out;
  // Twenty more segments flush what the ring still held from the old loop.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(pumpSegment(&out));
  // By now only the short loop plays: its frames come round every 10000.
  const auto& ref = stereoRef();
  const size_t tail = out.size() - 2 * 10000;
  bool found = false;
  // Where in the loop the tail begins is not known, so each of the 10000 phases is tried on 100
  // left samples. The modulo wraps a phase near the end: from 29950, k = 50 gives frame 20000.
  for (int start = 20000; start < 30000 && !found; ++start) {
    found = true;
    for (int k = 0; k < 100 && found; ++k) {
      const size_t frame = 20000 + static_cast<size_t>(start - 20000 + k) % 10000;
      found = out[tail + 2 * static_cast<size_t>(k)] == ref[2 * frame];
    }
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(player.getState(), 1);
  EXPECT_EQ(player.stop(), 1);
}

TEST_F(OggPlayerTest, CommandsAndStopReachADecoderBlockedInWrite) {
  ASSERT_EQ(player.openFile("bgm.ogg"), 1);
  start(20000, 90000);
  // No audio is pulled from here on, so the ring stays full and the decoder must wait; the short
  // sleep gives it time to get there.
  ASSERT_TRUE(eventually([&] { return sb.isFull(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Commands reach a decoder that waits for a segment, with no audio pulled.
  EXPECT_EQ(player.setLoopEnd(95000), 1);
  EXPECT_EQ(player.pause(), 1);
  EXPECT_EQ(player.getState(), 2);
  EXPECT_EQ(player.resume(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(player.stop(), 1);
  EXPECT_EQ(player.threadActive(), 0);
  // Stop returns only after the thread has ended and the stream buffer is gone.
  EXPECT_EQ(sb.isCreated(), 0);
}

TEST_F(OggPlayerTest, PauseResumeAndSeekWhilePlaying) {
  ASSERT_EQ(player.openFile("bgm.ogg"), 1);
  start(0, -1);
  ASSERT_TRUE(pumpSegment(nullptr));
  EXPECT_EQ(player.pause(), 1);
  EXPECT_EQ(player.getState(), 2);
  EXPECT_EQ(player.resume(), 1);
  EXPECT_EQ(player.getState(), 1);
  EXPECT_EQ(player.seek(50000), 1);
  // After a seek the ring is free again and refills from the new frame.
  std::vector<int16_t> out;
  ASSERT_TRUE(pumpSegment(&out));
  const auto& ref = stereoRef();
  bool found = false;
  // The new music may begin anywhere in the pumped segment, so the search moves one stereo frame
  // at a time and compares 100 frames.
  for (long at = 0; at + 200 < static_cast<long>(out.size()) && !found; at += 2)
    found = std::equal(out.begin() + at, out.begin() + at + 200, ref.begin() + 2 * 50000);
  EXPECT_TRUE(found);
  EXPECT_EQ(player.pause(), 1);
  EXPECT_EQ(player.stop(), 1);
  EXPECT_EQ(player.getState(), 0);
}

TEST_F(OggPlayerTest, AStreamShorterThanASegmentPlaysAndEnds) {
  const auto pcm = TESTrampPcm(3000, 1);
  const auto ogg = TESToggEncode(pcm, 1, 22050);
  put("short.ogg", ogg);
  ASSERT_EQ(player.openFile("short.ogg"), 1);
  start(-1, -1);
  // The music is just 6000 bytes, yet the buffer must start. start() also returns when the thread
  // has ended, so this is checked on its own.
  EXPECT_TRUE(sb.hasStarted());
  while (player.threadActive()) ASSERT_TRUE(pumpSegment(nullptr));
  EXPECT_EQ(seenCodes().back(), 1);
  EXPECT_EQ(sb.silentWrites, 9);
}

TEST_F(OggPlayerTest, SixChannelsFinishAtOnceWithCodeOne) {
  std::vector<std::string> logs;
  // The sink refers to the local logs, so it is taken off again before the test returns. The lines
  // are read only after the player's thread has ended.
  SYSsetDebugLogSink([&](int, uint32_t, const std::string& t) { logs.push_back(t); });
  put("six.ogg", TESToggEncode(TESTrampPcm(5000, 6), 6, 48000));
  ASSERT_EQ(player.openFile("six.ogg"), 1);
  ASSERT_EQ(player.setLoopStart(-1), 1);
  ASSERT_EQ(player.setLoopEnd(-1), 1);
  ASSERT_EQ(player.play(), 1);
  ASSERT_TRUE(eventually([&] { return !player.threadActive(); }));
  EXPECT_EQ(sb.hasStarted(), 0);
  EXPECT_EQ(seenCodes().back(), 1);
  bool named = false;
  for (const auto& l : logs) named = named || l.find("six.ogg") != std::string::npos;
  EXPECT_TRUE(named);
  SYSsetDebugLogSink(nullptr);
  // Decoding to a static channel refuses six channels as well.
  EXPECT_EQ(player.decodeAll(4), 0);
}

TEST_F(OggPlayerTest, DecodeAllFillsAStaticChannel) {
  ASSERT_EQ(player.openFile("bgm.ogg"), 1);
  player.setLoopStart(-1);
  player.setLoopEnd(-1);
  ASSERT_EQ(player.decodeAll(5), 1);
  EXPECT_EQ(SoundChannelTable[5].dataBytes, static_cast<uint32_t>(kFrames) * 4);
  EXPECT_EQ(SoundChannelTable[5].totalSamples, kFrames);
  // The static channel keeps -1 here, whereas a loop end of -1 set for a stream is stored as the
  // stream's length.
  EXPECT_EQ(SoundChannelTable[5].logicalLoopEnd, -1);
  EXPECT_EQ(player.decodeAll(32), 0);
  DSLsetVolume(5, 100);
  ASSERT_EQ(DSLplay(5, 0), 1);
  auto out = pump(kFrames);
  // At full volume the mixer must pass the samples through unchanged, so the match is exact.
  EXPECT_EQ(out, stereoRef());
}

}  // namespace
