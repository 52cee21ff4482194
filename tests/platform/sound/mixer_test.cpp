// The mixer's render path: no allocation and no long hold of its mutex, its
// notification ring, and long requests split into blocks.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include "platform/host/audio.h"
#include "platform/sound/mixer.h"
#include "platform/sound/sound.h"
#include "support/sound_test_fixture.h"

// Allocation counting for this binary: every operator new counts while the
// calling thread has its flag up, then goes on to the definition it replaces
// (the sanitizers' or the C++ library's), so their checks stay in force.
namespace {

thread_local bool countAllocations = false;
thread_local uint64_t allocationCount = 0;

template <class Fn>
Fn replacedDefinition(const char* symbol) {
  void* p = dlsym(RTLD_NEXT, symbol);
  if (!p) {
    std::fprintf(stderr, "mixer_test: no %s to forward to\n", symbol);
    std::abort();
  }
  Fn fn;
  std::memcpy(&fn, &p, sizeof fn);
  return fn;
}

using PlainNew = void* (*)(std::size_t);
using AlignedNew = void* (*)(std::size_t, std::align_val_t);

}  // namespace

void* operator new(std::size_t n) {
  static const PlainNew next = replacedDefinition<PlainNew>("_Znwm");
  if (countAllocations) ++allocationCount;
  return next(n);
}
void* operator new[](std::size_t n) {
  static const PlainNew next = replacedDefinition<PlainNew>("_Znam");
  if (countAllocations) ++allocationCount;
  return next(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
  static const AlignedNew next = replacedDefinition<AlignedNew>("_ZnwmSt11align_val_t");
  if (countAllocations) ++allocationCount;
  return next(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  static const AlignedNew next = replacedDefinition<AlignedNew>("_ZnamSt11align_val_t");
  if (countAllocations) ++allocationCount;
  return next(n, a);
}

namespace {

// Renders one block as the device thread would, counting its allocations.
uint64_t renderCounted(uint8_t* out, int frames) {
  const uint64_t before = allocationCount;
  countAllocations = true;
  MIXrender(nullptr, out, frames);
  countAllocations = false;
  return allocationCount - before;
}

class MixerTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_EQ(DSLcreate(&HOSTvideo(), 0x800), 1);
  }
  // Loads a mono 16-bit WAV of `samples` into channel ch at full volume.
  void load(int ch, const std::vector<int16_t>& samples, uint32_t rate = 44100) {
    const std::string name = "m" + std::to_string(ch) + ".wav";
    put(name, TESTwavFile(1, 16, rate, TESTpcmBytes(samples)));
    ASSERT_EQ(DSLloadTable(ch, name.c_str()), 1);
    ASSERT_EQ(DSLsetVolume(ch, 100), 1);
  }
};

TEST_F(MixerTest, EightStreamsAndAMovieRenderWithoutAllocating) {
  // The counter itself sees an allocation on the flagged thread.
  static void* volatile sink;
  countAllocations = true;
  const uint64_t before = allocationCount;
  sink = new int[4];
  countAllocations = false;
  EXPECT_GE(allocationCount - before, 1u);  // new[] may count twice, through new
  delete[] static_cast<int*>(sink);

  // Eight stream rings of 4096-frame segments: a notification every 93 ms of
  // sound on each, drained by each ring's own notify thread.
  constexpr uint32_t kSeg = 16384;
  StreamFormat format{2, 16, 44100, kSeg};
  std::unique_ptr<StreamBuffer> streams[8];
  std::vector<uint8_t> segments[8];
  for (int i = 0; i < 8; ++i) {
    segments[i].resize(kSeg);
    const int16_t v = static_cast<int16_t>(100 * (i + 1));
    for (uint32_t b = 0; b < kSeg; b += 2) std::memcpy(&segments[i][b], &v, 2);
    streams[i] = std::make_unique<StreamBuffer>();
    streams[i]->channel = i;
    ASSERT_EQ(streams[i]->create(0, &format), 1);
    streams[i]->setVolume(100, 100);
  }
  ASSERT_EQ(MIXmovieOpen(0, 44100, 2), 1);
  std::vector<int16_t> movie(2 * 2048, 100);
  int64_t written[8] = {};
  uint64_t allocations = 0;
  std::vector<uint8_t> out(512 * 4);
  for (int block = 0; block < 12000; ++block) {
    // Each ring refilled and its notifications all taken before the block, so
    // that no ring ever plays out: one block passes at most one segment end.
    for (int i = 0; i < 8; ++i) {
      while (!streams[i]->isFull()) {
        if (streams[i]->freeSegmentCount() == 0) {
          std::this_thread::yield();
          continue;
        }
        ASSERT_EQ(streams[i]->write(segments[i].data(), kSeg, 0, -1, -1), 1);
        ++written[i];
      }
    }
    if (MIXmovieQueued(0) < 4096) MIXmoviePush(0, movie.data(), 2048);
    allocations += renderCounted(out.data(), 512);
  }
  EXPECT_EQ(allocations, 0u);
  // Each ring took one segment per segment end passed before the last block:
  // no notification was lost, and every ring is still playing.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(written[i], 8 + (11999 * 512) / 4096) << i;
    EXPECT_EQ(MIXisPlaying(i), 1) << i;
  }
  int16_t last[2];
  std::memcpy(last, &out[out.size() - 4], 4);
  EXPECT_EQ(last[0], 100 * 36 + 100);  // the eight streams and the movie, summed
  EXPECT_EQ(last[1], 100 * 36 + 100);
  for (auto& s : streams) s->destroy();
}

