// The movie player over generated MPEG-1 files, headless, on the virtual
// clock: pictures reach the bound cell's surface at their time; loops, ends,
// pauses, suspensions, mixed streams and the slot rules; with the manual
// sound pump, sound that starts late, ends early, changes its channel count
// or is damaged; the queue budget.
#include <gtest/gtest.h>

#include <limits>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/sound/sound_class.h"
#include "shared/debuglog.h"
#include "platform/display/surfaces.h"
#include "platform/files/files.h"
#include "platform/host/audio.h"
#include "shared/clock.h"
#include "platform/movie/movie.h"
#include "platform/sound/mixer.h"
#include "platform/sound/sound.h"
#include "platform/display/display.h"
#include "support/platform_fakes.h"
#include "support/files_fixture.h"
#include "support/fpk_writer.h"
#include "support/movie_fixture.h"

namespace {

constexpr int kCell = 7;
constexpr int kSurface = 120;

const std::vector<uint8_t>& movieBytes() {
  static const std::vector<uint8_t> bytes = TESTencodeMovie();
  return bytes;
}

class MovieTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    ASSERT_FALSE(movieBytes().empty());
    put("Movie/op.mpg", movieBytes());
    MOVinit();
    SoundClassTable = {{4, 4, 4}, {{100, 100}, {100, 100}, {100, 100}}};
    NoDrawFlag = 0;
    bind(kCell, kSurface, 64, 48);
  }
  void TearDown() override {
    MOVterm();
    for (int c : cells_) TESTfakeCellDelete(c);
    for (int s : surfaces_) DXGLdeleteSurf(s);
    FilesTest::TearDown();
  }

  // A cell showing a surface of its own.
  void bind(int cell, int surface, int w, int h) {
    FakeCell* r = &TESTfakeCell(cell);
    r->srcSurface = surface;
    r->shown = 1;
    cells_.push_back(cell);
    ASSERT_EQ(DXGLmakeSurf(surface, w, h, SurfHeapKind), 1);
    surfaces_.push_back(surface);
  }

  // Opens op.mpg into `slot` at (0, 0), its own size, visible.
  int open(int slot, const char* name = "op", int loop = 0, uint32_t flags = 1, int cell = kCell) {
    return MOVopen(slot, name, cell, 0, 0, -1, -1, flags, loop, 1.0f, -1, -1);
  }

  // Moves the clock on, lets the decoder catch up and polls once.
  int step(int slot, int ms) {
    HOSTclock().advance(static_cast<uint64_t>(ms));
    MOVsync(slot);
    return MOVpollEvents();
  }

  uint32_t pixel(int surface, int x, int y) {
    const SurfRec* r = SURFget(surface);
    const uint8_t* p = DXGLlock(surface, 1);
    uint32_t v;
    std::memcpy(&v, p + y * r->pitch + x * 4, 4);
    return v & 0xFFFFFF;
  }

  // Expects the surface to show frame k.
  void expectFrame(int k, int surface = kSurface, int x = 32, int y = 24) {
    const uint32_t got = pixel(surface, x, y);
    EXPECT_TRUE(TESTcolourNear(got, TESTmovieColour(k))) << "frame " << k << std::hex << ": got 0x" << got
                                                          << ", want 0x" << TESTmovieColour(k);
  }

  std::vector<int> cells_, surfaces_;
};