TEST_F(MixerTest, LargeCopiesHoldTheMixerLockOneChunkAtATime) {
  // A whole sound goes into its buffer before the mixer holds it.
  std::vector<int16_t> big(1 << 19);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<int16_t>(i * 7);
  load(0, big);
  EXPECT_EQ(MIXlargestLockedCopy(), 0u);
  ASSERT_EQ(MIXsetCursor(0, static_cast<uint32_t>(2 * (big.size() - 3))), 1);
  ASSERT_EQ(DSLplay(0, 0), 1);
  auto tail = pump(3);
  EXPECT_EQ(tail, (std::vector<int16_t>{big[big.size() - 3], big[big.size() - 3], big[big.size() - 2],
                                        big[big.size() - 2], big[big.size() - 1], big[big.size() - 1]}));
  DSLstop(0);

  // A stream write larger than a chunk, across the end of the ring, lands whole.
  SoundChannel& c = SoundChannelTable[1];
  WAVEsetPcm(&c.format, 1, 16, 44100);
  c.dataBytes = 4 * MixCopyChunkBytes;
  ASSERT_EQ(DSLcreateStream(1), 1);
  std::vector<int16_t> block(3 * MixCopyChunkBytes / 2 + 5);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>(1000 + i);
  const uint32_t at = 2 * MixCopyChunkBytes + 2;
  const auto bytes = TESTpcmBytes(block);
  ASSERT_EQ(DSLwriteStream(1, at, bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
  EXPECT_LE(MIXlargestLockedCopy(), MixCopyChunkBytes);
  EXPECT_GT(MIXlargestLockedCopy(), 0u);
  DSLsetVolume(1, 100);
  ASSERT_EQ(DSLplay(1, 1), 1);
  auto ring = pump(static_cast<int>(2 * MixCopyChunkBytes));
  const size_t ringFrames = 2 * MixCopyChunkBytes, start = at / 2;
  for (size_t i = 0; i < block.size(); ++i)
    ASSERT_EQ(ring[2 * ((start + i) % ringFrames)], block[i]) << i;

  // A movie push: in chunks, and never more than the stream's ring holds.
  DSLstop(1);
  ASSERT_EQ(MIXmovieOpen(1, 44100, 2), 1);
  std::vector<int16_t> frames(2 * (MixMovieMinFrames + 100));
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<int16_t>(i / 2 % 20000);
  EXPECT_EQ(MIXmoviePush(1, frames.data(), MixMovieMinFrames + 100), MixMovieMinFrames);
  EXPECT_EQ(MIXmovieQueued(1), MixMovieMinFrames);
  EXPECT_LE(MIXlargestLockedCopy(), MixCopyChunkBytes);
  EXPECT_EQ(pump(2), (std::vector<int16_t>{0, 0, 1, 1}));
  // Room for two more frames, which go round the ring's end and play last.
  const int16_t more[] = {-5, -6, -7, -8, -9, -10};
  EXPECT_EQ(MIXmoviePush(1, more, 3), 2);
  auto played = pump(MixMovieMinFrames);
  for (int i = 0; i < MixMovieMinFrames - 2; ++i)
    ASSERT_EQ(played[2 * static_cast<size_t>(i)], static_cast<int16_t>((i + 2) % 20000)) << i;
  EXPECT_EQ(std::vector<int16_t>(played.end() - 4, played.end()), (std::vector<int16_t>{-5, -6, -7, -8}));
  EXPECT_EQ(MIXmovieQueued(1), 0);
}

TEST_F(MixerTest, ALongRequestRendersAsItsBlocksWould) {
  // A looped, resampled sound, a second looping one and a movie stream.
  std::vector<int16_t> a(3000), b(777);
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<int16_t>(i * 5 - 4000);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<int16_t>(300 - i);
  const int total = 3 * MixBlockFrames + 123;
  struct Result {
    std::vector<int16_t> samples;
    int32_t position;
    int64_t moviePlayed;
  };
  auto render = [&](int piece) {
    load(0, a, 22050);
    load(1, b);
    SoundChannelTable[0].loopStart = 500;
    SoundChannelTable[0].loopEnd = 2500;
    EXPECT_EQ(DSLplay(0, 0), 1);
    EXPECT_EQ(DSLplay(1, 1), 1);
    EXPECT_EQ(MIXmovieOpen(2, 32000, 1), 1);
    std::vector<int16_t> m(8000);
    for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<int16_t>(i % 200);
    EXPECT_EQ(MIXmoviePush(2, m.data(), static_cast<int>(m.size())), 8000);
    Result r;
    for (int done = 0; done < total;) {
      const int n = std::min(total - done, piece);
      auto s = pump(n);
      r.samples.insert(r.samples.end(), s.begin(), s.end());
      done += n;
    }
    r.position = SoundChannelTable[0].position;
    r.moviePlayed = MIXmoviePlayed(2);
    DSLstop(0);
    DSLstop(1);
    MIXmovieClose(2);
    return r;
  };
  const Result whole = render(total), pieces = render(1000);
  ASSERT_EQ(whole.samples.size(), static_cast<size_t>(2 * total));
  EXPECT_EQ(whole.samples, pieces.samples);
  EXPECT_EQ(whole.position, pieces.position);
  EXPECT_EQ(whole.moviePlayed, pieces.moviePlayed);
  EXPECT_GT(whole.moviePlayed, 8000 * 9 / 10);
}

TEST(MixNotifyQueueTest, KeepsOrderAcrossTheRingAndDropsTheNewestWhenFull) {
  MixNotifyQueue q;
  // Several passes round the ring, in order.
  for (uint32_t i = 0; i < 3 * MixNotifyQueue::kCapacity; ++i) {
    q.post(static_cast<int>(i % 8));
    if (i % 3 == 2) {
      EXPECT_EQ(q.tryPop(), static_cast<int>((i - 2) % 8));
      EXPECT_EQ(q.tryPop(), static_cast<int>((i - 1) % 8));
      EXPECT_EQ(q.tryPop(), static_cast<int>(i % 8));
    }
  }
  EXPECT_EQ(q.tryPop(), -1);
  // Full: the waiting entries stay, the new ones are counted.
  for (uint32_t i = 0; i < MixNotifyQueue::kCapacity + 5; ++i) q.post(static_cast<int>(i % 7));
  EXPECT_EQ(q.size(), MixNotifyQueue::kCapacity);
  EXPECT_EQ(q.dropped(), 5u);
  for (uint32_t i = 0; i < MixNotifyQueue::kCapacity; ++i) ASSERT_EQ(q.tryPop(), static_cast<int>(i % 7)) << i;
  EXPECT_EQ(q.tryPop(), -1);
  q.post(4);
  q.post(5);
  q.clear();
  EXPECT_EQ(q.size(), 0u);
  q.post(6);
  EXPECT_EQ(q.tryPop(), 6);
}

TEST(MixNotifyQueueTest, APostOrACloseWakesTheWaiter) {
  MixNotifyQueue q;
  bool woke = false;
  std::thread waiter([&] { woke = q.waitPending(); });
  q.post(3);
  waiter.join();
  EXPECT_TRUE(woke);
  EXPECT_EQ(q.tryPop(), 3);

  std::thread closer([&] { woke = q.waitPending(); });
  q.close();
  closer.join();
  EXPECT_FALSE(woke);
  q.post(1);  // ignored while closed
  q.reopen();
  EXPECT_EQ(q.size(), 0u);
  q.post(2);
  EXPECT_TRUE(q.waitPending());
  EXPECT_EQ(q.tryPop(), 2);
}

}  // namespace