TEST_F(MovieTest, PicturesArriveAtTheirTimeFromTheFolderAndBothArchiveEntries) {
  FpkWriter("Movie\\").add("ARC.MPG", movieBytes()).add("SCR.MPG", movieBytes(), true).write(host("QARN_Mov.fpk"));
  ASSERT_EQ(FPKmount("QARN_Mov.fpk", 0, 0), 1);
  struct Case {
    const char* name;
    uint32_t flags;
    bool inMemory;
  } cases[] = {{"op", 1, false}, {"arc", 1, false}, {"arc", 0x20001, false}, {"scr", 1, true}, {"arc", 0x10001, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
    ASSERT_EQ(open(0, c.name, 0, c.flags), 1);
    const MovieSlot& m = MovieSlotTable[0];
    ASSERT_NE(m.player, nullptr);
    EXPECT_EQ(m.images[0] != nullptr, c.inMemory);
    EXPECT_EQ(m.sourceFlags[0] & 2u, 0u);  // never a temporary copy
    EXPECT_EQ(MOVfindByCell(kCell), 0);
    TESTfakeCell(kCell).changed = 0;
    step(0, 20);
    expectFrame(0);
    EXPECT_EQ(TESTfakeCell(kCell).changed, 1);
    for (int k : {1, 7, 30}) {
      TESTfakeCell(kCell).changed = 0;
      step(0, (k * 40 + 20) - static_cast<int>(MovieSlotTable[0].player->position() / 10000));
      expectFrame(k);
      EXPECT_EQ(TESTfakeCell(kCell).changed, 1);
    }
    MOVclose(0);
  }
}

TEST_F(MovieTest, ALoopingMovieRestartsAtItsEnd) {
  ASSERT_EQ(open(0, "op", 1), 1);
  step(0, 1980);
  expectFrame(49);
  // The end: both queues drained, so the next poll rewinds.
  for (int i = 0; i < 10 && MovieSlotTable[0].player->position() > 500000; ++i) step(0, 40);
  EXPECT_NE(MovieSlotTable[0].player, nullptr);
  EXPECT_EQ(MovieSlotTable[0].running, 1);
  step(0, 20);
  step(0, 80);
  expectFrame(2);
}

TEST_F(MovieTest, AMovieThatDoesNotLoopStopsAndClosesAtItsEnd) {
  ASSERT_EQ(open(0), 1);
  NoDrawFlag = 1;
  EXPECT_EQ(step(0, 1000), 1);
  int result = 1;
  for (int i = 0; i < 10 && MovieSlotTable[0].player; ++i) result = step(0, 1000);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(MovieSlotTable[0].player, nullptr);
  EXPECT_EQ(NoDrawFlag, 0);
  expectFrame(49);  // the last picture was delivered before the close
  EXPECT_EQ(MOVfindByCell(kCell), -1);
}

TEST_F(MovieTest, UnderTheVirtualClockPollingAloneKeepsUpWithTheClock) {
  // A headless run never waits for the decoder itself: each poll must show
  // the picture of the clock's time and see the end when the clock gets
  // there, however slowly the decoder thread runs.
  ASSERT_TRUE(HOSTclock().isVirtual());
  ASSERT_EQ(open(0), 1);
  int polls = 0;
  while (MovieSlotTable[0].player && polls < 400) {
    HOSTclock().advance(16);
    MOVpollEvents();
    if (++polls == 27) expectFrame(10);  // 432 ms: frames are 40 ms apart
  }
  EXPECT_EQ(MovieSlotTable[0].player, nullptr);
  EXPECT_GE(polls, 1960 / 16);  // the last of 50 frames shows at 1960 ms
  EXPECT_LE(polls, 2000 / 16 + 4);
}

TEST_F(MovieTest, PauseKeepsPictureAndPosition) {
  ASSERT_EQ(open(0), 1);
  step(0, 420);
  expectFrame(10);
  EXPECT_EQ(MOVpause(0, 1), 1);
  const int64_t at = MovieSlotTable[0].player->position();
  EXPECT_EQ(step(0, 800), 0);
  expectFrame(10);
  EXPECT_EQ(MovieSlotTable[0].player->position(), at);
  EXPECT_EQ(MOVpause(0, 0), 1);
  step(0, 200);
  expectFrame(15);
}

TEST_F(MovieTest, PollTellsWhetherAnyMovieRunsUnpaused) {
  bind(8, 121, 64, 48);
  ASSERT_EQ(open(0), 1);
  ASSERT_EQ(open(1, "op", 0, 1, 8), 1);
  EXPECT_EQ(MOVanyPlaying(), 1);
  MOVpause(0, 1);
  EXPECT_EQ(step(1, 40), 1);
  MOVpause(1, 1);
  EXPECT_EQ(step(1, 40), 0);
  EXPECT_EQ(MOVanyPlaying(), 1);  // paused movies still count as running here
  MOVstop(-1);
  EXPECT_EQ(MOVanyPlaying(), 0);
}

TEST_F(MovieTest, SuspendAndResumeAroundADisplaySwitchKeepThePlace) {
  ASSERT_EQ(open(0), 1);
  step(0, 420);
  EXPECT_EQ(MOVsuspendAll(), 1);
  EXPECT_EQ(MovieSuspendStack.depth, 1);
  EXPECT_EQ(MovieSlotTable[0].paused, 1);
  const int64_t saved = MovieSlotTable[0].savedPosition;
  EXPECT_EQ(saved, 4200000);
  step(0, 1000);  // the switch takes its time; nothing moves
  expectFrame(10);
  EXPECT_EQ(MOVresumeAll(), 1);
  EXPECT_EQ(MovieSuspendStack.depth, 0);
  EXPECT_EQ(MovieSlotTable[0].paused, 0);
  EXPECT_EQ(MovieSlotTable[0].suspended, 0);
  EXPECT_EQ(MovieSlotTable[0].player->position(), saved);
  step(0, 200);
  expectFrame(15);

  // A slot paused before the suspension stays paused after it.
  MOVpause(0, 1);
  MOVsuspendAll();
  MOVresumeAll();
  EXPECT_EQ(MovieSlotTable[0].paused, 1);
}

TEST_F(MovieTest, SuspensionDepthIsBounded) {
  ASSERT_EQ(open(0), 1);
  EXPECT_EQ(MOVresumeAll(), 1);  // without a suspension: nothing
  EXPECT_EQ(MovieSlotTable[0].paused, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(MOVsuspendAll(), 1);
  EXPECT_EQ(MovieSuspendStack.depth, 4);
  for (int i = 0; i < 3; ++i) MOVresumeAll();
  EXPECT_EQ(MovieSlotTable[0].paused, 1);  // the outer suspension still holds it
  MOVresumeAll();
  EXPECT_EQ(MovieSlotTable[0].paused, 0);
  EXPECT_EQ(MovieSuspendStack.depth, 0);
}

TEST_F(MovieTest, ResumeSkipsSlotsClosedOrReopenedMeanwhile) {
  ASSERT_EQ(open(0), 1);
  ASSERT_EQ(open(1, "op", 0, 1, kCell), 1);
  step(0, 400);
  MOVsuspendAll();
  MOVclose(0);
  ASSERT_EQ(open(1), 1);  // reopened: a new movie in the same slot
  MovieSlotTable[1].player->position();
  MOVresumeAll();
  EXPECT_EQ(MovieSlotTable[0].player, nullptr);
  EXPECT_EQ(MovieSlotTable[1].player->position(), 0);
}

TEST_F(MovieTest, StopHidesItsCellsAndEndsTheBinding) {
  bind(9, 122, 8, 8);
  ASSERT_EQ(MOVopen(0, "op", kCell, 0, 0, -1, -1, 1, 0, 1.0f, -1, -1), 1);
  EXPECT_EQ(MOVstop(0), 1);
  EXPECT_EQ(TESTfakeCell(kCell).shown, 1);  // -1 and -1 hide nothing
  EXPECT_EQ(TESTfakeCell(9).shown, 1);
  EXPECT_EQ(MOVfindByCell(kCell), -1);
  ASSERT_EQ(MOVopen(0, "op", kCell, 0, 0, -1, -1, 1, 0, 1.0f, 9, 1499), 1);
  EXPECT_EQ(MOVfindByCell(kCell), 0);
  EXPECT_EQ(MOVstop(0), 1);
  EXPECT_EQ(TESTfakeCell(9).shown, 0);
  EXPECT_EQ(MOVstop(3), 0);  // no movie
  EXPECT_EQ(MOVstop(99), 0);
}

TEST_F(MovieTest, PicturesGoToThePlaceAndSizeAskedForClipped) {
  bind(10, 123, 40, 30);
  ASSERT_EQ(MOVopen(0, "op", 10, 30, 20, 16, 12, 1, 0, 1.0f, -1, -1), 1);
  step(0, 20);
  expectFrame(0, 123, 30, 20);
  expectFrame(0, 123, 39, 29);
  EXPECT_EQ(pixel(123, 29, 20), 0u);
  EXPECT_EQ(pixel(123, 30, 19), 0u);
}

TEST_F(MovieTest, PicturesWithNowhereToGoAreDropped) {
  struct Case {
    const char* what;
    int cell, width, visible;
  } cases[] = {{"cell without a surface", 11, -1, 1}, {"missing cell", 1400, -1, 1},
               {"width 0", kCell, 0, 1}, {"hidden", kCell, -1, 0}};
  TESTfakeCell(11).srcSurface = 500;
  cells_.push_back(11);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(DXGLlock(kSurface, 1), 0, 64 * 48 * 4);
    ASSERT_EQ(MOVopen(0, "op", c.cell, 0, 0, c.width, -1, static_cast<uint32_t>(c.visible), 0, 1.0f, -1, -1), 1);
    EXPECT_EQ(step(0, 100), 1);
    EXPECT_EQ(pixel(kSurface, 32, 24), 0u);
    MOVclose(0);
  }
}

TEST_F(MovieTest, MixedStreamsAreBlendedIntoTheirRectangles) {
  std::vector<uint8_t> other = TESTencodeMovie({64, 48, 50, true, false});
  ASSERT_EQ(MOVopenSub(0, "op", kCell, 0, 0, 64, 48, 1, 0, 1.0f), 1);
  EXPECT_EQ(MovieSlotTable[0].running, 0);  // the first stream is not shown yet
  EXPECT_EQ(MOVopenSub(0, "op", kCell, 32, 0, 32, 48, 1, 0, 1.0f), 1);
  EXPECT_EQ(MovieSlotTable[0].streamCount, 2);
  EXPECT_FLOAT_EQ(MovieSlotTable[0].rects[1].left, 0.5f);
  EXPECT_FLOAT_EQ(MovieSlotTable[0].rects[1].right, 1.0f);
  EXPECT_EQ(MOVopenSub(0, "op", kCell, 0, 0, 8, 8, 1, 0, 0.5f), 1);
  EXPECT_EQ(MOVopenSub(0, "op", kCell, 0, 0, 8, 8, 1, 0, 0.5f), 1);
  EXPECT_EQ(MovieSlotTable[0].streamCount, 4);
  EXPECT_EQ(MOVaddSource(0, "Movie\\op.mpg", 0, 0, 0, 8, 8, 1.0f), 0);  // a fifth stream
  EXPECT_EQ(MOVopenSub(0, "op", kCell, 0, 0, 8, 8, 1, 0, 0.5f), 0);
  ASSERT_EQ(MOVshow(0, -1, -1), 1);
  step(0, 20);
  expectFrame(0, kSurface, 48, 24);
  expectFrame(0, kSurface, 16, 24);
}

TEST_F(MovieTest, StreamAlphaIsClampedWhereItBlends) {
  // A two-picture stream over the left half keeps showing its last picture
  // while the first stream runs on: its alpha decides what the half shows.
  put("Movie/short.mpg", TESTencodeMovie({64, 48, 2, true, false}));
  struct Case {
    float alpha;
    bool overlay;  // the left half shows the short stream
  } cases[] = {{std::numeric_limits<float>::infinity(), true}, {4.0f, true}, {-2.0f, false}, {0.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    ASSERT_EQ(MOVopenSub(0, "op", kCell, 0, 0, 64, 48, 1, 0, 1.0f), 1);
    ASSERT_EQ(MOVopenSub(0, "short", kCell, 0, 0, 32, 48, 1, 0, c.alpha), 1);
    ASSERT_EQ(MovieSlotTable[0].streamCount, 2);
    ASSERT_EQ(MOVshow(0, -1, -1), 1);
    for (int i = 0; i < 10; ++i) step(0, 40);
    const uint32_t left = pixel(kSurface, 16, 24), right = pixel(kSurface, 48, 24);
    EXPECT_EQ(!TESTcolourNear(left, right), c.overlay) << std::hex << left << " " << right;
    MOVclose(0);
  }
}

TEST_F(MovieTest, AddSourceRefusesAnEmptyRectangle) {
  ASSERT_EQ(MOVopen(0, "op", kCell, 0, 0, 0, 48, 1, 0, 1.0f, -1, -1), 1);
  EXPECT_EQ(MOVaddSource(0, "Movie\\op.mpg", 0, 0, 0, 8, 8, 1.0f), 0);
  EXPECT_EQ(MovieSlotTable[0].streamCount, 1);
  MOVclose(0);
  EXPECT_EQ(MOVaddSource(0, "Movie\\op.mpg", 0, 0, 0, 8, 8, 1.0f), 0);  // no movie
}

TEST_F(MovieTest, VolumeComesFromTheSoundClasses) {
  SoundClassTable.volumes[SoundClassSE][0] = 100;
  SoundClassTable.volumes[SoundClassSE][1] = 50;
  SoundClassTable.volumes[SoundClassBGM][0] = 80;
  SoundClassTable.volumes[SoundClassBGM][1] = 100;
  struct Case {
    const char* name;
    int32_t volume, balance;
  } cases[] = {{"Movie\\ef_01.mpg", 0, -5000}, {"EFx.mpg", 0, -5000}, {"Movie\\op.mpg", 0, 2000},
               {"Movie\\e.mpg", 0, 2000}};
  for (const auto& c : cases) {
    int32_t v = 1, b = 1;
    MOVvolumeFor(c.name, &v, &b);
    EXPECT_EQ(v, c.volume) << c.name;
    EXPECT_EQ(b, c.balance) << c.name;
  }
}

TEST_F(MovieTest, ABusySlotReopenedKeepsTheNewNameAndImage) {
  put("Movie/ef_2.mpg", movieBytes());
  FpkWriter("Movie\\").add("MEM.MPG", movieBytes()).write(host("QARN_Mov.fpk"));
  ASSERT_EQ(FPKmount("QARN_Mov.fpk", 0, 0), 1);
  ASSERT_EQ(open(0), 1);
  ASSERT_EQ(open(0, "mem", 0, 0x10001), 1);
  const MovieSlot& m = MovieSlotTable[0];
  EXPECT_STRCASEEQ(PATHfileA(m.names[0]), "mem.mpg");
  ASSERT_NE(m.images[0], nullptr);
  EXPECT_EQ(m.imageSizes[0], movieBytes().size());
  EXPECT_EQ(m.sourceFlags[0], 1u);
  step(0, 60);
  expectFrame(1);
  ASSERT_EQ(open(0, "ef_2"), 1);
  EXPECT_STRCASEEQ(PATHfileA(MovieSlotTable[0].names[0]), "ef_2.mpg");
  EXPECT_EQ(MovieSlotTable[0].images[0], nullptr);
}

TEST_F(MovieTest, BadNamesAndBadFilesFailCleanly) {
  std::vector<std::string> log;
  SYSsetDebugLogSink([&](int, uint32_t mask, const std::string& text) {
    if (mask == 0x10000000) log.push_back(text);
  });
  EXPECT_EQ(open(0, "nothing"), 0);
  EXPECT_EQ(log, std::vector<std::string>{"Movie Load Error:[nothing]"});
  EXPECT_EQ(MovieSlotTable[0].player, nullptr);

  std::vector<uint8_t> cut(movieBytes().begin(), movieBytes().begin() + static_cast<long>(movieBytes().size() / 3));
  std::vector<uint8_t> junk(4000, 0x47);
  std::vector<uint8_t> noise = movieBytes();
  for (size_t i = 2048; i < noise.size(); i += 97) noise[i] ^= 0x5A;
  put("Movie/cut.mpg", cut);
  put("Movie/junk.mpg", junk);
  put("Movie/noise.mpg", noise);
  put("Movie/empty.mpg", std::vector<uint8_t>{});
  for (const char* name : {"junk", "empty"}) {
    EXPECT_EQ(open(0, name), 1) << name;  // set up, but nothing to play
    EXPECT_EQ(MovieSlotTable[0].player, nullptr) << name;
  }
  for (const char* name : {"cut", "noise"}) {
    ASSERT_EQ(open(0, name), 1) << name;
    for (int i = 0; i < 8 && MovieSlotTable[0].player; ++i) step(0, 500);
    EXPECT_EQ(MovieSlotTable[0].player, nullptr) << name;  // ended and closed
  }
}

TEST_F(MovieTest, AMovieWithoutPicturesIsNotShown) {
  put("Movie/tone.mpg", TESTencodeMovie({64, 48, 25, false, true}));
  EXPECT_EQ(open(0, "tone"), 1);
  ASSERT_NE(MovieSlotTable[0].player, nullptr);
  EXPECT_EQ(MovieSlotTable[0].running, 0);
  EXPECT_EQ(MOVshow(0, -1, -1), 0);
  EXPECT_EQ(MOVfindByCell(kCell), -1);
}

TEST_F(MovieTest, CloseAllAndTermFreeEverything) {
  FpkWriter("Movie\\").add("MEM.MPG", movieBytes()).write(host("QARN_Mov.fpk"));
  ASSERT_EQ(FPKmount("QARN_Mov.fpk", 0, 0), 1);
  for (int s = 0; s < MovieSlotCount; ++s) ASSERT_EQ(open(s, "mem", 1, 0x10001), 1);
  MOVsuspendAll();
  EXPECT_EQ(MOVclose(-1), 1);
  for (const auto& m : MovieSlotTable) {
    EXPECT_EQ(m.player, nullptr);
    EXPECT_EQ(m.images[0], nullptr);
  }
  EXPECT_EQ(MOVclose(0), 0);
  for (int s = 0; s < 3; ++s) ASSERT_EQ(open(s, "mem", 0, 0x10001), 1);
  MOVsuspendAll();
  MOVterm();
  EXPECT_EQ(MovieSuspendStack.depth, 0);
  for (const auto& m : MovieSlotTable) EXPECT_EQ(m.player, nullptr);
}

TEST_F(MovieTest, TheCellDrawerCanHoldTheSlotLock) {
  EXPECT_EQ(MOVlockSlot(0), 0);
  ASSERT_EQ(open(0), 1);
  ASSERT_EQ(MOVlockSlot(MOVfindByCell(kCell)), 1);
  HOSTclock().advance(100);
  MOVunlockSlot(0);
  MOVsync(0);
  MOVpollEvents();
  expectFrame(2);
  EXPECT_EQ(MOVlockSlot(-1), 0);
}

TEST_F(MovieTest, HugePicturesStayWithinTheSlotQueueBudget) {
  put("Movie/huge.mpg", TESTencodeMovie({4000, 4000, 5, true, false}));
  bind(12, 124, 800, 600);
  ASSERT_EQ(MOVopen(0, "huge", 12, 0, 0, 800, 600, 1, 0, 1.0f, -1, -1), 1);
  int64_t peak = 0;
  for (int i = 0; i < 40 && MovieSlotTable[0].player; ++i) {
    HOSTclock().advance(50);
    MOVsync(0);
    peak = MovieSlotTable[0].player->peakQueuedBytes();
    MOVpollEvents();
  }
  EXPECT_EQ(MovieSlotTable[0].player, nullptr);  // played to its end
  EXPECT_GT(peak, 4000 * 4000);  // at least one picture was counted
  EXPECT_LE(peak, MovieQueueBudget);
  expectFrame(4, 124, 400, 300);
}

// With a sound device the movie's tone plays in its stream, at its gain, and
// the sound is the clock.
class MovieSoundTest : public MovieTest {
 protected:
  void SetUp() override {
    HOSTsetAudioBackend(AudioBackend::Manual);
    MovieTest::SetUp();
    static int token;
    ASSERT_EQ(DSLcreate(reinterpret_cast<WindowHandle>(&token), 0x800), 1);
  }
  void TearDown() override {
    MOVterm();
    DSLrelease();
    HOSTsetAudioBackend(AudioBackend::Automatic);
    MovieTest::TearDown();
  }
  // Levels of the left and right channels over `frames` frames.
  std::pair<double, double> pumpLevels(int frames) {
    std::vector<uint8_t> bytes = HOSTpumpAudio(frames);
    double l = 0, r = 0;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
      int16_t a, b;
      std::memcpy(&a, &bytes[i], 2);
      std::memcpy(&b, &bytes[i + 2], 2);
      l += std::abs(a);
      r += std::abs(b);
    }
    return {l, r};
  }
  // Plays slot 0 in 10 ms steps with the pump in step with the engine clock
  // until the slot closes at its end: the time that took, or -1 when it did
  // not end within `limitMs`. The left channel of the output goes to `out`.
  int playToEnd(int limitMs, std::vector<int16_t>* out = nullptr) {
    const int frames = MIXoutputRate() / 100;
    for (int t = 0; t <= limitMs; t += 10) {
      MOVsync(0);
      MOVpollEvents();
      if (!MovieSlotTable[0].player) return t;
      std::vector<uint8_t> bytes = HOSTpumpAudio(frames);
      for (size_t i = 0; out && i + 3 < bytes.size(); i += 4) {
        int16_t v;
        std::memcpy(&v, &bytes[i], 2);
        out->push_back(v);
      }
      HOSTclock().advance(10);
    }
    return -1;
  }
  // The first output time (ms) at which the tone is heard; -1 never.
  static double firstSoundMs(const std::vector<int16_t>& left, size_t from = 0) {
    for (size_t i = from; i < left.size(); ++i)
      if (std::abs(left[i]) > 1000) return static_cast<double>(i) * 1000.0 / MIXoutputRate();
    return -1;
  }
};

TEST_F(MovieSoundTest, TheToneFollowsTheGainAndDrivesTheClock) {
  SoundClassTable.volumes[SoundClassBGM][0] = 100;
  SoundClassTable.volumes[SoundClassBGM][1] = 50;
  ASSERT_EQ(open(0), 1);
  MOVsync(0);
  HOSTclock().advance(1000);  // the engine clock does not count here
  MOVsync(0);
  MOVpollEvents();
  EXPECT_LT(MovieSlotTable[0].player->position(), 10000);
  auto [l, r] = pumpLevels(4410);
  EXPECT_GT(l, 4410 * 1000.0);
  EXPECT_LT(r, l / 100);
  MOVsync(0);
  MOVpollEvents();
  EXPECT_EQ(MovieSlotTable[0].player->position(), 1000000);  // 4410 frames: 100 ms
  expectFrame(2);
}

TEST_F(MovieSoundTest, ClipsJoinedWithAnotherChannelCountPlayToTheirEnd) {
  std::vector<uint8_t> joined = TESTencodeMovie({64, 48, 25, true, true, 2});
  const std::vector<uint8_t> mono = TESTencodeMovie({64, 48, 25, true, true, 1});
  joined.insert(joined.end(), mono.begin(), mono.end());
  put("Movie/joined.mpg", joined);
  ASSERT_EQ(open(0, "joined"), 1);
  std::vector<int16_t> left;
  const int end = playToEnd(4000, &left);
  EXPECT_GE(end, 1900);  // the second clip plays after the first
  EXPECT_LE(end, 2300);
  // The mono half is heard too.
  const size_t second = static_cast<size_t>(MIXoutputRate()) * 13 / 10;
  EXPECT_GE(firstSoundMs(left, second), 1300);
  EXPECT_LT(firstSoundMs(left, second), 1340);
}

TEST_F(MovieSoundTest, PicturesGoOnWhereTheSoundRunsDryOrIsDamaged) {
  std::vector<uint8_t> overwritten = TESTencodeMovie({64, 48, 100, true, true});
  std::mt19937 rng(7);
  for (size_t n = overwritten.size() / 100; n > 0; --n)
    overwritten[rng() % overwritten.size()] = static_cast<uint8_t>(rng());
  std::vector<uint8_t> zeroed = TESTencodeMovie({64, 48, 100, true, true});
  std::fill(zeroed.begin() + static_cast<long>(zeroed.size() / 3),
            zeroed.begin() + static_cast<long>(zeroed.size() * 2 / 3), 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int earliest, latest;  // when the end comes, ms
  } cases[] = {{"2 s of sound under 8 s of pictures", TESTencodeMovie({64, 48, 200, true, true, 2, 50}), 7800, 8300},
               {"1 % of the bytes overwritten", overwritten, 0, 8000},
               {"a third zeroed", zeroed, 0, 8000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put("Movie/dry.mpg", c.bytes);
    ASSERT_EQ(open(0, "dry"), 1);
    const int end = playToEnd(c.latest);
    EXPECT_GE(end, c.earliest);
    EXPECT_NE(end, -1);
    MOVclose(0);
  }
}

TEST_F(MovieSoundTest, LateSoundIsHeardFromItsTimestamp) {
  for (int delay : {1000, 3000}) {
    SCOPED_TRACE(delay);
    put("Movie/late.mpg", TESTencodeMovie({64, 48, delay / 40 + 25, true, true, 2, 12, delay}));
    ASSERT_EQ(open(0, "late"), 1);
    std::vector<int16_t> left;
    EXPECT_NE(playToEnd(delay + 2000, &left), -1);
    // Within a picture of its place.
    EXPECT_NEAR(firstSoundMs(left), delay, 40);
  }
}

}  // namespace
